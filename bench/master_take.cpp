// Cost of recording the master: the audio thread's share per 256-frame block at 48 kHz (one
// room check, a copy and two atomic additions) while the writer thread drains into a WAV in the
// temporary folder, and how much faster than real time the writer keeps up.
//
//   build/bench/bench_master_take

#include "BenchTiming.h"

#include "corvel/rig/MasterTakeRecorder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksPerSecond = (int) kRate / kBlock;

class BenchRig : public corvel::Rig
{
public:
    juce::String statusText() const override { return "bench"; }
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchRig rig;
    const auto folder = juce::File::createTempFile("corvel-bench-take");
    folder.createDirectory();

    std::vector<float> left((size_t) kBlock), right((size_t) kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        left[(size_t) i] = 0.5f * (float) std::sin(0.05 * i);
        right[(size_t) i] = -left[(size_t) i];
    }

    // Audio thread with the real writer: 60 s of master at 8x real time.
    {
        corvel::MasterTakeRecorder::Options options;
        options.folder = folder;
        corvel::MasterTakeRecorder recorder(rig, options);
        recorder.start(kRate);
        double totalUs = 0, worstUs = 0;
        const int blocks = 60 * kBlocksPerSecond;
        const auto blockTime = std::chrono::microseconds((int) (1e6 * kBlock / kRate / 8));
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = std::chrono::steady_clock::now();
            recorder.captureBlock(left.data(), right.data(), kBlock);
            const double us
                = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
            ++rig.blocksRendered;
            std::this_thread::sleep_until(start + blockTime);
        }
        double droppedMs = -1.0;
        rig.onMasterTake = [&](corvel::Rig::MasterTake take) { droppedMs = take.droppedMs; };
        recorder.stop();
        recorder.captureBlock(nullptr, nullptr, 0);
        for (int i = 0; i < 100 && droppedMs < 0.0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        std::printf("capture, 60 s at 8x real time: mean %.3f us, worst %.3f us per %d-frame block; %.1f ms dropped\n",
                    totalUs / blocks, worstUs, kBlock, droppedMs);
        rig.onMasterTake = nullptr;
    }

    // The writer alone: the ring filled with 5 s, then drained into the file in one pass.
    {
        corvel::MasterTakeRecorder::Options options;
        options.folder = folder;
        options.runWriterThread = false;
        corvel::MasterTakeRecorder recorder(rig, options);
        recorder.start(kRate);
        const int blocks = 5 * kBlocksPerSecond;
        for (int b = 0; b < blocks; ++b)
            recorder.captureBlock(left.data(), right.data(), kBlock);
        recorder.stop();
        recorder.captureBlock(nullptr, nullptr, 0);
        const double ms = corvel::bench::millis([&] { recorder.service(); });
        std::printf("writer: 5 s of stereo into a 24-bit WAV in %.1f ms (%.0fx real time)\n", ms, 5000.0 / ms);
    }

    std::printf("peak memory %.1f MB\n", corvel::bench::peakMemoryMb());
    folder.deleteRecursively();
    return 0;
}
