// What happens to a finished take on the message thread: reported, queued for the save dialog,
// saved as WAV or MP3 with the status line and the log telling the musician. The test answers
// every chooser and box.

#include "../../ui/tests/support/RecordingSystem.h"
#include "AudioTestEnv.h"
#include "FakeAudioDevice.h"
#include "SpecialFiles.h"
#include "StandInWindow.h"
#include "TempAppData.h"
#include "TestWav.h"
#include "WaitUntil.h"
#include "mainwindow/MasterFxWiring.h"
#include "mainwindow/MasterTakeFlow.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/rig/TakeSaving.h"
#include "corvel/ui/widgets/FileDialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using Tone = MasterTakeFlow::Tone;

struct QuietRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device"; }
};

/** A rig whose one device is a fake that runs once opened but never calls back, and whose takes
    always start. */
struct RecordingRig : public corvel::Rig
{
    struct RunningDevice : public corvel::test::FakeAudioDevice
    {
        using FakeAudioDevice::FakeAudioDevice;
        void start(juce::AudioIODeviceCallback*) override { running = true; }
        void stop() override { running = false; }
        bool isPlaying() override { return running; }
        bool running = false;
    };

    struct FakeType : public juce::AudioIODeviceType
    {
        FakeType() : juce::AudioIODeviceType("Fake") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames(bool) const override { return { "fake" }; }
        int getDefaultDeviceIndex(bool) const override { return 0; }
        int getIndexOfDevice(juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
        {
            return new RunningDevice("fake", 48000.0, 256);
        }
    };

    RecordingRig()
    {
        devices.addAudioDeviceType(std::make_unique<FakeType>());
        devices.initialise(0, 2, nullptr, false);
    }
    juce::String statusText() const override { return "fake"; }
    juce::AudioDeviceManager* deviceManager() override { return &devices; }
    bool canRecordMaster() const override { return true; }
    bool startMasterTake() override { return recording = true; }
    void stopMasterTake() override { recording = false; }
    bool isRecording() const override { return recording; }

    juce::AudioDeviceManager devices;
    bool recording = false;
};

/** A save dialog the flow asked for, answered when the test says. */
struct AskedSave
{
    juce::String title, patterns;
    juce::File proposed;
    corvel::ui::dialogs::FileCallback answer;
};

class TakeFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("corvel-flow");
        ASSERT_TRUE(folder.createDirectory());
        flow.showStatus = [this](const juce::String& text, Tone tone) { shown.push_back({ text, tone }); };
        corvel::ui::dialogs::setSaveHandler([this](const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns,
                                                   corvel::ui::dialogs::FileCallback done) {
            asked.push_back({ title, patterns, start, std::move(done) });
        });
    }
    void TearDown() override
    {
        corvel::ui::dialogs::setSaveHandler({});
        folder.deleteRecursively();
    }

    corvel::Rig::MasterTake recorded(const juce::String& name, double seconds = 0.2)
    {
        corvel::Rig::MasterTake take;
        take.file = folder.getChildFile(name);
        take.seconds = seconds;
        EXPECT_TRUE(corvel::test::writeSineWav(take.file, 48000, 2, (int) (seconds * 48000)));
        return take;
    }

    bool waitForStatus(const juce::String& text)
    {
        return corvel::test::pumpUntil([&] { return ! shown.empty() && shown.back().first == text; });
    }

    corvel::test::TempAppData appData;
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam{ desktop };
    std::vector<AskedSave> asked;
    juce::File folder;
    QuietRig rig;
    MasterTakeFlow flow{ rig };
    std::vector<std::pair<juce::String, Tone>> shown;
};

TEST_F(TakeFlow, ATakeWithoutAudioIsReportedAndItsFileDeleted)
{
    auto silent = recorded("silent.wav");
    silent.seconds = 0.0;
    const auto inTheWay = folder.getChildFile("a folder.wav");
    ASSERT_TRUE(inTheWay.createDirectory());
    corvel::Rig::MasterTake none, aFolder;
    aFolder.file = inTheWay;
    aFolder.seconds = 1.0;

    for (const auto& take : { none, silent, aFolder })
    {
        shown.clear();
        flow.takeFinished(take);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "nothing was recorded");
        EXPECT_EQ(shown[0].second, Tone::warning);
    }
    EXPECT_FALSE(silent.file.exists());
    EXPECT_TRUE(inTheWay.isDirectory());
    EXPECT_TRUE(flow.pending().empty());
    EXPECT_FALSE(corvel::diagnostics::readAll().contains("bounce: take"));
}

