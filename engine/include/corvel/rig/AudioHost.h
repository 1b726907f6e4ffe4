#pragma once

#include "corvel/rig/LateBlockLog.h"
#include "corvel/rig/MasterTakeRecorder.h"
#include "corvel/rig/Rig.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>

namespace corvel
{
/** The rig on the computer's audio device: renders every block inside the device callback
    and keeps the text that tells the musician which device plays. */
class AudioHost : public Rig, public juce::AudioIODeviceCallback, private juce::Timer
{
public:
    static constexpr int kInputsWanted = 64, kOutputsWanted = 2, kPreferredBuffer = 256;
    /** The real-time priority the device's thread takes when the device gave it none: just
        above the render workers, which must never outrank the thread that waits for them. */
    static constexpr int kAudioThreadPriority = RenderPool::kWorkerPriority + 1;

    AudioHost();
    ~AudioHost() override;

    /** Opens the default device of the default type: 64 inputs (none when CORVEL_NO_INPUT
        exists), two outputs, a 256-sample buffer when the device offers one. Returns the device
        manager's error text, empty when it opened; the host keeps a copy for statusText. */
    juce::String openAudioDevice();

    juce::AudioDeviceManager* deviceManager() override { return &devices; }
    /** Message thread. Built from the device when it may have changed, and at least once a second. */
    juce::String statusText() const override;
    int activeInputChannels() const override;

    bool canRecordMaster() const override { return true; }
    /** False when no device plays or the recorder refuses (a take still running, no file). */
    bool startMasterTake() override;
    void stopMasterTake() override { masterTake.stop(); }
    bool isRecording() const override { return masterTake.isRecording(); }
    double takeSeconds() const override { return masterTake.takeSeconds(); }
    juce::File recordingFile() const override { return masterTake.recordingFile(); }
    /** Ends a running take because the device changed or failed; safe on any thread. */
    void endTake(const juce::String& reason) { masterTake.endTake(reason); }

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String& message) override;

    /** Message thread (once a second while a device is open): takes the device's count of the
        blocks the audio server reported late, logs "audio: N late blocks" at most every 10 s,
        and returns the late blocks seen since the host started. Logs, once per device start,
        the scheduling the device's thread renders with. */
    int64_t pollLateBlocks();

    /** The real-time priority the device's thread rendered its last block with (0: ordinary
        scheduling, the system refused real-time), -1 before the first block. */
    int audioThreadPriority() const { return renderPriority.load(std::memory_order_relaxed); }

    /** "audio: 48000 Hz · block 256 fr (5.3 ms) · output latency 512 fr (10.7 ms) · <device>". */
    static juce::String audioLogLine(double rate, int block, int latency, const juce::String& deviceName);

private:
    juce::AudioDeviceManager devices;
    mutable std::mutex errorLock;
    juce::String openError;
    bool callbackAdded = false;
    MasterTakeRecorder masterTake{ *this };
    std::vector<float> captureLeft, captureRight; // the block's copy for the take, sized at device start
    LateBlockLog lateBlocks;
    std::atomic<bool> checkScheduling{ true }; // the first block after a device start looks at its thread
    std::atomic<int> renderPriority{ -1 };
    int loggedPriority = -1;

    // statusText as last built, and whether the device may have changed since (any thread).
    static constexpr juce::uint32 kStatusRefreshMs = 1000;
    mutable juce::String shownStatus;
    mutable juce::uint32 statusBuiltAt = 0;
    mutable std::atomic<bool> statusStale{ true };

    void timerCallback() override { pollLateBlocks(); }
    juce::String deviceStatus() const;
    void setOpenError(const juce::String& text);
    juce::String lastOpenError() const;
};

/** A sample rate in its shortest decimal form: 48000 prints as "48000", 22050.5 as "22050.5". */
juce::String rateText(double rate);
} // namespace corvel
