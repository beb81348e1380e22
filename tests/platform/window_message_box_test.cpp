#include <gtest/gtest.h>
#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "platform/window/message_box.h"
#include "platform/window/test_seams.h"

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
    EXPECT_EQ(shown[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(shown[0].buttons, MB_YESNO);
    EXPECT_EQ(shown[0].title, CString(QCoreApplication::applicationName().toStdString()));
    EXPECT_EQ(shown[1].icon, 0u);  // no icon unless one is asked for
    EXPECT_EQ(shown[1].buttons, MB_OK);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(WindowMessageBox, BoxFromAWorkerIsShownByTheUiThreadAndAnswered)
{
    SetNextMessageBoxAnswer(IDYES);
    std::atomic<int> answer{0};
    std::thread worker(
        [&] { answer = AfxMessageBox("Old nickname successfully changed.", MB_ICONINFORMATION); });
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
    SetNextFolder(std::nullopt);
    EXPECT_EQ(BrowseForFolder("Please select the folder where Soldat.exe is located:"),
              std::optional<CString>("/home/player/Soldat"));
    EXPECT_EQ(BrowseForFolder("second"), std::nullopt);
    const std::vector<CString> titles = TakeFolderBrowserTitles();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Please select the folder where Soldat.exe is located:");
}

}  // namespace
