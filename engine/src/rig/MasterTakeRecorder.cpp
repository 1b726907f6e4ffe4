#include "corvel/rig/MasterTakeRecorder.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/platform/Platform.h"
#include "corvel/rig/AudioHost.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
const juce::String kDot = " " + juce::String::fromUTF8("·") + " ";
const juce::String kWriteFailed = "writing the recording failed";
} // namespace

class MasterTakeRecorder::Writer : public juce::Thread
{
public:
    explicit Writer(MasterTakeRecorder& recorder) : juce::Thread("Corvel master record"), owner(recorder) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            wait(kWriterIntervalMs);
            owner.service();
        }
    }

private:
    MasterTakeRecorder& owner;
};

MasterTakeRecorder::MasterTakeRecorder(Rig& r) : MasterTakeRecorder(r, Options{}) {}

MasterTakeRecorder::MasterTakeRecorder(Rig& r, Options o) : rig(r), options(std::move(o))
{
    ring.assign((size_t) (2 * kRingFrames), 0.0f);
    scratchLeft.assign((size_t) kDrainFrames, 0.0f);
    scratchRight.assign((size_t) kDrainFrames, 0.0f);
    aliveToken = std::make_shared<int>(0);
    if (options.runWriterThread)
    {
        writer = std::make_unique<Writer>(*this);
        writer->startThread();
    }
}

MasterTakeRecorder::~MasterTakeRecorder() { shutdown(); }

void MasterTakeRecorder::shutdown()
{
    if (writer != nullptr)
    {
        writer->signalThreadShouldExit();
        writer->notify();
        writer->stopThread(4000);
        writer.reset();
    }
    std::lock_guard<std::mutex> hold(takeLock);
    const auto state = takeState.load();
    if (state == kRecording || state == kEnding)
        takeState.store(kEnded);
    // The last take is finished but never delivered: the window that would save it is gone.
    aliveToken.reset();
    serviceLocked();
}

juce::uint32 MasterTakeRecorder::now() const
{
    return options.clock ? options.clock() : juce::Time::getMillisecondCounter();
}

double MasterTakeRecorder::takeSeconds() const
{
    const double rate = takeRate.load();
    if (rate <= 0.0)
        return 0.0;
    return (double) (capturedFrames.load() + droppedFrames.load()) / rate;
}

juce::File MasterTakeRecorder::recordingFile() const
{
    std::lock_guard<std::mutex> hold(takeLock);
    return takeState.load() == kIdle ? juce::File() : takeFile;
}

juce::File MasterTakeRecorder::freeTakeFile(const juce::File& folder, juce::Time when)
{
    return folder.getNonexistentChildFile("Corvel master " + when.formatted("%Y-%m-%d %H-%M-%S"), ".wav", false);
}

