#pragma once
// Events for a player's voices and the queue that carries them. Any thread may queue an event
// (the MIDI input thread, the message thread, the audio thread itself); only the audio thread
// takes them out.

#include <atomic>
#include <cstdint>

namespace corvel
{
struct PlayerEvent
{
    static constexpr uint8_t kLoopStart = 0;
    static constexpr uint8_t kStop = 1;
    static constexpr uint8_t kCut = 2; // an audio take is about to record into the player
    static constexpr uint8_t kNoteOn = 3;
    static constexpr uint8_t kNoteOff = 4;

    uint8_t type = kLoopStart;
    int32_t offset = 0;      // frame in the current block; 0 for live notes
    float a = 0.0f;          // note on: the player's start marker
    float b = 0.0f;          // note on and off: the semitone, or the slice number in slice mode
    float c = 1.0f;          // note on: velocity 0..1
    double beat = 0.0;       // loop start: the anchor beat
    uint8_t compensated = 0; // the offset already includes the stretcher's latency
    uint8_t live = 0;        // played live from MIDI or the computer keyboard
};

/** A bounded queue of 64 cells for many producers and one consumer. Each cell carries a sequence
    number that says whose turn it is, so producers claim cells with one compare-and-swap and
    never wait for each other's copy. A full queue drops the event. */
class PlayerEventQueue
{
public:
    static constexpr uint64_t kCells = 64;

    PlayerEventQueue()
    {
        for (uint64_t i = 0; i < kCells; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    PlayerEventQueue(const PlayerEventQueue&) = delete;
    PlayerEventQueue& operator=(const PlayerEventQueue&) = delete;

    /** Any thread. False when the queue is full and the event was dropped. */
    bool push(const PlayerEvent& event)
    {
        uint64_t pos = enqueuePos.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[pos % kCells];
            const uint64_t seq = cell.sequence.load(std::memory_order_acquire);
            const int64_t lag = int64_t(seq - pos);
            if (lag == 0)
            {
                if (enqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.event = event;
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                pos = enqueuePos.load(std::memory_order_relaxed);
            }
        }
    }

    /** The audio thread only. False when nothing is ready; events come out in queued order. */
    bool pop(PlayerEvent& out)
    {
        Cell& cell = cells[dequeuePos % kCells];
        const uint64_t seq = cell.sequence.load(std::memory_order_acquire);
        if (int64_t(seq - (dequeuePos + 1)) < 0)
            return false;
        out = cell.event;
        cell.sequence.store(dequeuePos + kCells, std::memory_order_release);
        ++dequeuePos;
        return true;
    }

    /** The audio thread only (the consumer): nothing is ready to pop. */
    bool empty() const
    {
        const Cell& cell = cells[dequeuePos % kCells];
        return int64_t(cell.sequence.load(std::memory_order_acquire) - (dequeuePos + 1)) < 0;
    }

private:
    struct Cell
    {
        std::atomic<uint64_t> sequence{ 0 };
        PlayerEvent event;
    };

    alignas(64) std::atomic<uint64_t> enqueuePos{ 0 };
    alignas(64) uint64_t dequeuePos = 0;
    alignas(64) Cell cells[kCells];
};
} // namespace corvel
