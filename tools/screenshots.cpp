// screenshots <output folder>
//
// Starts the real program (the application object, its font, its settings and its
// database) in a temporary program directory filled with generated kills, with the
// game installed in a temporary Wine prefix and the repository's readme beside it.
// Once the main window is idle it is saved, and then every side dialog is opened as a
// user opens it (the main window's buttons and F1, F2) and saved once shown:
//   main_window.png  top_enemies.png  options.png  rename_nick.png
//   demo_player.png  readme.png  skill_chart.png
// Runs on Qt's offscreen platform unless another is asked for.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/fragora_app.h"
#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "platform/window/test_seams.h"
#include "settings/last_view.h"
#include "tools/game_dir_generator.h"
#include "tools/tool_usage.h"
#include "ui/fragora_dlg.h"

namespace fs = std::filesystem;

namespace {

// Where the game lies, as the settings name it and below the Wine prefix.
const char kSoldatDir[] = "C:\\Games\\Soldat\\";
const char kSoldatDirOnC[] = "Games/Soldat";
// The options dialog's button that opens the nickname rename.
constexpr int IDC_RENAME_OLD_NICK = 3;

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A Wine prefix inside the program directory, made the current one, with drive C:.
fs::path PrepareWinePrefix(const fs::path& programDir)
{
    const fs::path prefix = programDir / "wine";
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    setenv("WINEPREFIX", prefix.c_str(), 1);
    return prefix / "drive_c" / kSoldatDirOnC;
}

// The program directory: settings with the first start done, the program's font and
// readme, the data source "Fragora" in a private configuration, and the database.
// The pictures show a fixed month, so that they come out the same on any day: the
// sample's kills end with it and the time filter, ticked, holds it.
const CTime kMonthBegins(2026, 11, 1, 0, 0, 0);
const CTime kMonthEnds(2026, 11, 30, 23, 59, 59);

bool PrepareProgramDir(const fs::path& dir)
{
    WriteFile(dir / "Fragora.INI",
              std::string("[FRAGORA]\r\nFIRST_START=0\r\nDEFAULT_NICK=Major\r\n"
                          "SOLDAT_DIR=") +
                  kSoldatDir + "\r\n");
    // At 10 points this face averages 9 pixels a letter, so the lists' columns (fixed
    // in pixels) fit the lists' width in dialog units; DejaVu Sans, at 8, overflows them.
    std::error_code ignored;
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir / "Fragora.ttf", ignored);
    fs::copy_file(fs::path(FRAGORA_SOURCE_DIR) / "res" / "Readme.txt", dir / "Readme.txt", ignored);
    LastView view;
    view.byTime = true;
    view.from = kMonthBegins;
    view.to = kMonthEnds;
    if (!WriteLastView(view, (dir / "Fragora.INI").c_str())) return false;
    const fs::path odbcIni = dir / "odbc.ini";
    WriteFile(odbcIni, "[Fragora]\nDriver=SQLite3\nDatabase=" + (dir / "Fragora.MDB").string() +
                           "\nNoCreat=1\n");
    setenv("ODBCINI", odbcIni.c_str(), 1);
    return CreateKillDatabase((dir / "Fragora.MDB").c_str()) == DatabaseCreation::Created;
}

// A generated game (kill logs, demos) whose kills are stored as an import would store them:
// the README's sample (generate_game_dir --seed 7 --end 2026-11-30), so the pictures show
// the numbers of the commands it shows.
bool InstallGameWithKills(const fs::path& soldatDir, const fs::path& database)
{
    GameDirOptions game;
    game.directory = soldatDir.string();
    game.seed = 7;
    game.now = kMonthEnds.GetTime();
    const GameDirSummary summary = GenerateGameDir(game);
    CKillDb db;
    if (!db.Connect("Fragora", "", "", database.c_str()) || !db.BeginTransaction()) return false;
    // Each kill log is a session of its own, numbered as an import numbers them.
    std::map<std::string, int> sessions;
    for (const ExpectedKill& kill : LoadExpectedKills(summary.killsTsv)) {
        const int session =
            sessions.emplace(kill.file, static_cast<int>(sessions.size()) + 1).first->second;
        const auto insert = KillInsertStatement(session, FormatString("%d", kill.kdate),
                                                FormatString("%d", kill.ktime), kill.winner,
                                                kill.loser, kill.weapon);
        if (!insert || !db.Execute(*insert)) return false;
    }
    return db.Commit();
}

bool WaitUntilIdle(CFragoraDlg& dlg)
{
    return ProcessEventsUntil([&] { return dlg.IsIdle(); });
}

void Click(CDialog& dialog, int id)
{
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)->GetWidget())->click();
}