TEST_F(TakeFlow, SavesAsWavOrMp3AndSaysSo)
{
    const auto wavTarget = folder.getChildFile("out").getChildFile("Live Set 2026-03-01 2130.wav");
    ASSERT_TRUE(wavTarget.getParentDirectory().createDirectory());
    const auto take = recorded("Corvel master 1.wav");
    flow.saveMasterTake(take, wavTarget, false);
    EXPECT_TRUE(wavTarget.existsAsFile());
    EXPECT_FALSE(take.file.exists());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, "saved Live Set 2026-03-01 2130.wav");
    EXPECT_EQ(shown.back().second, Tone::ok);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("bounce: saved Live Set 2026-03-01 2130.wav\n"));

    if (! corvel::isMp3Available())
        GTEST_SKIP() << "needs libmp3lame0";
    const auto mp3Take = recorded("Corvel master 2.wav");
    const auto mp3Target = wavTarget.withFileExtension("mp3");
    flow.saveMasterTake(mp3Take, mp3Target, true);
    EXPECT_EQ(shown.back().first, "saving Live Set 2026-03-01 2130.mp3 ...");
    ASSERT_TRUE(waitForStatus("saved Live Set 2026-03-01 2130.mp3"));
    EXPECT_TRUE(mp3Target.existsAsFile());
    EXPECT_FALSE(mp3Take.file.exists());
}

TEST_F(TakeFlow, TakesWaitForTheDialogOneAtATime)
{
    corvel::GeneralSettings::get().bounceFolder = folder.getFullPathName();
    corvel::GeneralSettings::get().bounceMp3 = false;
    auto first = recorded("Corvel master 1.wav"), second = recorded("Corvel master 2.wav");
    first.reason = "the audio device changed";
    flow.takeFinished(first);
    flow.takeFinished(second);
    EXPECT_TRUE(flow.dialogOpen());
    ASSERT_EQ(flow.pending().size(), 2u);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains(
        "bounce: take 0.20 s, dropped 0.0 ms, stopped: the audio device changed\n"));

    // One dialog for the oldest take, proposing a dated name in the last bounce folder.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, corvel::takeDialogTitle(first));
    EXPECT_EQ(asked[0].patterns, "*.wav");
    EXPECT_EQ(asked[0].proposed.getParentDirectory(), folder);
    EXPECT_TRUE(asked[0].proposed.hasFileExtension("wav")) << asked[0].proposed.getFullPathName();

    // A name with another extension takes the format the dialog offered.
    asked[0].answer(folder.getChildFile("kept.txt"));
    EXPECT_TRUE(folder.getChildFile("kept.wav").existsAsFile());
    EXPECT_FALSE(first.file.exists());
    EXPECT_EQ(shown.back().first, "saved kept.wav");
    EXPECT_EQ(corvel::GeneralSettings::get().bounceFolder, folder.getFullPathName());
    // The second take's dialog is open now.
    ASSERT_EQ(flow.pending().size(), 1u);
    EXPECT_EQ(flow.pending().front().file, second.file);
    EXPECT_TRUE(flow.dialogOpen());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, corvel::takeDialogTitle(second));
}

