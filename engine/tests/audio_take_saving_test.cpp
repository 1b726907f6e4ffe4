// Keeping a take: proposed names, titles, the chosen format, and saves that never lose the old
// file of that name or the take itself.

#include "TempAppData.h"
#include "TestWav.h"
#include "ToolRun.h"

#include "corvel/audio/Mp3Encoder.h"
#include "corvel/platform/Platform.h"
#include "corvel/rig/TakeSaving.h"

#include <gtest/gtest.h>

namespace
{
using corvel::Rig;

class TakeSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("corvel-save");
        ASSERT_TRUE(folder.createDirectory());
        take = folder.getChildFile("Corvel master 2026-03-01 21-30-05.wav");
        ASSERT_TRUE(corvel::test::writeSineWav(take, 48000, 2, 9600));
        target = folder.getChildFile("kept").getChildFile("Live Set 2026-03-01 2130.wav");
        ASSERT_TRUE(target.getParentDirectory().createDirectory());
        ASSERT_TRUE(target.replaceWithText("the old file"));
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** Nothing but the target may be left in its folder: no half-written sibling. */
    int filesBesideTarget() const
    {
        return target.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*");
    }

    juce::File folder, take, target;
};

TEST(TakeNames, ProposedNamesCarryTheProjectAndTheMinute)
{
    const juce::Time when(2026, 2, 1, 21, 30, 59);
    const struct
    {
        const char* project;
        bool mp3;
        const char* expected;
    } cases[] = { { "/music/Live Set.corvel", false, "Live Set 2026-03-01 2130.wav" },
                  { "", false, "Corvel 2026-03-01 2130.wav" },
                  { "/music/Live Set.corvel", true, "Live Set 2026-03-01 2130.mp3" },
                  { "/music/Set: one?.corvel", false, "Set one 2026-03-01 2130.wav" } };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::proposedTakeName(c.project[0] != 0 ? juce::File(c.project) : juce::File(), when, c.mp3),
                  c.expected);
}

TEST(TakeNames, DialogTitlesSayWhyATakeIsShortOrHasGaps)
{
    const struct
    {
        const char* reason;
        double droppedMs;
        const char* expected;
    } cases[] = { { "", 0.0, "Save the recording" },
                  { "the audio device changed", 0.0, "Save the recording (stopped: the audio device changed)" },
                  { "", 12.5, "Save the recording (the disk fell behind: 12.5 ms missing)" },
                  { "x", 160.0 / 3.0, "Save the recording (stopped: x) (the disk fell behind: 53.3333 ms missing)" } };
    for (const auto& c : cases)
    {
        Rig::MasterTake take;
        take.reason = c.reason;
        take.droppedMs = c.droppedMs;
        EXPECT_EQ(corvel::takeDialogTitle(take), c.expected);
    }
}

TEST(TakeNames, TheChosenExtensionPicksTheFormatWhenItCan)
{
    const struct
    {
        const char* chosen;
        bool dialogMp3, available;
        const char* file;
        bool mp3;
    } cases[] = { { "/m/a.mp3", false, true, "/m/a.mp3", true },  { "/m/a.MP3", false, true, "/m/a.mp3", true },
                  { "/m/a.mp3", true, false, "/m/a.wav", false }, { "/m/a.wav", true, true, "/m/a.wav", false },
                  { "/m/a", true, true, "/m/a.mp3", true },       { "/m/a", false, true, "/m/a.wav", false },
                  { "/m/a.txt", false, true, "/m/a.wav", false } };
    for (const auto& c : cases)
    {
        const auto target = corvel::takeTargetFor(juce::File(c.chosen), c.dialogMp3, c.available);
        EXPECT_EQ(target.file.getFullPathName(), c.file) << c.chosen;
        EXPECT_EQ(target.mp3, c.mp3) << c.chosen;
    }
}

TEST(TakeNames, TheSaveFolderFallsBackToTheMusicFolderOrTheHomeFolder)
{
    corvel::test::TempAppData appData;
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    EXPECT_EQ(corvel::takeSaveFolder(temp.getFullPathName()), temp);

    // An account without a music folder saves into its home rather than into a folder that is not there.
    const auto music = appData.home().getChildFile("Music");
    ASSERT_FALSE(music.exists());
    EXPECT_EQ(corvel::takeSaveFolder(""), appData.home());
    ASSERT_TRUE(music.createDirectory());
    ASSERT_EQ(corvel::platform::musicFolder(), music);
    EXPECT_EQ(corvel::takeSaveFolder(""), music);
    EXPECT_EQ(corvel::takeSaveFolder(temp.getChildFile("no such folder").getFullPathName()), music);
}

