// The thin main: a widget application named "Fragora" (the title of every
// message box) that runs the application object.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/fragora_app.h"

namespace {

bool HasDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLineOutcome commandLine = ReadCommandLine(argc, argv);
    if (!commandLine.run) {
        std::fputs(commandLine.output.c_str(), stdout);
        std::fputs(commandLine.error.c_str(), stderr);
        return commandLine.exitCode;
    }
    // Qt would abort without a display; say what is missing instead.
    if (!commandLine.displayNamed && !HasDisplay()) {
        std::fprintf(stderr,
                     "Fragora is a desktop program and found no display (DISPLAY and "
                     "WAYLAND_DISPLAY are not set).\nStart it with a virtual display:\n"
                     "    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Fragora");
    // The window's class on X11 is the name above (the desktop entry's StartupWMClass);
    // Wayland matches a window to its launcher by the entry's name instead.
    QGuiApplication::setDesktopFileName("org.fragora.Fragora");
    // Qt takes the user's locale for everything; numbers in SQL, skill texts and
    // sort keys must keep the decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    theApp.InitInstance();
    return 0;
}
