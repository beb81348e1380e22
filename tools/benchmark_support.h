// What the benchmarks share: timing a step in wall-clock and processor seconds,
// an import reporter that stays quiet, and the driver's floor for storing kills.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "db/kill_db.h"
#include "import/kill_log_import.h"
#include "tools/game_dir_generator.h"

// Wall-clock and processor seconds of one step: on a shared machine the processor time
// shows what the step costs when waiting for other programs is left out.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <class Step>
Timing Measure(Step step)
{
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    step();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// Shows only the import's messages, on standard output.
class SilentImportReporter : public ImportReporter {
public:
    void SetCaption(const CString&) override {}
    void SetPos(int) override {}
    void SetRange(short, short) override {}
    void StepIt() override {}
    void ShowMessage(const CString& text) override;
    bool AbortRequested() override { return false; }
};

long long CountKills(CKillDb& db);

// How InsertWithoutParsing sends the kills: as multi-row INSERT ... VALUES texts in one
// transaction, or as the import sends them on this engine (KillRows), committed in the
// import's batches. Either way they are counted by the import's tally.
enum class InsertForm { ValuesText, ImportForm };

// The kill and session rows of the generated logs, stored kImportKillsPerInsert rows of a
// log to a statement, without any parsing: the floor the driver allows.
bool InsertWithoutParsing(CKillDb& db, const std::vector<ExpectedKill>& kills,
                          const std::vector<ExpectedSession>& sessions,
                          InsertForm form = InsertForm::ValuesText);

// Fresh kill databases on the server that tools/with_postgres.sh starts (its role admin
// may make and drop them), dropped again at the end.
class ServerDatabases {
public:
    ~ServerDatabases();
    static bool Available();
    // The server's name of the database Open makes for `name`.
    static std::string Name(const std::string& name);
    bool Open(const std::string& name, CKillDb& db);

private:
    static CString ConnectionText(const std::string& database);
    static bool OnServer(const std::string& sql);

    std::vector<std::string> m_made;
};

// The processor seconds the server process of the connection has used so far (it runs on
// this machine under tools/with_postgres.sh); -1 where that cannot be read.
double ServerProcessorSeconds(CKillDb& db);
