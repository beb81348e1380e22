// One running program per program folder, through the real abstract sockets:
// what one process holds, every other process of the user meets.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include "platform/window/test_seams.h"
#include "support/temp_dir.h"

TEST(SingleInstance, ALaterStartWithTheSameFolderReachesTheFirstWhichComesForward)
{
    TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.IsFirst());
    int shown = 0;
    first.OnShowRequest([&] { ++shown; });

    // The folder written another way is the same folder.
    for (const std::string& written : {folder.path(), folder.path() + "/", folder.path() + "/."}) {
        SCOPED_TRACE(written);
        const SingleInstance later(written);
        EXPECT_FALSE(later.IsFirst());
        const int before = shown;
        EXPECT_TRUE(later.AskFirstToShow());
        EXPECT_TRUE(ProcessEventsUntil([&] { return shown == before + 1; }));
    }

    TempDir other;
    EXPECT_TRUE(SingleInstance(other.path()).IsFirst()) << "another folder is another program";
}

TEST(SingleInstance, TheFolderIsFreeAgainOnceTheFirstHasEnded)
{
    TempDir folder;
    {
        const SingleInstance first(folder.path());
        ASSERT_TRUE(first.IsFirst());
    }
    const SingleInstance next(folder.path());
    EXPECT_TRUE(next.IsFirst());
    EXPECT_TRUE(SingleInstance(folder.path() + "-not").IsFirst());
}
