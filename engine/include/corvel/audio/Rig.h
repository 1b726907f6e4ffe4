#pragma once
// The audio side of Corvel as the user interface sees it: one object that renders an audio
// block when asked and answers the questions the window asks of the audio device.

#include "corvel/audio/Click.h"
#include "corvel/audio/Transport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace juce
{
class AudioDeviceManager;
}

namespace corvel
{
class Rig
{
public:
    /** A finished master take, handed over by value. */
    struct MasterTake
    {
        juce::File file; // the closed WAV in the temporary folder; empty when nothing was written
        double seconds = 0.0;
        double droppedMs = 0.0;
        juce::String reason; // why the take ended without the musician's stop, else empty
    };

    Rig() = default;
    virtual ~Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Transport transport;
    Click click;
    /** Installed by the main window; called on the audio thread after every block. */
    std::function<void(std::int64_t blockStart, std::int32_t numSamples, double sampleRate)> onBlock;
    /** Installed and cleared by the main window; called on the message thread. */
    std::function<void(MasterTake)> onMasterTake;
    double sampleRate = 48000.0;
    std::int32_t blockSize = 512;
    std::int32_t outputLatency = 0;
    std::int32_t inputLatency = 0;
    std::atomic<std::uint64_t> blocksRendered{ 0 };
    float recordPeak = 0.0f;
    std::int32_t numInputs = 0;
    std::vector<float> clickLeft, clickRight;

    virtual juce::AudioDeviceManager* deviceManager() { return nullptr; }
    virtual bool hostDrivesTransport() const { return false; }
    virtual bool isPlugin() const { return false; }
    virtual juce::String statusText() const = 0;
    virtual int activeInputChannels() const { return 0; }
    virtual bool canRecordMaster() const { return false; }
    virtual bool startMasterTake() { return false; }
    virtual void stopMasterTake() {}
    virtual bool isRecording() const { return false; }
    virtual double takeSeconds() const { return 0.0; }

    /** Audio thread: renders one block into left and right, which the caller has cleared.
        takeLeft and takeRight, when both are given, receive the copy for a master take. */
    void renderBlock(const float* const* inputs, int numInputs, float* left, float* right, int numSamples,
                     float* takeLeft, float* takeRight);
};
} // namespace corvel
