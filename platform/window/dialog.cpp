/*
 * Runs modal dialogs as Qt windows. DoModal finds the template; RunModal builds a DialogWindow,
 * puts the dialog on a stack of running ones, calls OnInitDialog and enters the window's event
 * loop. Escape, the close box and the controls' commands reach CDialog::OnCommand through
 * DispatchCommand, and EndDialog stores the result and leaves the loop. RunModal then deletes the
 * window, so methods that may be called without one test m_window first.
 */
#include "platform/window/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "platform/window/dialog_window.h"
#include "platform/window/seam_state.h"
#include "platform/window/test_seams.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"
#include "res/dialog_resources.h"

namespace {

// Running dialogs, the innermost last. It is used on the user-interface thread, which is why it
// has no lock.
std::vector<CDialog*>& ModalStack()
{
    static std::vector<CDialog*> stack;
    return stack;
}

Qt::WindowFlags DialogFlags(std::uint32_t style)
{
    // CustomizeWindowHint drops Qt's default caption, so each wanted part of it has to be named.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

CDialog* ActiveModalDialog()
{
    return RunOnUiThread([] { return ModalStack().empty() ? nullptr : ModalStack().back(); });
}

// ---- DialogWindow ----

DialogWindow::DialogWindow(CDialog* dialog, QWidget* owner, std::uint32_t dialogStyle)
    : QDialog(owner, DialogFlags(dialogStyle)), m_dialog(dialog)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { m_dialog->SendMessage(WM_HELP); });
}

void DialogWindow::DispatchCommand(int id)
{
    m_dialog->OnCommand(id);
}

LRESULT DialogWindow::DispatchNotify(int id, int code)
{
    return m_dialog->OnNotify(id, code);
}

// Follows Qt's focus chain, which is a ring, until it comes back to the window. It tests isHidden
// rather than isVisible because RunModal calls it before the window is shown, when no child is
// visible yet.
void DialogWindow::FocusFirstTabStop()
{
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden() &&
            isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

namespace {

// Also true for a focused inner widget, such as the edit field inside a combo box.
bool HasFocusWithin(const QWidget* control, const QWidget* focus)
{
    return focus && (focus == control || control->isAncestorOf(focus));
}

}  // namespace

// Takes the focus from the control and remembers that it had it; ReturnHeldFocus gives it back.
// Does nothing if the focus is elsewhere.
void DialogWindow::HoldFocusOf(QWidget* control)
{
    QWidget* focus = focusWidget();
    if (!HasFocusWithin(control, focus)) return;
    m_heldFocus = control;
    focus->clearFocus();
}

void DialogWindow::ReturnHeldFocus(QWidget* control)
{
    if (m_heldFocus != control) return;
    m_heldFocus = nullptr;
    // Focus that has gone to another widget in the meantime is not taken away from it.
    if (!focusWidget() && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
}

void DialogWindow::DropFocusOf(QWidget* control)
{
    // Forgets the hold as well, so a later ReturnHeldFocus for this control has no effect.
    if (m_heldFocus == control) m_heldFocus = nullptr;
    QWidget* focus = focusWidget();
    if (HasFocusWithin(control, focus)) focus->clearFocus();
}

// Qt's own way of cancelling becomes a cancel command, so the window does not close without the
// dialog's handler.
void DialogWindow::reject()
{
    DispatchCommand(IDCANCEL);
}

// Offers the key to PreTranslateMessage, addressed to the focused control or else to the dialog.
// True means it was used up and must not act again.
bool DialogWindow::TakenBeforeDispatch(WPARAM virtualKey)
{
    CWnd* focus = CWnd::FromWidget(focusWidget());
    MSG msg{focus ? focus : m_dialog, WM_KEYDOWN, virtualKey, 0};
    return m_dialog->PreTranslateMessage(&msg);
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TakenBeforeDispatch(VK_RETURN)) return;
            // Return presses the focused push button; with the focus anywhere else it means OK.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                button->click();
            } else {
                DispatchCommand(IDOK);
            }
            return;
        case Qt::Key_Escape:
            if (!TakenBeforeDispatch(VK_ESCAPE)) DispatchCommand(IDCANCEL);
            return;
        default:
            // Passes over QDialog's handler, which would act on default buttons and cancel keys by
            // itself.
            QWidget::keyPressEvent(event);
    }
}