// F1 and F2 are shortcuts of the window that has the keyboard: the main window,
// active again now that the windows before it have closed.
void PressKey(CFragoraDlg& dlg, Qt::Key key)
{
    QWidget* window = dlg.GetWidget();
    window->activateWindow();
    ProcessEventsUntil([&] { return window->isActiveWindow(); });
    QTest::keyClick(window, key);
}

// Saves windows into the output folder and remembers whether every picture was saved.
class Photographer {
public:
    explicit Photographer(fs::path folder) : m_folder(std::move(folder)) {}

    bool allSaved() const { return m_allSaved; }

    void Save(CWnd& window, const char* name) { Save(window.GetWidget(), name); }
    void Save(QWidget* window, const char* name)
    {
        const fs::path file = m_folder / name;
        const bool saved = window->grab().save(QString::fromStdString(file), "PNG");
        std::printf("%s %s\n", saved ? "Saved" : "Could not save", file.c_str());
        m_allSaved = m_allSaved && saved;
    }

    // `open` does what the user does to open a modal dialog; once shown it is saved,
    // handed to `inside` (which may open dialogs of its own) and cancelled.
    void SaveDialog(const char* name, const std::function<void()>& open,
                    const std::function<void(CDialog&)>& inside = nullptr)
    {
        bool shown = false;
        SetNextDialogDriver([&](CDialog& dialog) {
            shown = true;
            Save(dialog, name);
            if (inside) inside(dialog);
            dialog.EndDialog(IDCANCEL);
        });
        open();
        if (!shown) std::fprintf(stderr, "No dialog opened for %s\n", name);
        m_allSaved = m_allSaved && shown;
    }

private:
    fs::path m_folder;
    bool m_allSaved = true;
};

// The chart of the default nickname's sessions, opened with F2.
bool SaveSkillChart(CFragoraDlg& dlg, Photographer& camera)
{
    PressKey(dlg, Qt::Key_F2);
    QWidget* chart = nullptr;
    const bool shown = WaitUntilIdle(dlg) && ProcessEventsUntil([&] {
                           chart = dlg.GetWidget()->findChild<QWidget*>("trend_chart");
                           return chart && chart->isVisible();
                       });
    if (!shown) {
        std::fprintf(stderr, "No chart opened for skill_chart.png\n");
        return false;
    }
    chart->resize(820, 460);
    QCoreApplication::processEvents();
    camera.Save(chart, "skill_chart.png");
    chart->close();
    return true;
}

// Every picture, starting and ending with the window idle; false when one is missing.
bool TakePictures(CFragoraDlg& dlg, Photographer& camera)
{
    if (!WaitUntilIdle(dlg)) return false;
    camera.Save(dlg, "main_window.png");
    camera.SaveDialog(
        "options.png", [&] { Click(dlg, IDC_OPTIONS); },
        [&](CDialog& options) {
            camera.SaveDialog("rename_nick.png", [&] { Click(options, IDC_RENAME_OLD_NICK); });
        });
    camera.SaveDialog("demo_player.png", [&] { Click(dlg, IDC_REPLAY); });
    camera.SaveDialog("readme.png", [&] { PressKey(dlg, Qt::Key_F1); });
    if (!SaveSkillChart(dlg, camera)) return false;
    Click(dlg, IDC_MODE_ENEMIES);
    if (!WaitUntilIdle(dlg)) return false;
    camera.Save(dlg, "top_enemies.png");
    return camera.allSaved();
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: screenshots <output folder>\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    if (argc != 2 || IsOption(argv[1])) return UsageError(usage, 2);
    const fs::path output = fs::absolute(argv[1]);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Fragora");

    const fs::path programDir = fs::temp_directory_path() / "fragora-screenshot";
    fs::remove_all(programDir);
    fs::create_directories(programDir);
    fs::create_directories(output);
    const fs::path soldatDir = PrepareWinePrefix(programDir);
    if (!PrepareProgramDir(programDir) ||
        !InstallGameWithKills(soldatDir, programDir / "Fragora.MDB")) {
        std::fprintf(stderr, "Could not prepare the sample program in %s\n", programDir.c_str());
        return 1;
    }

    Photographer camera(output);
    bool saved = false;
    SetNextDialogDriver([&](CDialog& dialog) {
        auto& dlg = static_cast<CFragoraDlg&>(dialog);
        saved = TakePictures(dlg, camera);
        if (WaitUntilIdle(dlg)) dlg.EndDialog(IDCANCEL);
    });
    setenv("FRAGORA_PROGRAM_DIR", programDir.c_str(), 1);
    theApp.InitInstance();
    fs::remove_all(programDir);
    return saved ? 0 : 1;
}
