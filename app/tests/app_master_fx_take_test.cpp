// The master effects bar's record controls wired as the window wires them: takes on the JACK
// dummy device, the format choice kept in general.json, and a choice that could not be kept.

#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "TempAppData.h"
#include "TempFolder.h"
#include "WaitUntil.h"
#include "mainwindow/MasterFxWiring.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"
#include "corvel/rig/AudioHost.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

namespace
{
struct Line
{
    juce::String text;
    juce::Colour colour;
};

/** A rig that may record but never gets a device: enough for the format choice. */
struct LiveRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device"; }
    bool canRecordMaster() const override { return true; }
};

TEST(MasterFxWiring, TheFormatChoiceIsKeptAndAFailedWriteIsShown)
{
    corvel::test::TempAppData appData;
    corvel::GeneralSettings::get().load();
    LiveRig rig;
    MasterTakeFlow takes(rig);
    corvel::ui::MasterFxBar bar(rig.engine.master);
    std::vector<Line> lines;
    wireRecordControls(bar, takes, rig, [&](const juce::String& t, juce::Colour c) { lines.push_back({ t, c }); });
    ASSERT_TRUE(bar.hasRecordControls());
    EXPECT_EQ(bar.formatPill().getText(), "WAV");
    if (! corvel::isMp3Available())
        GTEST_SKIP() << "needs libmp3lame";

    bar.formatPill().onClick();
    EXPECT_TRUE(bar.isMp3());
    EXPECT_TRUE(corvel::GeneralSettings::get().bounceMp3);
    corvel::GeneralSettings::get().load();
    EXPECT_TRUE(corvel::GeneralSettings::get().bounceMp3);
    EXPECT_TRUE(lines.empty());

    // A folder where the file should be: the write fails, the choice holds for this run.
    const auto file = corvel::GeneralSettings::file();
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    bar.formatPill().onClick();
    EXPECT_FALSE(bar.isMp3());
    EXPECT_FALSE(corvel::GeneralSettings::get().bounceMp3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "could not write general.json");
    EXPECT_EQ(lines[0].colour, theme::colours().amber);
}

TEST(MasterFxWiring, TheRecordTargetTakesTheMasterOnTheDevice)
{
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (! corvel::test::jackIsRunning())
        GTEST_SKIP() << "no JACK server running";
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display for the save dialog (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::TempAppData appData;
    const auto temp = corvel::test::makeTempFolder("corvel-fx-takes");
    setenv("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);

    std::unique_ptr<corvel::AudioHost> host;
    {
        const corvel::test::JackClientTurn turn;
        host = std::make_unique<corvel::AudioHost>();
        ASSERT_EQ(host->openAudioDevice(), "");
        ASSERT_TRUE(corvel::test::waitForActiveOutputs(*host->deviceManager(), 2));
    }
    {
        MasterTakeFlow takes(*host);
        std::vector<Line> lines;
        takes.showStatus = [&](const juce::String& t, MasterTakeFlow::Tone) { lines.push_back({ t, {} }); };
        host->onMasterTake = [&takes](corvel::Rig::MasterTake take) { takes.takeFinished(std::move(take)); };
        corvel::ui::MasterFxBar bar(host->engine.master);
        wireRecordControls(bar, takes, *host, {});
        corvel::ui::MapRegistry registry;
        bar.registerMapTargets(registry);

        registry.set("m.record", 1.0f);
        EXPECT_TRUE(host->isRecording());
        EXPECT_TRUE(bar.isRecording());
        EXPECT_TRUE(bar.recordButton().recording);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, "recording the master");

        EXPECT_TRUE(corvel::test::waitUntil([&] { return host->takeSeconds() >= 0.3; }));
        bar.tick();
        EXPECT_EQ(bar.elapsedText(), "0:00");

        registry.set("m.record", 1.0f);
        EXPECT_FALSE(bar.recordButton().recording);
        corvel::test::pumpUntil([&] { return ! takes.pending().empty(); });
        ASSERT_EQ(takes.pending().size(), 1u);
        EXPECT_TRUE(takes.pending().front().file.existsAsFile());
        EXPECT_GT(takes.pending().front().seconds, 0.2);
        host->onMasterTake = nullptr;
    }
    {
        const corvel::test::JackClientTurn turn;
        host.reset();
    }
    unsetenv("TMPDIR");
    temp.deleteRecursively();
}
} // namespace