// Keeps the controls' design rectangles and sets how far the window may shrink. With a design
// height of 400, a band from 100 to 300 and a font height of 15, 60 of the band's 200 are kept and
// the minimum is 400 - 140 = 260. A band shorter than four rows cannot shrink at all.
void DialogWindow::SetStretchBand(std::vector<PlacedControl> controls, int designHeight, int top,
                                  int bottom)
{
    m_placed = std::move(controls);
    m_designHeight = designHeight;
    m_bandTop = top;
    m_bandBottom = bottom;
    // The band keeps a few rows of a list whatever the screen.
    const int keptRows = 4 * fontMetrics().height();
    const int lowest = designHeight - std::max(0, bottom - top - keptRows);
    setMinimumHeight(lowest);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

// Works from the design rectangles, not the present ones, so repeated resizing adds up no error.
// For a design height of 400, a band from 100 to 300 and a window now 450 high, a control at 320
// moves to 370, a list from 100 to 300 grows to 350, and a control that ends above 300 stays put.
void DialogWindow::LayOutStretchBand()
{
    if (m_placed.empty()) return;
    const int delta = height() - m_designHeight;
    for (const PlacedControl& placed : m_placed) {
        QRect rect = placed.rect;
        if (rect.top() >= m_bandBottom) {
            rect.translate(0, delta);
        } else if (rect.top() >= m_bandTop && rect.top() < m_bandBottom &&
                   rect.top() + rect.height() >= m_bandBottom) {
            rect.setHeight(rect.height() + delta);
        }
        placed.widget->setGeometry(rect);
    }
}

void DialogWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOutStretchBand();
}

void DialogWindow::showEvent(QShowEvent* event)
{
    // A dialog that may stretch opens no taller than the screen's free area,
    // caption bar included, so that every control is on the screen.
    if (!m_placed.empty() && !m_fittedToScreen) {
        // Done at the first show alone, so a size chosen later is kept when the window is shown
        // again.
        m_fittedToScreen = true;
        const QScreen* screen = this->screen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            // Before the first show the frame is not known: allow for a caption bar.
            const int frame =
                std::max(frameGeometry().height() - height(), 2 * fontMetrics().height());
            // With 700 free and a frame of 30 the window gets at most 670, unless its minimum
            // height is more.
            const int fitting = std::max(minimumHeight(), free.height() - frame);
            if (height() > fitting) resize(width(), fitting);
            if (y() + height() + frame > free.bottom()) move(x(), free.top());
        }
    }
    QDialog::showEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The dialog decides: its cancel handler ends it, or keeps it open.
    event->ignore();
    DispatchCommand(IDCANCEL);
}

// Has no effect for a control whose window is not a DialogWindow.
void SendCommandToDialog(QWidget* control)
{
    if (auto* window = qobject_cast<DialogWindow*>(control->window())) {
        window->DispatchCommand(ControlId(control));
    }
}

LRESULT SendNotifyToDialog(QWidget* control, int code)
{
    auto* window = qobject_cast<DialogWindow*>(control->window());
    return window ? window->DispatchNotify(ControlId(control), code) : 0;
}

// ---- CDialogTemplate ----

BOOL CDialogTemplate::Load(int templateId)
{
    m_resource = FindDialogResource(templateId);
    return m_resource != nullptr;
}

void CDialogTemplate::SetFont(const char* face, int points)
{
    // A null face is kept as an empty name, for which BuildWindow leaves the application's font
    // family.
    m_face = face ? face : "";
    m_points = points;
}

// ---- CDialog ----

CDialog::CDialog(int templateId) : m_templateId(templateId) {}

CDialog::~CDialog()
{
    delete m_window;
}

void CDialog::InitModalIndirect(const CDialogTemplate& dialogTemplate)
{
    m_template = std::make_unique<CDialogTemplate>(dialogTemplate);
}

// A template given by InitModalIndirect takes the place of the id. One loaded by id is kept for
// the next call. Returns -1 when no resource is found.
INT_PTR CDialog::DoModal()
{
    if (!m_template) {
        CDialogTemplate own;
        if (!own.Load(m_templateId)) return -1;
        InitModalIndirect(own);
    }
    if (!m_template->Resource()) return -1;
    return RunOnUiThread([&] { return RunModal(); });
}

