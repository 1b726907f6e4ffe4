#pragma once
// Recording the master output. The audio thread only copies each block into a preallocated
// ring; a writer thread drains the ring every 20 ms into a 24-bit stereo WAV in the temporary
// folder, so the audio thread never waits on the disk. A finished take reaches the rig's
// onMasterTake on the message thread, by value.

#include "corvel/rig/Rig.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace corvel
{
class MasterTakeRecorder
{
public:
    enum TakeState : std::int32_t
    {
        kIdle = 0,      // the ring is not written
        kRecording = 1, // every block is captured
        kEnding = 2,    // the musician stopped; the next block ends the take
        kEnded = 3      // no more frames come; the writer drains the rest and closes the file
    };

    static constexpr std::uint64_t kRingFrames = std::uint64_t(1) << 18; // about 5.5 s at 48 kHz
    static constexpr int kDrainFrames = 8192;
    static constexpr int kWriterIntervalMs = 20;
    static constexpr juce::uint32 kStalledDeviceMs = 2000;
    static constexpr int kStreamBufferBytes = 16384;
    /** How often the WAV header is brought up to date while a take records. */
    static constexpr juce::uint32 kHeaderIntervalMs = 500;

    struct Options
    {
        /** False leaves the draining to explicit service() calls (tests pace the writer). */
        bool runWriterThread = true;
        /** Where takes are recorded; empty means the system's temporary folder. */
        juce::File folder;
        /** Milliseconds for the stalled-device rule; empty means juce::Time::getMillisecondCounter. */
        std::function<juce::uint32()> clock;
        /** Opens the stream a take's WAV goes into; empty means a buffered juce::FileOutputStream.
            Tests hand in streams that fail. */
        std::function<std::unique_ptr<juce::OutputStream>(const juce::File&)> openStream;
    };

    /** The rig's blocksRendered tells a stopped device apart, its onMasterTake gets the takes. */
    explicit MasterTakeRecorder(Rig& rig);
    MasterTakeRecorder(Rig& rig, Options options);
    ~MasterTakeRecorder();
    MasterTakeRecorder(const MasterTakeRecorder&) = delete;
    MasterTakeRecorder& operator=(const MasterTakeRecorder&) = delete;

    /** Message thread: starts a take at `rate` into a new WAV. False when a take is still running
        after about 100 ms or no file or writer could be made. The caller checks the device. */
    bool start(double rate);
    /** Message thread: asks the running take to end at the next block. */
    void stop();
    /** Any thread: ends a running take for a reason other than the musician's stop. */
    void endTake(const juce::String& reason);
    /** Stops the writer and closes a running take's file, which stays where it is and is never
        delivered. Runs before the device goes away; later calls do nothing. */
    void shutdown();

    bool isRecording() const { return takeState.load() == kRecording; }
    /** The running length with dropped frames included. */
    double takeSeconds() const;
    /** Message thread: the file of the take being recorded or ended, empty while idle. */
    juce::File recordingFile() const;
    TakeState state() const { return (TakeState) takeState.load(); }

    /** Audio thread: one block of the master. `frames` is 0 unless recording; null channels mean
        the block could not be captured, which counts as dropped. Never locks or allocates. */
    void captureBlock(const float* left, const float* right, int frames) noexcept;

    /** What the writer thread does on each wake: moves the ring into the file and finishes an
        ended take. */
    void service();

    /** "Corvel master <%Y-%m-%d %H-%M-%S>.wav" in `folder`, numbered when that name is taken. */
    static juce::File freeTakeFile(const juce::File& folder, juce::Time when);

private:
    class Writer;

    Rig& rig;
    Options options;

    std::atomic<std::int32_t> takeState{ kIdle };

    std::vector<float> ring; // interleaved left, right
    const std::uint64_t mask = kRingFrames - 1;
    std::atomic<std::uint64_t> writeCount{ 0 };
    alignas(64) std::atomic<std::uint64_t> readCount{ 0 };
    alignas(64) std::atomic<std::uint64_t> capturedFrames{ 0 };
    std::atomic<std::uint64_t> droppedFrames{ 0 };
    std::atomic<double> takeRate{ 0.0 };

    // Everything below is guarded by takeLock.
    mutable std::mutex takeLock;
    std::unique_ptr<juce::AudioFormatWriter> takeWriter;
    juce::OutputStream* takeStream = nullptr; // owned by takeWriter
    juce::File takeFile;
    juce::String takeReason;
    std::int32_t fadeFrames = 1;
    std::uint64_t drainedFrames = 0;
    std::uint64_t writtenFrames = 0;
    std::uint64_t lostFrames = 0; // drained after a failed write, so never in the file
    bool writeFailed = false;
    juce::uint32 headerTime = 0;
    std::uint64_t framesInHeader = 0;
    std::vector<float> scratchLeft, scratchRight;
    juce::uint32 stopTime = 0;
    std::uint64_t blocksAtStop = 0;
    std::shared_ptr<int> aliveToken;
    std::unique_ptr<Writer> writer;

    juce::uint32 now() const;
    std::unique_ptr<juce::OutputStream> openTakeStream(const juce::File& file) const;
    std::uint64_t drainLocked(float* left, float* right, std::uint64_t maxFrames, bool& done);
    void serviceLocked();
    void refreshHeaderLocked();
    void failWriteLocked();
    void finishLocked();
    void deliver(const Rig::MasterTake& take);
};
} // namespace corvel
