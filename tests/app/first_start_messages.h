// The texts a first start shows, written out here so the tests notice when the program's
// own texts change.
#pragma once

#include <string>

// Spells out the message box texts that tests compare, by exact equality, with the boxes recorded
// during a start, so a changed space or line break is enough to fail them. Fixed texts are
// constants; texts with a path in them come from functions that insert their argument unaltered,
// which leaves the caller to pass it in the spelling the user sees.
inline constexpr char kNotFound[] =
    "Can't find Soldat directory in the registry.\n\nYou have to choose the directory manually "
    "in the options dialog to ensure that the KillLogs can be found.";
inline std::string NoWinePrefix(const std::string& prefix)
{
    return "Soldat is not installed under Wine here: there is no Wine prefix ''" + prefix +
           "''.\n\nPlease choose the folder of the game, or of a Soldat server, in the options "
           "dialog (button Options, then \"...\") so that Fragora finds the KillLogs.";
}
// The fixture's FirstStart compares each expected text with this one to decide which box gets the
// Yes or No answer.
inline constexpr char kLoggingOff[] =
    "File Logging is disabled in the soldat config. Only if file logging is enabled Fragora is "
    "able to calculate statistics.\n\nDo you want to enable file logging in Soldat now?";
inline constexpr char kLoggingOn[] =
    "File logging enabled!\n\nYou probably will see no statistics because the logging was "
    "disabled before. You have to play Soldat once to create some kill data. After that you can "
    "start this tool and press the button ''import'' to see the results. It is important that "
    "you quit Soldat before you press the button ''import'' to avoid errors.";
// Takes the full path of the file, whereas SettingsNotSaved takes a folder.
inline std::string LoggingFailed(const std::string& gameIni)
{
    return "Can't enable file logging in ''" + gameIni +
           "''.\n\nYou have to set file logging manually in the Soldat Config (''Config.exe'').";
}
inline constexpr char kDataSourceFailed[] =
    "Could not add the desired data source in the windows system settings. This problem can "
    "occur when you have an older Windows version or not enough user rights to complete the "
    "operation.";
// The folder must end in its separator, because the file name is appended directly: "/tmp/p\"
// becomes "/tmp/p\Fragora.INI".
inline std::string SettingsNotSaved(const std::string& programDir)
{
    return "Can't save the settings to ''" + programDir +
           "Fragora.INI''.\n\nThe next start of Fragora will run these first-start steps again.";
}
inline constexpr char kWelcome[] = "Welcome to Fragora\n\nPress F1 if you need help.";

// The tests pass the folder as a Linux path with its closing slash, not in the C: form that is
// saved.
inline std::string Found(const std::string& dir)
{
    return "The Soldat directory seems to be\n\n" + dir +
           "\n\nPlease go to the options dialog if you want to change the Soldat directory "
           "manually.";
}
