// The single-instance lock: one holder per app-data folder, any number of folders side by side,
// released when its holder goes, and a folder nobody can lock in never blocks a start.

#include "TempFolder.h"

#include "corvel/platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using corvel::platform::InstanceLock;
using State = InstanceLock::State;

TEST(InstanceLock, OneHolderPerFolderAndEveryFolderOnItsOwn)
{
    const auto root = corvel::test::makeTempFolder("instance-lock");
    const auto mine = root.getChildFile("config/Corvel"), theirs = root.getChildFile("other/Corvel");
    {
        InstanceLock first(mine); // creates the folder it needs
        ASSERT_EQ(first.state(), State::held) << first.problem();
        EXPECT_TRUE(mine.getChildFile(InstanceLock::kFileName).existsAsFile());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(mine.getChildFile(InstanceLock::kFileName).getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        InstanceLock second(mine);
        EXPECT_EQ(second.state(), State::heldElsewhere);
        InstanceLock elsewhere(theirs);
        EXPECT_EQ(elsewhere.state(), State::held);
    }
    InstanceLock again(mine);
    EXPECT_EQ(again.state(), State::held) << "the lock goes with its holder";
    root.deleteRecursively();
}

TEST(InstanceLock, AFolderThatCannotHoldALockSaysSoAndBlocksNothing)
{
    const auto root = corvel::test::makeTempFolder("instance-lock");
    const auto plainFile = root.getChildFile("not a folder");
    ASSERT_TRUE(plainFile.replaceWithText("x"));
    const auto linked = root.getChildFile("linked");
    ASSERT_TRUE(linked.createDirectory());
    ASSERT_TRUE(root.getChildFile("elsewhere").create());
    ASSERT_EQ(::symlink(root.getChildFile("elsewhere").getFullPathName().toRawUTF8(),
                        linked.getChildFile(InstanceLock::kFileName).getFullPathName().toRawUTF8()),
              0);

    for (const auto& folder : { juce::File(), plainFile.getChildFile("Corvel"), linked })
    {
        InstanceLock lock(folder);
        EXPECT_EQ(lock.state(), State::unavailable) << folder.getFullPathName();
        EXPECT_TRUE(lock.problem().isNotEmpty());
    }
    root.deleteRecursively();
}
} // namespace