void CDialog::BuildWindow(const CDialogTemplate& dialogTemplate)
{
    const DialogResource& resource = *dialogTemplate.Resource();
    // A dialog shown in the task bar stands on its own; the others belong to the
    // dialog they are opened over.
    QWidget* owner = (resource.style & kShowInTaskbar) || !m_owner ? nullptr : m_owner->GetWidget();
    m_window = new DialogWindow(this, owner, resource.style);
    m_window->setObjectName(QString("dialog_%1").arg(resource.id));
    m_window->setWindowTitle(QString::fromLatin1(resource.caption));
    QFont font = QApplication::font();
    if (!dialogTemplate.FaceName().IsEmpty()) font.setFamily(ToQt(dialogTemplate.FaceName()));
    font.setPointSize(dialogTemplate.PointSize());
    m_window->setFont(font);
    BuildDialogControls(m_window, resource);
    Attach(m_window);
}

INT_PTR CDialog::RunModal()
{
    // Must be read before this dialog is pushed, or it would become its own owner.
    m_owner = ActiveModalDialog();
    m_ended = false;
    m_result = IDCANCEL;
    BuildWindow(*m_template);
    ModalStack().push_back(this);
    // OnInitDialog returns FALSE when it has placed the focus itself.
    if (OnInitDialog()) m_window->FocusFirstTabStop();
    // EndDialog may already have been called in OnInitDialog; the loop must then not start, since
    // nothing would be left to end it.
    if (!m_ended) {
        if (auto driver = TakeDialogDriver()) {
            // The zero timer fires once exec is running its event loop, so the driver meets a live
            // dialog.
            QTimer::singleShot(0, m_window, [this, driver] {
                // Drivers see the dialog as a user would: on the screen and painted.
                ProcessEventsUntil([this] {
                    return m_window->windowHandle() && m_window->windowHandle()->isExposed();
                });
                driver(*this);
            });
        } else {
            FailIfNobodyCanAnswer("A modal dialog");
        }
        m_window->exec();
    }
    ModalStack().pop_back();
    // Unbinds the widget first, so that this object does not refer to a deleted window.
    Detach();
    delete m_window;
    m_window = nullptr;
    return m_result;
}

void CDialog::EndDialog(int result)
{
    RunOnUiThread([&] {
        m_result = result;
        m_ended = true;
        // Before the window is shown there is no loop to leave, and m_ended tells RunModal to skip
        // it.
        if (m_window && m_window->isVisible()) m_window->done(result);
    });
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    return RunOnUiThread([&]() -> BOOL {
        // One exchange object serves the whole pass, so m_pLastControl carries over from one
        // field's call to the next.
        CDataExchange exchange{this, saveAndValidate};
        DoDataExchange(&exchange);
        return TRUE;
    });
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control) control->SetFocus();
}

BOOL CDialog::HasFocusedControl() const
{
    return RunOnUiThread([&]() -> BOOL { return m_window && m_window->focusWidget(); });
}

void CDialog::NextDlgCtrl()
{
    RunOnUiThread([&] {
        if (m_window) m_window->FocusNext();
    });
}

// Takes F1 to F12 and the letters A to Z; other keys are ignored. For example 0x74 is 4 past 0x70
// and gives F5. Needs the window, so the earliest place to call it is OnInitDialog.
void CDialog::AddAccelerator(WPARAM virtualKey, int commandId, BYTE modifiers)
{
    RunOnUiThread([&] {
        int key = 0;
        if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
            key = Qt::Key_F1 + static_cast<int>(virtualKey - 0x70);
        } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
            key = Qt::Key_A + static_cast<int>(virtualKey - 'A');
        }
        if (!m_window || key == 0) return;
        if (modifiers & FCONTROL) key |= Qt::ControlModifier;
        if (modifiers & FSHIFT) key |= Qt::ShiftModifier;
        if (modifiers & FALT) key |= Qt::AltModifier;
        // The window owns the shortcut, which therefore goes when the dialog ends and must be
        // added again on the next run.
        auto* shortcut = new QShortcut(QKeySequence(key), m_window);
        DialogWindow* window = m_window;
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [window, commandId] { window->DispatchCommand(commandId); });
    });
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    // The fields are read while the controls still exist; RunModal deletes them once the dialog
    // has ended.
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(int id)
{
    switch (id) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CDialog::OnNotify(int, int)
{
    return 0;
}

// An unanswered WM_HELP climbs from owner to owner and gives 0 at the outermost dialog.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Help not taken by this dialog goes to the dialog it was opened over.
    if (message == WM_HELP) return m_owner ? m_owner->SendMessage(message, wParam, lParam) : 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
