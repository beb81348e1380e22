/*
 * Runs message boxes, the folder browser and a file dialog with no user present. Answers are
 * queued beforehand and used up in order, and the Take functions hand back what was shown. Queues
 * and records live outside the tests, so the tests using them queue exactly as many answers as
 * they need and take the records out again.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileDialog>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/window/message_box.h"
#include "platform/window/test_seams.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

namespace {

TEST(WindowMessageBox, AnswersAreQueuedAndWhatWasShownIsRecorded)
{
    SetNextMessageBoxAnswer(IDNO);
    SetNextMessageBoxAnswer(IDOK);
    EXPECT_EQ(AfxMessageBox("Really delete selected demos?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Error while renaming."), IDOK);

    const std::vector<ShownMessageBox> shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Really delete selected demos?");
    // The one type argument is recorded in two parts, icon and buttons.
    EXPECT_EQ(shown[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(shown[0].buttons, MB_YESNO);
    EXPECT_EQ(shown[0].title, CString(QCoreApplication::applicationName().toStdString()));
    EXPECT_EQ(shown[1].icon, 0u);  // no icon unless one is asked for
    EXPECT_EQ(shown[1].buttons, MB_OK);
    // Taking the records empties them.
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(WindowMessageBox, BoxFromAWorkerIsShownByTheUiThreadAndAnswered)
{
    SetNextMessageBoxAnswer(IDYES);
    // 0 is no button id, so it can mean not answered yet. It is atomic because the worker writes
    // it while this thread polls.
    std::atomic<int> answer{0};
    std::thread worker(
        [&] { answer = AfxMessageBox("Old nickname successfully changed.", MB_ICONINFORMATION); });
    // The worker waits for this thread to show the box, so events must be processed before the
    // join; joining first would block both threads.
    EXPECT_TRUE(ProcessEventsUntil([&] { return answer.load() != 0; }));
    worker.join();
    EXPECT_EQ(answer, IDYES);
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MB_ICONINFORMATION);
}

TEST(WindowMessageBox, FolderBrowserGivesTheQueuedFolderOrNothing)
{
    SetNextFolder(CString("/home/player/Soldat"));
    // An empty optional plays the user who picks no folder.
    SetNextFolder(std::nullopt);
    EXPECT_EQ(BrowseForFolder("Please select the folder where Soldat.exe is located:"),
              std::optional<CString>("/home/player/Soldat"));
    EXPECT_EQ(BrowseForFolder("second"), std::nullopt);
    const std::vector<CString> titles = TakeFolderBrowserTitles();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Please select the folder where Soldat.exe is located:");
}

}  // namespace

// What Qt's file dialogs remember lands in the folder given, not in the user's configuration.
TEST(WindowMessageBox, FileDialogsRememberInTheFolderGiven)
{
    const TempDir program, configuration;
    // Qt finds the user's configuration through this variable, so a write to the wrong place would
    // show up in the empty folder.
    const EnvironmentVariable xdg("XDG_CONFIG_HOME", configuration.path());
    KeepFileDialogMemoryIn(program.path().c_str());
    {
        QFileDialog dialog(nullptr, "Save", QString::fromStdString(program.path()));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    }  // it writes what it remembers as it goes
    EXPECT_TRUE(std::filesystem::exists(program.file("QtProject.conf")));
    EXPECT_TRUE(std::filesystem::is_empty(configuration.path()));
}
