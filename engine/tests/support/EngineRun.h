#pragma once
// Drives an engine offline the way the rig's audio callback does: the transport takes its
// pending tempo, the engine renders the block, the tempo a launch set is handed on, and the
// transport moves on. Everything rendered is kept for the test to look at.

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/Transport.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace corvel::test
{
/** Sets the render worker count the engine built next reads; tests otherwise run with none. */
struct RenderWorkersForNextEngine
{
    explicit RenderWorkersForNextEngine(int workers)
    {
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
    }
};

struct EngineRun
{
    Transport transport;
    RenderWorkersForNextEngine workers; // before the engine, which reads it when built
    Engine engine;
    int block;
    std::vector<float> left, right; // everything rendered so far
    std::vector<float> blockL, blockR;

    explicit EngineRun(int blockFrames = 512, double rate = 48000.0, double bpm = 120.0, int renderWorkers = 0)
        : workers(renderWorkers), block(blockFrames)
    {
        setenv(RenderPool::kWorkersVariable, "0", 1);
        transport.prepare(rate);
        transport.setTempo(bpm);
        transport.applyPendingTempo();
        engine.prepare(rate, blockFrames);
        blockL.assign((size_t) blockFrames, 0.0f);
        blockR.assign((size_t) blockFrames, 0.0f);
    }

    /** One block; returns its first sample. */
    int64_t step(const PlayerInputs* inputs = nullptr)
    {
        transport.applyPendingTempo();
        const int64_t start = transport.position.load();
        engine.render(transport, blockL.data(), blockR.data(), block, nullptr, nullptr, inputs, nullptr, nullptr);
        const double tempo = engine.pendingTempo.exchange(0.0);
        if (tempo > 0.0)
            transport.setTempo(tempo);
        transport.advance(block);
        left.insert(left.end(), blockL.begin(), blockL.end());
        right.insert(right.end(), blockR.begin(), blockR.end());
        return start;
    }

    /** Blocks until the transport reaches `frame` (a stopped transport renders `frame` / block
        blocks); `each` runs after every block with the block's first sample. */
    void runTo(int64_t frame, const std::function<void(int64_t)>& each = {})
    {
        int64_t rendered = 0;
        while ((transport.isPlaying() ? transport.position.load() : rendered) + block <= frame)
        {
            const int64_t start = step();
            rendered += block;
            if (each)
                each(start);
        }
    }

    /** The first rendered frame at or after `from` whose level exceeds `threshold`, or -1. */
    int64_t firstAbove(float threshold, int64_t from = 0) const
    {
        for (size_t i = (size_t) from; i < left.size(); ++i)
            if (std::abs(left[i]) > threshold || std::abs(right[i]) > threshold)
                return (int64_t) i;
        return -1;
    }
};
} // namespace corvel::test
