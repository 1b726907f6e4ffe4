// The real Corvel executable on the JACK dummy device with the bounce hook: one take of the
// master recorded and saved without a dialog, checked with sox, ffprobe and ffmpeg.

#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "TempAppData.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>

namespace
{
const juce::String kDot = " " + juce::String::fromUTF8("\xc2\xb7") + " ";

class Bounce : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! corvel::test::displayIsAvailable())
            GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
        setenv("JACK_NO_START_SERVER", "1", 1);
        if (! corvel::test::jackIsRunning())
            GTEST_SKIP() << "no JACK server running";
        for (const char* tool : { "sox", "ffprobe", "ffmpeg" })
            if (! corvel::test::toolExists(tool))
                GTEST_SKIP() << "needs " << tool;
        folder = juce::File::createTempFile("corvel-bounce");
        ASSERT_TRUE(folder.getChildFile("tmp").createDirectory());
        if (const char* old = std::getenv("TMPDIR"))
            oldTemp = old;
        setenv("TMPDIR", folder.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
        setenv("CORVEL_SECOND_INSTANCE", "", 1);
        unsetenv("CORVEL_WINDOW");
    }
    void TearDown() override
    {
        unsetenv("CORVEL_BOUNCE");
        if (oldTemp)
            setenv("TMPDIR", oldTemp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (folder.getFullPathName().isNotEmpty())
            folder.deleteRecursively();
    }

    juce::String log() const { return appData.appData().getChildFile("diagnostics.log").loadFileAsString(); }

    bool waitForLog(const juce::String& text, int ms)
    {
        for (int waited = 0; waited < ms; waited += 50)
        {
            if (log().contains(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    /** Runs Corvel with the hook until it logs `until` (or 20 s pass), then quits it as Ctrl+C
        would, so its JACK client closes in order. */
    bool runWithHook(const juce::String& hook, const juce::String& until)
    {
        setenv("CORVEL_BOUNCE", hook.toRawUTF8(), 1);
        const auto pidFile = folder.getChildFile("corvel.pid");
        juce::ChildProcess app;
        {
            const corvel::test::JackClientTurn turn; // until Corvel's device is open
            // The shell writes its own id and then becomes Corvel, which keeps that id.
            if (! app.start(juce::StringArray{ "sh", "-c", "echo $$ > \"$1\"; exec \"$0\"", CORVEL_EXECUTABLE,
                                               pidFile.getFullPathName() },
                            0))
                return false;
            waitForLog("audio: ", 10000);
        }
        const bool seen = waitForLog(until, 20000);
        const int pid = pidFile.loadFileAsString().trim().getIntValue();
        const corvel::test::JackClientTurn turn; // while Corvel closes its device
        if (pid > 0)
            ::kill(pid, SIGINT);
        if (! app.waitForProcessToFinish(10000))
        {
            app.kill();
            ADD_FAILURE() << "Corvel did not quit on SIGINT";
        }
        EXPECT_TRUE(log().trimEnd().endsWith("quit: device closed, shutdown complete")) << log();
        return seen;
    }

    /** The seconds of the "master record: <s> s · dropped <ms> ms · <path>" line, and the dropped ms. */
    std::pair<double, double> recordedLine() const
    {
        for (const auto& line : juce::StringArray::fromLines(log()))
            if (line.contains("master record: ") && line.contains(kDot + "dropped "))
                return { line.fromFirstOccurrenceOf("master record: ", false, false).getDoubleValue(),
                         line.fromFirstOccurrenceOf("dropped ", false, false).getDoubleValue() };
        return { -1.0, -1.0 };
    }

    int leftInTemp() const { return folder.getChildFile("tmp").getNumberOfChildFiles(juce::File::findFiles, "*.wav"); }

    corvel::test::TempAppData appData;
    juce::File folder;
    std::optional<std::string> oldTemp;
};

TEST_F(Bounce, TwoSecondsOfTheMasterBecomeA24BitWav)
{
    const auto target = folder.getChildFile("bounce.wav");
    ASSERT_TRUE(runWithHook("2:" + target.getFullPathName(), "bounce: saved bounce.wav")) << log();

    const auto [seconds, droppedMs] = recordedLine();
    EXPECT_NEAR(seconds, 2.0, 0.15) << log();
    EXPECT_EQ(droppedMs, 0.0);
    EXPECT_TRUE(log().contains(kDot + "dropped 0.0 ms" + kDot + folder.getChildFile("tmp").getFullPathName() + "/Corvel master "));

    const auto path = target.getFullPathName();
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-c", path }).trim(), "2");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-r", path }).trim(), "48000");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-b", path }).trim(), "24");
    const auto frames = corvel::test::runTool({ "sox", "--i", "-s", path }).trim().getLargeIntValue();
    EXPECT_NEAR((double) frames, seconds * 48000.0, 240.0); // the log rounds to 0.01 s

    // The first and the last frame are silent after the fades.
    juce::StringArray samples;
    samples.addLines(corvel::test::runTool({ "sox", path, "-t", "dat", "-" }).trim());
    samples.removeEmptyStrings();
    ASSERT_GT(samples.size(), 1000);
    const auto firstFrame = samples[2], lastFrame = samples[samples.size() - 1]; // two comment lines first
    for (const auto& line : { firstFrame, lastFrame })
    {
        juce::StringArray fields;
        fields.addTokens(line.trim(), " ", "");
        fields.removeEmptyStrings();
        ASSERT_EQ(fields.size(), 3) << line;
        EXPECT_EQ(fields[1].getDoubleValue(), 0.0) << line;
        EXPECT_EQ(fields[2].getDoubleValue(), 0.0) << line;
    }
    EXPECT_EQ(leftInTemp(), 0);
}

TEST_F(Bounce, AnMp3PathGetsA320kMp3AndTheWavGoes)
{
    const auto target = folder.getChildFile("bounce.mp3");
    ASSERT_TRUE(runWithHook("2:" + target.getFullPathName(), "bounce: saved bounce.mp3")) << log();

    const auto stream = corvel::test::probeStream(target);
    EXPECT_EQ(stream["codec_name"].toString(), "mp3");
    EXPECT_EQ(stream["sample_rate"].toString(), "48000");
    EXPECT_EQ(stream["bit_rate"].toString(), "320000");

    const auto decoded = folder.getChildFile("decoded.wav");
    corvel::test::runTool({ "ffmpeg", "-v", "error", "-y", "-i", target.getFullPathName(), decoded.getFullPathName() });
    const auto frames = corvel::test::runTool({ "sox", "--i", "-s", decoded.getFullPathName() }).trim().getLargeIntValue();
    EXPECT_NEAR((double) frames, recordedLine().first * 48000.0, 240.0 + 1152.0);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(target.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 2880u);
    const std::string head(static_cast<const char*>(bytes.getData()), 2880);
    EXPECT_NE(head.find("Info"), std::string::npos);
    EXPECT_NE(head.find("LAME"), std::string::npos);
    EXPECT_EQ(leftInTemp(), 0);
}

TEST_F(Bounce, AHookNamingAFolderIsRefused)
{
    const auto inTheWay = folder.getChildFile("takes.wav");
    ASSERT_TRUE(inTheWay.getChildFile("keep.txt").create());
    ASSERT_TRUE(runWithHook("2:" + inTheWay.getFullPathName(), "bounce: hook refused: ")) << log();
    EXPECT_TRUE(inTheWay.getChildFile("keep.txt").existsAsFile());
}
} // namespace