TEST_F(TakeFlow, ACancelledDialogAsksBeforeTheTakeIsDiscarded)
{
    const auto take = recorded("Corvel master 1.wav");
    flow.takeFinished(take);
    ASSERT_EQ(asked.size(), 1u);

    // Cancelled, then "Save..." and a box closed otherwise: the same take's dialog again, nothing lost.
    for (const int button : { 0, -1 })
    {
        asked.back().answer(juce::File());
        ASSERT_EQ(desktop.boxes.size(), asked.size());
        EXPECT_EQ(desktop.boxes.back().title, "Discard this recording?");
        EXPECT_EQ(desktop.boxes.back().buttons, juce::StringArray({ "Save...", "Discard" }));
        desktop.answer(button);
        EXPECT_TRUE(take.file.existsAsFile()) << button;
        ASSERT_EQ(flow.pending().size(), 1u);
        EXPECT_TRUE(flow.dialogOpen());
    }
    ASSERT_EQ(asked.size(), 3u);

    asked.back().answer(juce::File());
    desktop.answer(1);
    EXPECT_FALSE(take.file.exists());
    EXPECT_TRUE(flow.pending().empty());
    EXPECT_FALSE(flow.dialogOpen());
    EXPECT_EQ(shown.back().first, "recording discarded");
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("bounce: discarded\n"));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(TakeFlow, AnAnswerAfterTheFlowHasGoneIsIgnored)
{
    auto gone = std::make_unique<MasterTakeFlow>(rig);
    const auto take = recorded("Corvel master 1.wav");
    gone->takeFinished(take);
    ASSERT_EQ(asked.size(), 1u);
    gone.reset();
    asked[0].answer(folder.getChildFile("late.wav"));
    EXPECT_FALSE(folder.getChildFile("late.wav").exists());
    EXPECT_TRUE(take.file.existsAsFile());
}

TEST_F(TakeFlow, AFailedSaveSaysSoAndLogsIt)
{
    const auto nowhere = folder.getChildFile("missing");
    const struct
    {
        const char* name;
        bool mp3;
        const char* logged;
    } cases[] = { { "kept.wav", false, "bounce: wav failed: Could not write " },
                  { "kept.mp3", true, "bounce: mp3 failed: " } };
    for (const auto& c : cases)
    {
        const auto take = recorded(juce::String("Corvel master ") + c.name + ".wav");
        flow.saveMasterTake(take, nowhere.getChildFile(c.name), c.mp3);
        ASSERT_TRUE(waitForStatus(juce::String("could not save ") + c.name)) << c.name;
        EXPECT_EQ(shown.back().second, Tone::warning);
        EXPECT_TRUE(corvel::diagnostics::readAll().contains(c.logged)) << c.name;
        EXPECT_TRUE(take.file.existsAsFile()) << c.name;
        ASSERT_FALSE(desktop.boxes.empty()) << c.name;
        EXPECT_TRUE(desktop.boxes.back().message.contains("The recording is still at " + take.file.getFullPathName()));

        // Once the musician has read why, the save dialog for the same take opens again.
        const auto dialogs = asked.size();
        desktop.answer(0);
        ASSERT_EQ(asked.size(), dialogs + 1) << c.name;
        ASSERT_FALSE(flow.pending().empty());
        EXPECT_EQ(flow.pending().back().file, take.file);
        asked.back().answer(folder.getChildFile(juce::String("again ") + c.name));
        EXPECT_TRUE(waitForStatus(juce::String("saved again ") + c.name)) << c.name;
    }
}

/** A rig whose take runs into a file of the test's, as the real recorder's does. */
struct FileRecordingRig : public RecordingRig
{
    bool startMasterTake() override
    {
        recording = corvel::test::writeSineWav(file, 48000, 2, 4800);
        return recording;
    }
    juce::File recordingFile() const override { return recording ? file : juce::File(); }
    juce::File file;
};

TEST_F(TakeFlow, TakesLeftByAQuitAreOfferedAtTheNextStart)
{
    // One take waits in the queue, one was being recorded as Corvel closed, one was saved.
    FileRecordingRig recordingRig;
    recordingRig.file = folder.getChildFile("Corvel master running.wav");
    const auto waiting = recorded("Corvel master waiting.wav");
    const auto saved = recorded("Corvel master saved.wav");
    {
        MasterTakeFlow before{ recordingRig };
        before.takeFinished(saved);
        ASSERT_EQ(asked.size(), 1u);
        asked.back().answer(folder.getChildFile("kept.wav"));
        before.takeFinished(waiting);
        before.startMasterRecording();
        ASSERT_TRUE(recordingRig.isRecording());
    }
    recordingRig.recording = false;
    asked.clear();

    MasterTakeFlow after{ rig };
    after.showStatus = [this](const juce::String& text, Tone tone) { shown.push_back({ text, tone }); };
    after.offerLeftTakes();
    ASSERT_EQ(after.pending().size(), 2u);
    EXPECT_EQ(after.pending()[0].file, waiting.file);
    EXPECT_EQ(after.pending()[1].file, recordingRig.file);
    EXPECT_NEAR(after.pending()[0].seconds, 0.2, 0.01);
    EXPECT_EQ(asked.size(), 1u) << "the save dialog opens for the first";
    asked.back().answer(folder.getChildFile("rescued.wav"));
    EXPECT_TRUE(folder.getChildFile("rescued.wav").existsAsFile());

    // What was offered and saved is not offered again; a listed file that is no take of
    // Corvel's is never touched.
    const auto stranger = folder.getChildFile("mine.wav");
    ASSERT_TRUE(corvel::test::writeSineWav(stranger, 48000, 2, 4800));
    MasterTakeFlow::unsavedTakesFile().appendText("\n" + stranger.getFullPathName() + "\n");
    asked.clear();
    MasterTakeFlow third{ rig };
    third.offerLeftTakes();
    ASSERT_EQ(third.pending().size(), 1u);
    EXPECT_EQ(third.pending()[0].file, recordingRig.file);
}

