// The import run in a process of its own, for the crash test: it imports the game
// directory given on its command line and prints every step of the run as it happens,
// so that the test can kill it at chosen moments.
//   import_crash_child <database file> <game directory ending with a separator>
//                      <kills per commit> <kills per server commit> <backups 0 or 1>
//                      [--on-each-line]
// With --on-each-line it imports once for every line it reads, all on one connection as
// the main window does, and prints "imported" after each run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "db/kill_db.h"
#include "import/kill_log_import.h"

namespace {

class PrintingReporter : public ImportReporter {
public:
    void SetCaption(const CString& caption) override { Print("caption", caption); }
    void SetPos(int) override {}
    void SetRange(short, short) override {}
    void StepIt() override { Print("step", ""); }
    void ShowMessage(const CString& text) override { Print("message", text); }
    bool AbortRequested() override { return false; }

    static void Print(const char* what, const CString& text)
    {
        std::printf("%s %s\n", what, text.GetString());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const bool onEachLine = argc == 7 && std::strcmp(argv[6], "--on-each-line") == 0;
    if (argc != 6 && !onEachLine) return 2;
    CKillDb db;
    if (!db.Connect("Fragora", "admin", "", argv[1])) return 3;
    Settings settings;
    settings.strSoldatDir = argv[2];
    settings.bBackupLogFiles = std::atoi(argv[5]);
    PrintingReporter reporter;
    const ImportBatching batching{std::atoi(argv[3]), std::atoi(argv[4])};
    if (!onEachLine) {
        ImportKillLogFiles(db, settings, reporter, batching);
    } else {
        for (std::string line; std::getline(std::cin, line);) {
            ImportKillLogFiles(db, settings, reporter, batching);
            PrintingReporter::Print("imported", "");
        }
    }
    db.Close();
    return 0;
}
