// The words parser runs on the message thread and on the AI tagger's workers at once, and its
// lookup tables are built on first use. Here that first use happens on many threads together.

#include "corvel/library/Brief.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/UserVocab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvel::library;

TEST(ParserStress, ThreadsParseTogetherFromTheFirstCall)
{
    const std::vector<std::string> paths = {
        "House/Loops/Am Chord Loop 120bpm.wav",
        "Drums/Kicks/Kick_Hard_01.wav",
        "Lo Fi/Dusty Keys 8A 85.wav",
        "Techno/Deep House Techno Kick.wav",
        "Vocals/12b/Chant Shot.wav",
        "Guitar Chords/riff_Dsus4.wav",
        "Kit/808Kick01_Dirty2.wav",
        "Loop03_Lofi1.wav",
    };
    UserVocab vocab;
    ASSERT_EQ(vocab.addInstrument({ "juno", 13, {} }), "");

    constexpr int kThreads = 8;
    std::atomic<bool> go{ false };
    std::vector<std::vector<SampleTags>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (! go.load())
                std::this_thread::yield();
            for (int round = 0; round < 50; ++round)
                for (const auto& p : paths)
                {
                    auto row = parseSampleName(p);
                    row.applyUserVocab(vocab);
                    row.refreshFromName();
                    if (round == 0)
                        results[size_t(t)].push_back(row);
                }
            parseTarget("deep house juno 122 in C minor", vocab);
        });
    go = true;
    for (auto& th : threads)
        th.join();

    for (size_t i = 0; i < paths.size(); ++i)
    {
        auto expected = parseSampleName(paths[i]);
        expected.applyUserVocab(vocab);
        expected.refreshFromName();
        for (const auto& r : results)
            EXPECT_EQ(r[i], expected) << paths[i];
    }
}
