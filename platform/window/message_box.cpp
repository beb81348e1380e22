/*
 * Asks the user through message boxes, a folder browser and a save-file dialog. Each request moves
 * to the user-interface thread, is recorded there, and returns a prepared answer if one is
 * waiting; only then is a Qt dialog opened over the active modal dialog. Message boxes translate
 * flags to Qt's buttons and the pressed button back to an id. The two pickers return a path in the
 * file system's encoding, or nothing when the user cancels.
 */
#include "platform/window/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

#include "platform/window/dialog.h"
#include "platform/window/seam_state.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

// Null when no modal dialog is open; the Qt dialog then has no parent.
QWidget* ActiveWindow()
{
    CDialog* dialog = ActiveModalDialog();
    return dialog ? dialog->GetWidget() : nullptr;
}

QMessageBox::Icon BoxIcon(UINT icon)
{
    switch (icon) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Types not listed get a lone OK button, which Answer maps back to IDOK through its own default,
// so a button added here needs a case there too.
QMessageBox::StandardButtons BoxButtons(UINT buttons)
{
    switch (buttons) {
        case MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

int Answer(int button)
{
    switch (button) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

// Paths are bytes of the file system's encoding, not text.
CString PathBytes(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// The folder the next save-file dialog opens in: where the user saved last.
QString& SaveFolder()
{
    // Kept for the life of the process and changed through the returned reference. It has no lock:
    // BrowseForSaveFile touches it only on the user-interface thread.
    static QString folder;
    // The documents folder is looked up on first use, with the home folder in its place when it is
    // missing or not a directory.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    }
    return folder;
}

int ShowMessageBox(const ShownMessageBox& shown)
{
    // Recording comes before the answer is taken, so a box answered without being shown is
    // recorded as well.
    RecordMessageBox(shown);
    if (std::optional<int> answer = TakeMessageBoxAnswer()) return *answer;
    FailIfNobodyCanAnswer("A message box");
    QMessageBox box(BoxIcon(shown.icon), ToQt(shown.title), ToQt(shown.text),
                    BoxButtons(shown.buttons), ActiveWindow());
    return Answer(box.exec());
}

}  // namespace

int AfxMessageBox(const char* text, UINT type)
{
    // One `type` carries both choices: MB_YESNO | MB_ICONQUESTION is split into the question icon
    // and the Yes and No buttons.
    const ShownMessageBox shown{text, FromQt(QCoreApplication::applicationName()),
                                type & MB_ICONMASK, type & MB_TYPEMASK};
    // A box that neither asks nor informs reports a failure: it goes to the
    // standard error too, where a terminal or a log keeps it.
    if (shown.icon != MB_ICONQUESTION && shown.icon != MB_ICONINFORMATION)
        std::fprintf(stderr, "%s: %s\n", shown.title.GetString(), text);
    // The standard error line is already written by the calling thread at this point, so it does
    // not depend on the box being shown or answered.
    return RunOnUiThread([&] { return ShowMessageBox(shown); });
}

std::optional<CString> BrowseForFolder(const char* title, const CString& startFolder)
{
    // The return type is spelled out because the returns differ in type, std::nullopt and a
    // CString among them.
    return RunOnUiThread([&]() -> std::optional<CString> {
        RecordFolderBrowser(title, startFolder);
        if (auto answer = TakeFolderAnswer()) return *answer;
        FailIfNobodyCanAnswer("A folder browser");
        const QString folder = QFileDialog::getExistingDirectory(
            ActiveWindow(), ToQt(title), QFile::decodeName(startFolder.GetString()));
        // Qt reports a cancelled browser as an empty path.
        if (folder.isEmpty()) return std::nullopt;
        return PathBytes(folder);
    });
}

// Applies to each native-format, user-scope QSettings object created afterwards, not just those of
// the dialogs, and leaves existing ones alone. Call it before the first file dialog opens. Qt
// ignores this path for the native format on Windows and macOS.
void KeepFileDialogMemoryIn(const CString& folder)
{
    // The dialogs open their settings by scope and organisation, so the scope's folder is
    // the one place to change.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFile::decodeName(folder.GetString()));
}

std::optional<CString> BrowseForSaveFile(const char* title, const CString& proposedName,
                                         const char* filter, const char* suffix)
{
    return RunOnUiThread([&]() -> std::optional<CString> {
        RecordSaveFileDialog({title, proposedName});
        if (auto answer = TakeSaveFileAnswer()) return *answer;
        FailIfNobodyCanAnswer("A save-file dialog");
        QFileDialog dialog(ActiveWindow(), ToQt(title), SaveFolder(), ToQt(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Added only to a name typed without a suffix: with "csv", "report" becomes "report.csv".
        dialog.setDefaultSuffix(ToQt(suffix));
        dialog.selectFile(ToQt(proposedName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString file = dialog.selectedFiles().constFirst();
        // Reached only after a choice, so cancelling keeps the old folder. Saving
        // /home/u/reports/a.csv makes the next dialog open in /home/u/reports; a prepared answer
        // returns earlier and does not change it.
        SaveFolder() = QFileInfo(file).absolutePath();
        return PathBytes(file);
    });
}