TEST_F(TakeSaving, AWavReplacesTheOldFileInOneStep)
{
    const auto size = take.getSize();
    ASSERT_TRUE(corvel::saveTakeAsWav(take, target));
    EXPECT_FALSE(take.exists());
    EXPECT_EQ(target.getSize(), size);
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-s", target.getFullPathName() }).trim(), "9600");
    EXPECT_EQ(filesBesideTarget(), 1);
}

TEST_F(TakeSaving, AFailedWavSaveKeepsTheOldFileAndTheTake)
{
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(corvel::saveTakeAsWav(take, target));
    EXPECT_EQ(target.loadFileAsString(), "the old file");
    EXPECT_TRUE(take.existsAsFile());
    EXPECT_EQ(filesBesideTarget(), 1);

    // A folder in the target's place is never touched.
    const auto inTheWay = folder.getChildFile("a folder.wav");
    ASSERT_TRUE(inTheWay.getChildFile("inside.txt").create());
    EXPECT_FALSE(corvel::saveTakeAsWav(take, inTheWay));
    EXPECT_TRUE(inTheWay.getChildFile("inside.txt").existsAsFile());
    EXPECT_TRUE(take.existsAsFile());
}

TEST_F(TakeSaving, AnMp3ReplacesTheOldFileAndTheWavGoes)
{
    if (corvel::lameApi() == nullptr || ! corvel::test::toolExists("ffprobe"))
        GTEST_SKIP() << "needs libmp3lame0 and ffprobe";
    const auto mp3 = target.withFileExtension("mp3");
    ASSERT_TRUE(target.moveFileTo(mp3));
    EXPECT_EQ(corvel::saveTakeAsMp3(take, mp3), "");
    EXPECT_FALSE(take.exists());
    EXPECT_EQ(corvel::test::probeStream(mp3)["codec_name"].toString(), "mp3");
    EXPECT_EQ(mp3.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
}

TEST_F(TakeSaving, AFailedMp3SaveKeepsTheOldFileAndTheWav)
{
    if (corvel::lameApi() == nullptr)
        GTEST_SKIP() << "needs libmp3lame0";
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_EQ(corvel::saveTakeAsMp3(take, target), "Could not write " + target.getFullPathName());
    EXPECT_EQ(target.loadFileAsString(), "the old file");
    EXPECT_TRUE(take.existsAsFile());
    EXPECT_EQ(filesBesideTarget(), 1);

    const auto notAudio = folder.getChildFile("notes.wav");
    ASSERT_TRUE(notAudio.replaceWithText("not audio"));
    EXPECT_EQ(corvel::saveTakeAsMp3(notAudio, target), "Could not read the recording.");
    EXPECT_EQ(target.loadFileAsString(), "the old file");
    EXPECT_EQ(filesBesideTarget(), 1);

    const auto nowhere = folder.getChildFile("missing").getChildFile("a.mp3");
    EXPECT_EQ(corvel::saveTakeAsMp3(take, nowhere), "Could not write " + nowhere.getFullPathName());
}

TEST(BounceHook, ReadsSecondsAndAPathAndRefusesAFolder)
{
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const struct
    {
        juce::String value;
        double seconds;
        juce::String path; // empty: refused
    } cases[] = { { "2:/tmp/bounce.wav", 2.0, "/tmp/bounce.wav" },
                  { "0.5:take.mp3", 0.5, cwd.getChildFile("take.mp3").getFullPathName() },
                  { "2:/tmp/a:b.wav", 2.0, "/tmp/a:b.wav" },
                  { "2:" + temp.getFullPathName(), 0.0, "" },
                  { "2:", 0.0, "" },
                  { ":/tmp/x.wav", 0.0, "" },
                  { "two:/tmp/x.wav", 0.0, "" },
                  { "-1:/tmp/x.wav", 0.0, "" },
                  { "0:/tmp/x.wav", 0.0, "" },
                  { "/tmp/x.wav", 0.0, "" },
                  { "2147483:/tmp/x.wav", 2147483.0, "/tmp/x.wav" },
                  { "2147483.01:/tmp/x.wav", 0.0, "" },
                  { "99999999999999999999:/tmp/x.wav", 0.0, "" } };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto hook = corvel::parseBounceHook(c.value, error);
        EXPECT_EQ(hook.has_value(), c.path.isNotEmpty()) << c.value;
        if (hook)
        {
            EXPECT_EQ(hook->seconds, c.seconds);
            EXPECT_EQ(hook->target.getFullPathName(), c.path);
        }
        else
            EXPECT_TRUE(error.startsWith("CORVEL_BOUNCE")) << c.value;
    }
}
} // namespace
