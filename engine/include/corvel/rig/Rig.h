#pragma once
// The audio side of Corvel as the user interface sees it: one object that owns the transport,
// the engine with its players and master chain, the routing tables, the MIDI map and router,
// the click, the input recorders and the stretch feeder, renders an audio block when asked and
// answers the questions the window asks of the audio device.

#include "corvel/audio/AudioTakeRecorder.h"
#include "corvel/audio/Click.h"
#include "corvel/audio/Engine.h"
#include "corvel/audio/InputRecorder.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/Transport.h"
#include "corvel/midi/InputMatrix.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"
#include "corvel/midi/MidiPorts.h"
#include "corvel/midi/MidiRouter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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

    using BlockCallback = std::function<void(std::int64_t blockStart, std::int32_t numSamples, double sampleRate)>;

    /** The router plays the machine's own MIDI ports. */
    Rig();
    /** The router plays these ports (tests hand in fakes). */
    explicit Rig(std::unique_ptr<ui::MidiPorts> midiPorts);
    /** Joins the stretch feeder before anything else goes. */
    virtual ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Transport transport;
    Engine engine;
    ui::InputMatrix inputMatrix;
    ui::MidiMatrix midiMatrix;
    ui::MidiMap midiMap;
    Click click;
    AudioTakeRecorder audioTake;
    InputRecorder inputRecorder;
    ui::MidiRouter midiRouter;
    /** Installed and cleared by the main window; called on the message thread. */
    std::function<void(MasterTake)> onMasterTake;
    double sampleRate = 48000.0;
    std::int32_t blockSize = 512;
    std::int32_t outputLatency = 0;
    std::int32_t inputLatency = 0;
    StretchFeeder feeder;
    std::atomic<std::uint64_t> blocksRendered{ 0 };
    float recordPeak = 0.0f;
    std::int32_t numInputs = 0;
    ui::InputMatrix::LiveInputs liveInputs{};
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
    /** The WAV a running take goes into; empty while none runs. */
    virtual juce::File recordingFile() const { return {}; }

    /** Message thread: the function the audio thread calls after every block (empty: none).
        The device may already be calling back, so the old function is only replaced once no
        block is inside it; the wait is at most the rest of one call. */
    void setOnBlock(BlockCallback callback);

    /** Device start, while no block renders: every rate, block-size and latency dependent part
        (transport, engine, click, recorders, scratch buffers) follows the device, and the
        stretch feeder starts on the first call. */
    void prepareForDevice(double rate, int bufferSize, int inputLatencyFrames, int outputLatencyFrames);

    /** The largest block renderBlock handles in full for a device buffer of this size. */
    static int scratchFramesFor(int bufferSize) { return bufferSize * 4 > 2048 ? bufferSize * 4 : 2048; }

    /** Audio thread: renders one block into left and right (overwritten). takeLeft and
        takeRight, when both are given, receive the master mix without the click for a take. */
    void renderBlock(const float* const* inputs, int numInputs, float* left, float* right, int numSamples,
                     float* takeLeft, float* takeRight);

private:
    BlockCallback onBlock;
    // Together these keep setOnBlock from replacing the function while the audio thread runs it.
    std::atomic<bool> blockCallbackOn{ false };
    std::atomic<bool> inBlockCallback{ false };
    PlayerInputs engineInputs{};
};
} // namespace corvel