std::unique_ptr<juce::OutputStream> MasterTakeRecorder::openTakeStream(const juce::File& file) const
{
    if (options.openStream)
        return options.openStream(file);
    auto stream = std::make_unique<juce::FileOutputStream>(file, kStreamBufferBytes);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

bool MasterTakeRecorder::start(double rate)
{
    std::lock_guard<std::mutex> hold(takeLock);

    // A take that is ending gets finished (and delivered) first; one still recording refuses.
    for (int pass = 0; pass < 50 && takeState.load() != kIdle; ++pass)
    {
        if (takeState.load() == kEnded)
            serviceLocked();
        else
            juce::Thread::sleep(2);
    }
    if (takeState.load() != kIdle || ring.empty() || aliveToken == nullptr)
        return false;

    const auto folder = options.folder.getFullPathName().isNotEmpty() ? options.folder : platform::tempFolder();
    const auto file = freeTakeFile(folder, juce::Time::getCurrentTime());
    auto stream = openTakeStream(file);
    if (stream == nullptr)
    {
        file.deleteFile();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> made(
        wav.createWriterFor(stream.get(), rate, juce::AudioChannelSet::canonicalChannelSet(2), 24, {}, 0));
    if (made == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return false;
    }
    takeStream = stream.release(); // the writer owns it now
    takeWriter = std::move(made);
    takeFile = file;
    takeReason.clear();
    fadeFrames = std::max(1, (int) std::lround(rate * 0.005));
    drainedFrames = writtenFrames = lostFrames = framesInHeader = 0;
    writeFailed = false;
    headerTime = now();
    takeRate.store(rate);

    // The audio thread leaves the ring alone while idle, so the counters can be reset here;
    // whatever an earlier take left in the ring is dropped.
    readCount.store(writeCount.load(std::memory_order_acquire), std::memory_order_release);
    capturedFrames.store(0);
    droppedFrames.store(0);
    takeState.store(kRecording, std::memory_order_release);

    diagnostics::log("master record: started" + kDot + rateText(rate) + " Hz" + kDot + file.getFullPathName());
    return true;
}

void MasterTakeRecorder::stop()
{
    std::lock_guard<std::mutex> hold(takeLock);
    stopTime = now();
    blocksAtStop = rig.blocksRendered.load();
    auto expected = (std::int32_t) kRecording;
    takeState.compare_exchange_strong(expected, kEnding);
}

void MasterTakeRecorder::endTake(const juce::String& reason)
{
    std::lock_guard<std::mutex> hold(takeLock);
    const auto state = takeState.load();
    if (state != kRecording && state != kEnding)
        return;
    // A take the musician already stopped keeps its empty reason.
    if (state == kRecording)
        takeReason = reason;
    takeState.store(kEnded);
}

void MasterTakeRecorder::captureBlock(const float* left, const float* right, int frames) noexcept
{
    const auto state = takeState.load(std::memory_order_acquire);
    if (state == kEnding)
    {
        // The block after the stop ends the take and is not part of it.
        auto expected = (std::int32_t) kEnding;
        takeState.compare_exchange_strong(expected, kEnded);
        return;
    }
    if (state != kRecording || frames <= 0)
        return;

    const auto written = writeCount.load(std::memory_order_relaxed);
    const auto read = readCount.load(std::memory_order_acquire);
    const auto room = kRingFrames - (written - read);
    if (left == nullptr || right == nullptr || room < (std::uint64_t) frames)
    {
        // A block goes in whole or not at all, so the file never holds half a block.
        droppedFrames.fetch_add((std::uint64_t) frames);
        return;
    }
    for (int i = 0; i < frames; ++i)
    {
        const auto slot = (size_t) (((written + (std::uint64_t) i) & mask) * 2);
        ring[slot] = left[i];
        ring[slot + 1] = right[i];
    }
    writeCount.store(written + (std::uint64_t) frames, std::memory_order_release);
    capturedFrames.fetch_add((std::uint64_t) frames);
}

std::uint64_t MasterTakeRecorder::drainLocked(float* left, float* right, std::uint64_t maxFrames, bool& done)
{
    const auto written = writeCount.load(std::memory_order_acquire);
    const auto read = readCount.load(std::memory_order_relaxed);
    const auto available = written - read;
    const bool ended = takeState.load(std::memory_order_acquire) == kEnded;
    const auto fade = (std::uint64_t) fadeFrames;

    // Until the end is known the newest fade's worth stays in the ring, to be faded out later.
    const auto allowed = ended ? available : (available > fade ? available - fade : 0);
    const auto count = std::min(maxFrames, allowed);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto slot = (size_t) (((read + i) & mask) * 2);
        const auto position = drainedFrames + i;
        const auto remaining = available - i;
        float gain = position < fade ? (float) position / (float) fade : 1.0f;
        if (ended && remaining <= fade)
            gain *= (float) (remaining - 1) / (float) fade;
        left[i] = ring[slot] * gain;
        right[i] = ring[slot + 1] * gain;
    }
    readCount.store(read + count, std::memory_order_release);
    drainedFrames += count;
    done = ended && count == available;
    return count;
}

void MasterTakeRecorder::service()
{
    std::lock_guard<std::mutex> hold(takeLock);
    serviceLocked();
}

void MasterTakeRecorder::serviceLocked()
{
    if (takeWriter == nullptr)
        return;

    // A device that stopped calling back after the stop would never end the take itself.
    if (takeState.load() == kEnding && now() - stopTime > kStalledDeviceMs && rig.blocksRendered.load() == blocksAtStop)
    {
        auto expected = (std::int32_t) kEnding;
        takeState.compare_exchange_strong(expected, kEnded);
    }

    for (;;)
    {
        bool done = false;
        const auto count = drainLocked(scratchLeft.data(), scratchRight.data(), kDrainFrames, done);
        if (count > 0 && ! writeFailed)
        {
            const float* channels[2] = { scratchLeft.data(), scratchRight.data() };
            if (takeWriter->writeFromFloatArrays(channels, 2, (int) count))
                writtenFrames += count;
            else
                failWriteLocked();
        }
        if (writeFailed)
            lostFrames += count;
        if (done)
        {
            finishLocked();
            return;
        }
        // After a failed write the take has ended, so the next pass drains it to the end.
        if (count < (std::uint64_t) kDrainFrames && ! writeFailed)
        {
            refreshHeaderLocked();
            if (! writeFailed)
                return;
        }
    }
}

void MasterTakeRecorder::refreshHeaderLocked()
{
    // A process killed in the middle of a take leaves the file as its header last said, so the
    // header follows the take closely instead of claiming no audio until the end.
    const auto time = now();
    if (writtenFrames == framesInHeader || time - headerTime < kHeaderIntervalMs)
        return;
    headerTime = time;
    framesInHeader = writtenFrames;
    // The WAV writer's flush rewrites the header and hands everything buffered to the system.
    const bool rewritten = takeWriter->flush();
    auto* file = dynamic_cast<juce::FileOutputStream*>(takeStream);
    if (! rewritten || (file != nullptr && file->getStatus().failed()))
        failWriteLocked();
}

void MasterTakeRecorder::failWriteLocked()
{
    // A full or failing disk ends the take at once; what reached the file is kept.
    writeFailed = true;
    juce::String detail;
    if (auto* file = dynamic_cast<juce::FileOutputStream*>(takeStream))
        detail = file->getStatus().getErrorMessage();
    takeReason = detail.isNotEmpty() ? kWriteFailed + ": " + detail : kWriteFailed;
    const auto state = takeState.load();
    if (state == kRecording || state == kEnding)
        takeState.store(kEnded);
}

void MasterTakeRecorder::finishLocked()
{
    // The header's final write can fail too; ask before the writer goes.
    if (! writeFailed)
    {
        const bool flushed = takeWriter->flush();
        takeStream->flush();
        auto* file = dynamic_cast<juce::FileOutputStream*>(takeStream);
        if (! flushed || (file != nullptr && file->getStatus().failed()))
            failWriteLocked();
    }

    const double rate = takeRate.load();
    Rig::MasterTake take;
    take.seconds = rate > 0.0 ? (double) writtenFrames / rate : 0.0;
    take.droppedMs = rate > 0.0 ? (double) (droppedFrames.load() + lostFrames) * 1000.0 / rate : 0.0;
    take.reason = takeReason;

    takeWriter.reset(); // completes the header and closes the file
    takeStream = nullptr;
    if (writtenFrames > 0)
        take.file = takeFile;
    else
        takeFile.deleteFile();

    diagnostics::log(
        "master record: " + juce::String(take.seconds, 2) + " s" + kDot + "dropped " + juce::String(take.droppedMs, 1)
        + " ms" + (take.reason.isNotEmpty() ? kDot + take.reason : juce::String()) + kDot + takeFile.getFullPathName());

    takeFile = juce::File();
    takeReason.clear();
    takeState.store(kIdle);
    deliver(take);
}

void MasterTakeRecorder::deliver(const Rig::MasterTake& take)
{
    std::weak_ptr<int> alive = aliveToken;
    Rig* target = &rig;
    juce::MessageManager::callAsync([target, alive, take] {
        if (alive.expired() || ! target->onMasterTake)
            return;
        target->onMasterTake(take);
    });
}
} // namespace corvel
