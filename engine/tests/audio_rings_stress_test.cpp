// Run under ThreadSanitizer by tools/test.sh: one real producer and consumer per ring, many
// producers for the event queue, and the tempo map read while the audio thread rewrites it.
#include "corvel/audio/HandoffQueue.h"
#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using corvel::HandoffQueue;
using corvel::PlayerEvent;
using corvel::PlayerEventQueue;

namespace
{
constexpr int kItems = 100000;

struct Tracked
{
    explicit Tracked(int v, std::atomic<int>& counter) : value(v), alive(counter) { ++alive; }
    ~Tracked() { --alive; }
    int value;
    std::atomic<int>& alive;
};

/** The message thread's side sends numbered objects in and frees what comes back; the audio
    side takes each new one, checks the order, and returns the one it replaces (freeing it itself
    only when the return ring is full, as the engine does). */
template <std::size_t InSlots, std::size_t OutSlots>
void roundTrip()
{
    SCOPED_TRACE(::testing::Message() << InSlots << " in, " << OutSlots << " out");
    std::atomic<int> alive{ 0 };
    HandoffQueue<std::shared_ptr<const Tracked>, InSlots> in;
    HandoffQueue<std::shared_ptr<const Tracked>, OutSlots> out;
    std::atomic<bool> done{ false };
    std::atomic<int> releasedOnAudio{ 0 };
    int misordered = 0, received = 0;

    std::thread audio([&] {
        std::shared_ptr<const Tracked> current, next;
        int expected = 0;
        while (expected < kItems)
        {
            if (! in.pop(next))
                continue;
            misordered += next->value != expected;
            ++expected;
            ++received;
            std::swap(current, next);
            if (next != nullptr && ! out.push(std::move(next)))
            {
                ++releasedOnAudio;
                next.reset();
            }
        }
        current.reset();
        done = true;
    });

    std::shared_ptr<const Tracked> back;
    for (int i = 0; i < kItems;)
    {
        auto item = std::make_shared<const Tracked>(i, alive);
        while (! in.push(std::move(item)))
            while (out.pop(back))
                back.reset();
        ++i;
        while (out.pop(back))
            back.reset();
    }
    audio.join();
    while (out.pop(back))
        back.reset();

    EXPECT_TRUE(done);
    EXPECT_EQ(received, kItems) << "nothing lost";
    EXPECT_EQ(misordered, 0) << "first in, first out";
    EXPECT_EQ(alive.load(), 0) << "every object freed exactly once, none kept by a ring";
}
} // namespace

TEST(HandoffQueueStress, OneProducerOneConsumerInOrderWithoutLoss)
{
    roundTrip<4, 16>();
    roundTrip<4, 8>();
    roundTrip<16, 4>();
}

TEST(HandoffQueueStress, UniquePointersCrossAndComeBack)
{
    HandoffQueue<std::unique_ptr<int>, 4> in;
    HandoffQueue<std::unique_ptr<int>, 8> out;
    std::thread consumer([&] {
        std::unique_ptr<int> p;
        for (int got = 0; got < kItems;)
            if (in.pop(p))
            {
                EXPECT_EQ(*p, got);
                ++got;
                while (! out.push(std::move(p)))
                    std::this_thread::yield();
            }
    });
    int returned = 0;
    std::unique_ptr<int> back;
    for (int i = 0; i < kItems; ++i)
    {
        auto p = std::make_unique<int>(i);
        while (! in.push(std::move(p)))
            returned += out.pop(back);
        returned += out.pop(back);
    }
    consumer.join();
    while (out.pop(back))
        ++returned;
    EXPECT_EQ(returned, kItems);
}

TEST(PlayerEventQueueStress, ManyProducersKeepEachOneInOrderAndLoseOnlyWhenFull)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 50000;
    PlayerEventQueue q;
    std::atomic<int> accepted{ 0 }, dropped{ 0 }, running{ kProducers };
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            PlayerEvent e;
            e.type = PlayerEvent::kNoteOn;
            e.offset = p;
            for (int i = 0; i < kEach; ++i)
            {
                e.beat = i;
                e.c = float(i % 128) / 127.0f;
                if (q.push(e))
                    ++accepted;
                else
                    ++dropped;
            }
            --running;
        });

    std::vector<double> lastBeat(kProducers, -1.0);
    int received = 0, misordered = 0, torn = 0;
    PlayerEvent e;
    for (;;)
    {
        const bool finished = running.load() == 0;
        while (q.pop(e))
        {
            ++received;
            misordered += e.beat <= lastBeat[size_t(e.offset)];
            torn += e.type != PlayerEvent::kNoteOn || e.c != float(int(e.beat) % 128) / 127.0f;
            lastBeat[size_t(e.offset)] = e.beat;
        }
        if (finished)
            break;
    }
    for (auto& t : producers)
        t.join();

    EXPECT_EQ(received, accepted.load()) << "every accepted event arrives";
    EXPECT_EQ(accepted.load() + dropped.load(), kProducers * kEach);
    EXPECT_EQ(misordered, 0);
    EXPECT_EQ(torn, 0);
}

TEST(TransportStress, ReadersNeverSeeAHalfWrittenSegment)
{
    // Every tempo the audio thread applies is a function of the position it lands at, so a
    // segment whose fields came from two different writes breaks the relation.
    const auto tempoAt = [](int64_t sample) { return 40.0 + double((sample / 64 + 84) % 200); };
    corvel::Transport t;
    t.setPlaying(true);
    t.applyPendingTempo();
    std::atomic<bool> stop{ false };
    std::atomic<int> reads{ 0 };

    std::thread audio([&] {
        // Writes on until the reader has looked many times, however late it gets going.
        for (int block = 0; block < 100000 || reads.load() < 30000; ++block)
        {
            t.setTempo(tempoAt(t.position.load()));
            t.applyPendingTempo();
            t.advance(64);
        }
        stop = true;
    });

    int torn = 0;
    while (! stop.load())
    {
        const int64_t here = t.position.load();
        for (const int64_t s : { here, here / 2, int64_t(0) })
        {
            const auto seg = t.segmentAt(s);
            torn += seg.bpm != tempoAt(seg.startSample);
            reads.fetch_add(1);
        }
        torn += ! std::isfinite(t.beatAt(here));
    }
    audio.join();
    EXPECT_GE(reads.load(), 30000);
    EXPECT_EQ(torn, 0);
}
