// The producer's pool threads read chords while parsing answers, and the quality table is built
// on first use. Here that first use happens on many threads together.

#include "corvel/library/Chords.h"
#include "corvel/library/StepGrid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvel::library;

TEST(ChordsStress, ThreadsReadTheTableTogetherFromTheFirstCall)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go{ false };
    std::vector<std::vector<int>> intervals(kThreads);
    std::vector<size_t> notes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (! go.load())
                std::this_thread::yield();
            const auto chord = parseChord(t % 2 == 0 ? "5:m9" : "5:m7b5", 4);
            intervals[size_t(t)] = chordIntervals(chord ? chord->quality : "");
            notes[size_t(t)] = parseMelodicGrid("0:m7 . 5:m9 . 7:sus4 . . . . . . . . . . .", true).notes.size();
        });
    go = true;
    for (auto& th : threads)
        th.join();

    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(intervals[size_t(t)],
                  t % 2 == 0 ? (std::vector<int>{ 0, 3, 7, 10, 14 }) : (std::vector<int>{ 0, 3, 6, 10 }));
        EXPECT_EQ(notes[size_t(t)], 12u);
    }
}
