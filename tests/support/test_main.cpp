// One main for every test program: a QApplication exists (offscreen) so that
// widget tests and the user-interface-thread calls of the platform layer work.
// CTest sets the same environment; the defaults here cover test discovery and
// running a test program by hand.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Berlin", 0);
    tzset();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // as the program does after creating its application
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
