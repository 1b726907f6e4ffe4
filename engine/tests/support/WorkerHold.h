#pragma once
// Keeps one player's render worker busy on demand, for the tests and the benchmark that check
// how the render behaves while a worker is still inside a player.

#include "corvel/audio/RenderPool.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace corvel::test
{
/** The engine's player hook: once armed, the worker that picks up `player` stays inside it
    until released. The rendering thread's first player of that block waits for the hold to
    begin, so the player is left to the worker (unless the rendering thread took it itself: then
    the caller arms it again). Build it on the thread that renders, and keep it alive as long as
    the engine whose workers call it. */
struct WorkerHold
{
    explicit WorkerHold(int heldPlayer) : player(heldPlayer) {}

    const int player;
    const std::thread::id renderThread = std::this_thread::get_id();
    std::atomic<bool> armed{ false }, held{ false }, release{ false };
    std::atomic<int64_t> heldAt{ 0 }; // when the worker's hold began

    static void hook(void* context, int player)
    {
        auto& h = *static_cast<WorkerHold*>(context);
        if (! h.armed.load())
            return;
        if (std::this_thread::get_id() == h.renderThread)
        {
            if (player == h.player)
                h.armed = false;
            while (h.armed.load() && ! h.held.load())
                std::this_thread::yield();
            return;
        }
        if (player != h.player)
            return;
        h.heldAt = RenderPool::now();
        h.held = true;
        h.armed = false;
        while (! h.release.load())
            std::this_thread::yield();
    }
};
} // namespace corvel::test
