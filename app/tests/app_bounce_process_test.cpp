// The real Corvel executable on the JACK dummy device with the bounce hook: one take of the
// master recorded and saved without a dialog, checked with sox, ffprobe and ffmpeg.

#include "AudioTestEnv.h"
#include "CorvelRun.h"
#include "JackClientTurn.h"
#include "TempAppData.h"
#include "ToolRun.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

namespace
{
const juce::String kDot = " " + juce::String::fromUTF8("·") + " ";
const juce::String kLastLine = "quit: device closed, shutdown complete";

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
        // The bounce hook never hands over: its own copy records, whatever else runs.
        unsetenv("CORVEL_SECOND_INSTANCE");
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

    bool waitForLog(const juce::String& text)
    {
        return corvel::test::waitUntil([&] { return log().contains(text); });
    }

    /** Starts Corvel with the hook and waits until its device is open. */
    bool launch(corvel::test::CorvelRun& app, const juce::String& hook)
    {
        setenv("CORVEL_BOUNCE", hook.toRawUTF8(), 1);
        const corvel::test::JackClientTurn turn; // until Corvel's device is open
        return app.start() && waitForLog("audio: ");
    }

    /** Sends `signal` and returns the exit status (-1: Corvel did not end). */
    static int endWith(corvel::test::CorvelRun& app, int signal)
    {
        const corvel::test::JackClientTurn turn; // while Corvel closes its device
        app.sendSignal(signal);
        const int status = app.waitForExit(corvel::test::kPatienceMs);
        if (status < 0)
            ADD_FAILURE() << "Corvel did not end on signal " << signal;
        return status;
    }

    /** Runs Corvel with the hook until it logs `until`, then quits it as Ctrl+C would, so its
        JACK client closes in order. */
    bool runWithHook(const juce::String& hook, const juce::String& until)
    {
        corvel::test::CorvelRun app;
        if (! launch(app, hook))
            return false;
        const bool seen = waitForLog(until);
        EXPECT_EQ(endWith(app, SIGINT), 0);
        EXPECT_TRUE(log().trimEnd().endsWith(kLastLine)) << log();
        return seen;
    }

    /** The take being recorded in the temporary folder (the newest, should there be more). */
    juce::File takeInTemp() const
    {
        const auto files
            = folder.getChildFile("tmp").findChildFiles(juce::File::findFiles, false, "Corvel master *.wav");
        return files.isEmpty() ? juce::File() : files.getLast();
    }

    /** The length the take's WAV header claims, as sox reads it; 0 without a take. */
    double secondsInHeader() const
    {
        const auto take = takeInTemp();
        return take.existsAsFile()
                   ? corvel::test::runTool({ "sox", "--i", "-D", take.getFullPathName() }).trim().getDoubleValue()
                   : 0.0;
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
    // The hook's timer stops the take; a busy machine's message loop may only get to it later.
    EXPECT_GE(seconds, 1.95) << log();
    EXPECT_EQ(droppedMs, 0.0);
    EXPECT_TRUE(log().contains(kDot + "dropped 0.0 ms" + kDot + folder.getChildFile("tmp").getFullPathName()
                               + "/Corvel master "));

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
    const auto frames
        = corvel::test::runTool({ "sox", "--i", "-s", decoded.getFullPathName() }).trim().getLargeIntValue();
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
TEST_F(Bounce, TheSessionsQuitSignalsQuitInOrderAndKeepTheTake)
{
    const auto target = folder.getChildFile("bounce.wav");
    for (const int signal : { SIGTERM, SIGHUP })
    {
        const juce::String name = signal == SIGTERM ? "SIGTERM" : "SIGHUP";
        SCOPED_TRACE(name.toStdString());
        appData.appData().getChildFile("diagnostics.log").deleteFile();
        corvel::test::CorvelRun app;
        ASSERT_TRUE(launch(app, "60:" + target.getFullPathName())) << log();
        ASSERT_TRUE(waitForLog("bounce: recording")) << log();
        // Half a second of the take is on the disk before the signal comes.
        EXPECT_TRUE(corvel::test::waitUntil([&] { return takeInTemp().getSize() >= 48000 * 6 / 2; }));
        EXPECT_EQ(endWith(app, signal), 0) << log();

        const auto text = log();
        EXPECT_TRUE(text.contains("quit: asked to by the system (" + name + ")\n")) << text;
        EXPECT_TRUE(text.contains("quit: master recording stopped, the take stays in the temp folder\n")) << text;
        EXPECT_TRUE(text.trimEnd().endsWith(kLastLine)) << text;
        EXPECT_FALSE(text.contains("bounce: saved")) << text;
        EXPECT_FALSE(target.exists());

        const auto take = takeInTemp();
        ASSERT_TRUE(take.existsAsFile()) << text;
        EXPECT_TRUE(text.contains(kDot + "dropped 0.0 ms" + kDot + take.getFullPathName() + "\n")) << text;
        const auto seconds = recordedLine().first;
        EXPECT_GE(seconds, 0.5) << text;
        EXPECT_NEAR(secondsInHeader(), seconds, 0.01);
        // Listed, so the next start offers it.
        EXPECT_TRUE(
            appData.appData().getChildFile("takes-unsaved.txt").loadFileAsString().contains(take.getFullPathName()));
        take.deleteFile();
    }
}

TEST_F(Bounce, ATakeKilledMidwayReadsInSoxAndFfprobe)
{
    corvel::test::CorvelRun app;
    ASSERT_TRUE(launch(app, "60:" + folder.getChildFile("bounce.wav").getFullPathName())) << log();
    ASSERT_TRUE(waitForLog("master record: started")) << log();

    // Killed once the take's header claims two seconds (the writer keeps it up to date as it goes).
    EXPECT_TRUE(corvel::test::waitUntil([&] { return secondsInHeader() >= 2.0; })) << secondsInHeader();
    {
        const corvel::test::JackClientTurn turn; // JACK sees the client die
        app.sendSignal(SIGKILL);
        EXPECT_EQ(app.waitForExit(corvel::test::kPatienceMs), 128 + SIGKILL);
    }

    const auto take = takeInTemp();
    ASSERT_TRUE(take.existsAsFile());
    const auto stat = corvel::test::runTool({ "sox", take.getFullPathName(), "-n", "stat" }, true);
    const auto soxSeconds = stat.fromFirstOccurrenceOf("Length (seconds):", false, false).trim().getDoubleValue();
    EXPECT_GE(soxSeconds, 2.0) << stat;
    EXPECT_FALSE(stat.containsIgnoreCase("warn")) << stat; // no frame the header claims is missing

    const auto stream = corvel::test::probeStream(take);
    EXPECT_EQ(stream["codec_name"].toString(), "pcm_s24le");
    EXPECT_NEAR(stream["duration"].toString().getDoubleValue(), soxSeconds, 0.01);
    EXPECT_FALSE(log().contains("quit: "));
}
} // namespace