TEST_F(TakeFlow, AListedTakeThatIsNoRegularFileOfThisUsersOwnIsNeverOpened)
{
    // The temporary folder is everyone's. A named pipe named like a take and listed as unsaved
    // held the window for good 1.5 s after start: its reading waited for a writer.
    const auto real = recorded("Corvel master real.wav");
    juce::StringArray listed{ real.file.getFullPathName() };
    const auto pipe = folder.getChildFile("Corvel master 0.wav");
    for (size_t i = 0; i < corvel::test::allSpecials().size(); ++i)
    {
        const auto at = folder.getChildFile("Corvel master " + juce::String(int(i)) + ".wav");
        ASSERT_TRUE(corvel::test::makeSpecial(at, corvel::test::allSpecials()[i]));
        listed.add(at.getFullPathName());
    }
    ASSERT_EQ(corvel::test::allSpecials()[0], corvel::test::Special::pipe);
    const auto link = folder.getChildFile("Corvel master link.wav");
    ASSERT_EQ(::symlink(real.file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    listed.add(link.getFullPathName());
    if (::geteuid() == 0) // only root can give a file away: another user's take is never offered
    {
        const auto others = recorded("Corvel master others.wav");
        ASSERT_EQ(::chown(others.file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        listed.add(others.file.getFullPathName());
    }
    const auto list = MasterTakeFlow::unsavedTakesFile();
    ASSERT_TRUE(list.getParentDirectory().createDirectory());
    ASSERT_TRUE(list.replaceWithText(listed.joinIntoString("\n") + "\n"));

    corvel::test::expectReturns(
        pipe, [this] { flow.offerLeftTakes(); }, "offering the left takes");
    ASSERT_EQ(flow.pending().size(), 1u);
    EXPECT_EQ(flow.pending()[0].file, real.file);
}

TEST_F(TakeFlow, QuittingDuringAnMp3SaveNeverCutsTheTake)
{
    if (! corvel::isMp3Available())
        GTEST_SKIP() << "needs libmp3lame0";
    // The encoding is given time to finish as Corvel closes, or none: it then stops.
    for (const bool finishes : { true, false })
    {
        SCOPED_TRACE(finishes ? "finishes" : "stops");
        const auto take = recorded("Corvel master long.wav", 60.0);
        const auto target = folder.getChildFile("long.mp3");
        target.deleteFile();
        {
            MasterTakeFlow quitting{ rig };
            quitting.mp3FinishMs = finishes ? 60000 : 0;
            quitting.takeFinished(take);
            quitting.saveMasterTake(take, target, true);
        }
        // The MP3 is whole and the WAV gone, or the WAV is kept for the next start; no
        // half-written MP3 is left beside the target.
        EXPECT_EQ(target.existsAsFile(), finishes);
        EXPECT_EQ(take.file.existsAsFile(), ! finishes);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, ".*"), 0) << "no hidden partial MP3";
        MasterTakeFlow next{ rig };
        next.offerLeftTakes();
        ASSERT_EQ(next.pending().size(), finishes ? 0u : 1u);
        if (! finishes)
        {
            EXPECT_EQ(next.pending()[0].file, take.file);
        }
    }
}

TEST_F(TakeFlow, ATakeThatArrivesEndsTheRecordingStatus)
{
    RecordingRig recordingRig;
    ASSERT_NE(recordingRig.devices.getCurrentAudioDevice(), nullptr);
    MasterTakeFlow recordingFlow{ recordingRig };
    recordingFlow.showStatus = [this](const juce::String& text, Tone tone) { shown.push_back({ text, tone }); };

    recordingFlow.startMasterRecording();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, "recording the master");
    recordingFlow.startMasterRecording(); // stops
    recordingFlow.takeFinished(recorded("Corvel master 1.wav"));
    EXPECT_TRUE(recordingFlow.dialogOpen());
    EXPECT_EQ(shown.back().first, ""); // the save dialog is open; nothing records any more
}

// Without a device the record button still answers: the click says why nothing records, in
// amber and in the log, and the tip says no device is open. Both follow the device.
TEST_F(TakeFlow, WithoutADeviceTheRecordButtonSaysWhy)
{
    RecordingRig recordingRig;
    MasterTakeFlow recordingFlow{ recordingRig };
    recordingFlow.showStatus = [this](const juce::String& text, Tone tone) { shown.push_back({ text, tone }); };
    corvel::ui::MasterFxBar bar(recordingRig.engine.master);
    wireRecordControls(bar, recordingFlow, recordingRig, {});
    ASSERT_TRUE(bar.hasRecordControls());
    auto& button = bar.recordButton();
    const juce::String refusal = "could not start recording: no audio device running, or no room for the file";

    enum class Device
    {
        closed,
        running,
        stopped // still the current device, as a JACK device stays when its server goes away
    };
    for (const auto device : { Device::closed, Device::running, Device::stopped, Device::closed })
    {
        if (device == Device::closed)
            recordingRig.devices.closeAudioDevice();
        else if (recordingRig.devices.getCurrentAudioDevice() == nullptr)
            recordingRig.devices.restartLastAudioDevice();
        if (device == Device::stopped)
            recordingRig.devices.getCurrentAudioDevice()->stop();
        ASSERT_EQ(recordingRig.devices.getCurrentAudioDevice() != nullptr, device != Device::closed);
        const bool deviceOpen = device == Device::running;
        shown.clear();
        button.onClick();
        ASSERT_EQ(shown.size(), 1u) << deviceOpen;
        if (deviceOpen)
        {
            EXPECT_EQ(shown[0].first, "recording the master");
            EXPECT_TRUE(recordingRig.isRecording());
            EXPECT_EQ(button.getTooltip(), "Record the master; click again to stop");
            button.onClick(); // stops
            EXPECT_FALSE(recordingRig.isRecording());
            continue;
        }
        EXPECT_EQ(shown[0].first, refusal);
        EXPECT_EQ(shown[0].second, Tone::warning);
        EXPECT_FALSE(recordingRig.isRecording());
        EXPECT_FALSE(bar.isRecording());
        EXPECT_EQ(button.getTooltip(), "No audio device is open: the master cannot be recorded");
    }
    juce::StringArray lines;
    lines.addLines(corvel::diagnostics::readAll());
    int refused = 0;
    for (const auto& line : lines)
        refused += line.endsWith("bounce: start refused") ? 1 : 0;
    EXPECT_EQ(refused, 3) << "each refusal is logged";
}

using WindowTakes = corvel::test::StandInWindow;

TEST_F(WindowTakes, ATakeIsNamedAfterTheSavedProject)
{
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam{ desktop };
    std::vector<juce::File> proposed;
    corvel::ui::dialogs::setSaveHandler([&proposed](const juce::String&, const juce::File& start, const juce::String&,
                                                    corvel::ui::dialogs::FileCallback) { proposed.push_back(start); });
    bool saved = false;
    window.projects().saveProject(appData.home().getChildFile("Friday Jam.corvel"), [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);

    corvel::Rig::MasterTake take;
    take.file = samples().getChildFile("Corvel master 1.wav");
    take.seconds = 0.1;
    ASSERT_TRUE(corvel::test::writeSineWav(take.file, 48000, 2, 4800));
    window.masterTakes().takeFinished(take);
    corvel::ui::dialogs::setSaveHandler({});
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_TRUE(proposed[0].getFileName().startsWith("Friday Jam 20")) << proposed[0].getFullPathName();
}
} // namespace
