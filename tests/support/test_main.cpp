// One main for every test program: a QApplication exists (offscreen) so that
// widget tests and the user-interface-thread calls of the platform layer work.
// CTest sets the same environment; the defaults here cover test discovery and
// running a test program by hand.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <gtest/gtest.h>

#include "support/test_database.h"

// `--engine=postgresql` runs the database tests on the PostgreSQL cluster of
// tools/with_postgres.sh (see support/test_database.h). A test program run for
// an engine whose server is not there runs nothing and ends with this code,
// which CTest reports as a skipped test.
constexpr int kSkippedExitCode = 77;

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Berlin", 0);
    tzset();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // as the program does after creating its application
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        // Set for the child processes that some tests start, too.
        if (std::string(argv[i]) == "--engine=postgresql") {
            setenv("FRAGORA_TEST_ENGINE", "postgresql", 1);
        }
    }
    const std::string unavailable = TestDatabase::Unavailable();
    if (!unavailable.empty() && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "SKIPPED: %s\n", unavailable.c_str());
        return kSkippedExitCode;
    }
    return RUN_ALL_TESTS();
}
