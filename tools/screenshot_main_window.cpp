// screenshot_main_window <output folder> [--top-enemies]
//
// Starts the real program (the application object, its font, its settings and its
// database) in a temporary program directory filled with generated kills, waits
// until the main window is idle and saves it as main_window.png in the output
// folder; with --top-enemies also the top-enemies view as top_enemies.png.
// Runs on Qt's offscreen platform unless another is asked for.
#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/fragora_app.h"
#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "platform/window/test_seams.h"
#include "tools/game_dir_generator.h"
#include "ui/fragora_dlg.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path output;
    bool topEnemies = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--top-enemies") {
            options.topEnemies = true;
        } else if (options.output.empty()) {
            options.output = fs::absolute(arg);
        } else {
            return false;
        }
    }
    return !options.output.empty();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The program directory: settings with the first start done, the program's font,
// the data source "Fragora" in a private configuration, and the database.
bool PrepareProgramDir(const fs::path& dir)
{
    WriteFile(dir / "Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nDEFAULT_NICK=Major\r\n");
    // At 10 points this face averages 9 pixels a letter, so the lists' columns (fixed
    // in pixels) fit the lists' width in dialog units; DejaVu Sans, at 8, overflows them.
    std::error_code ignored;
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir / "Fragora.ttf", ignored);
    const fs::path odbcIni = dir / "odbc.ini";
    WriteFile(odbcIni, "[Fragora]\nDriver=SQLite3\nDatabase=" + (dir / "Fragora.MDB").string() +
                           "\nNoCreat=1\n");
    setenv("ODBCINI", odbcIni.c_str(), 1);
    return CreateKillDatabase((dir / "Fragora.MDB").c_str()) == DatabaseCreation::Created;
}

// Kills of a generated game directory, stored as an import would store them.
bool StoreSampleKills(const fs::path& dir)
{
    GameDirOptions game;
    game.directory = (dir / "Soldat").string();
    game.seed = 7;
    game.players = 30;
    game.weapons = 14;
    game.sessions = 20;
    const GameDirSummary summary = GenerateGameDir(game);
    CKillDb db;
    if (!db.Connect("Fragora", "", "", (dir / "Fragora.MDB").c_str()) || !db.BeginTransaction()) {
        return false;
    }
    for (const ExpectedKill& kill : LoadExpectedKills(summary.killsTsv)) {
        const auto insert =
            KillInsertStatement(0, FormatString("%d", kill.kdate), FormatString("%d", kill.ktime),
                                kill.winner, kill.loser, kill.weapon);
        if (!insert || !db.Execute(*insert)) return false;
    }
    return db.Commit();
}

bool Save(CFragoraDlg& dlg, const fs::path& file)
{
    const bool saved = dlg.GetWidget()->grab().save(QString::fromStdString(file.string()), "PNG");
    std::printf("%s %s\n", saved ? "Saved" : "Could not save", file.c_str());
    return saved;
}

bool WaitUntilIdle(CFragoraDlg& dlg)
{
    return ProcessEventsUntil([&] { return dlg.IsIdle(); });
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: screenshot_main_window <output folder> [--top-enemies]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Fragora");

    const fs::path programDir = fs::temp_directory_path() / "fragora-screenshot";
    fs::remove_all(programDir);
    fs::create_directories(programDir);
    fs::create_directories(options.output);
    if (!PrepareProgramDir(programDir) || !StoreSampleKills(programDir)) {
        std::fprintf(stderr, "Could not prepare the sample database in %s\n", programDir.c_str());
        return 1;
    }

    bool saved = false;
    SetNextDialogDriver([&](CDialog& dialog) {
        auto& dlg = static_cast<CFragoraDlg&>(dialog);
        saved = WaitUntilIdle(dlg) && Save(dlg, options.output / "main_window.png");
        if (saved && options.topEnemies) {
            qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_MODE_ENEMIES)->GetWidget())->click();
            saved = WaitUntilIdle(dlg) && Save(dlg, options.output / "top_enemies.png");
        }
        if (WaitUntilIdle(dlg)) dlg.EndDialog(IDCANCEL);
    });
    fs::current_path(programDir);
    theApp.InitInstance();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(programDir);
    return saved ? 0 : 1;
}
