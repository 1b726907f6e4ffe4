// Cost of the players' voices on the resampler, per 256-frame block at 48 kHz: 24 main voices
// playing synced loops with a retriggering one-shot among them, then eight note voices on
// each of the 24 players. The time-stretcher's own cost is bench_stretch's.
//
//   build/bench/bench_voice

#include "corvel/audio/MainVoice.h"
#include "corvel/audio/NoteVoices.h"
#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kPlayers = 24;
constexpr int kSeconds = 10;
constexpr int kBlocks = kSeconds * kRate / kBlock;
using Clock = std::chrono::steady_clock;

corvel::SamplePtr loopSample()
{
    std::vector<float> l(96000), r(96000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = float((i * 7919) % 2000) / 1000.0f - 1.0f;
        r[i] = -l[i];
    }
    return std::make_shared<const corvel::SampleData>("bench", "/bench.wav", std::move(l), std::move(r), 48000.0f);
}

struct Player
{
    corvel::PlayerState state;
    corvel::MainVoice voice;
    corvel::NoteVoices notes;
};

struct Cost
{
    double meanUs = 0, worstUs = 0;
};

Cost run(bool withNotes)
{
    corvel::Transport transport;
    transport.setTempo(120.0);
    transport.setPlaying(true);
    transport.applyPendingTempo();

    const corvel::SamplePtr sample = loopSample();
    std::vector<std::unique_ptr<Player>> players;
    std::vector<float> left(kBlock), right(kBlock);
    for (int p = 0; p < kPlayers; ++p)
    {
        auto player = std::make_unique<Player>();
        player->state.engine = corvel::kPitch;
        player->state.sampleBpm = 120.0f;
        player->state.loopLengthBarsX100 = 100;
        player->state.mode = p % 6 == 5 ? corvel::kOneShot : corvel::kLoop;
        player->voice.prepare(kRate, kBlock);
        player->state.sampleIn.push(corvel::SamplePtr(sample));
        corvel::PlayerEvent start;
        start.type = corvel::PlayerEvent::kLoopStart;
        player->state.events.push(start);
        player->notes.setBaseRatio(1.0);
        players.push_back(std::move(player));
    }

    Cost cost;
    double total = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        const auto begin = Clock::now();
        for (auto& player : players)
        {
            if (player->state.mode.load() == corvel::kOneShot && b % 24 == 0)
            {
                corvel::PlayerEvent note;
                note.type = corvel::PlayerEvent::kNoteOn;
                note.offset = 100;
                note.b = float(b % 5);
                player->state.events.push(note);
            }
            player->voice.render(player->state, transport, left.data(), right.data(), kBlock);
            if (withNotes)
            {
                if (b % 200 == 0)
                    for (int k = 0; k < corvel::NoteVoices::kVoices; ++k)
                        player->notes.noteOn(player->voice, k * 3 - 12, 0, 96000, true, 0.5f, false);
                player->notes.render(left.data(), right.data(), kBlock);
            }
        }
        transport.advance(kBlock);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        total += us;
        cost.worstUs = std::max(cost.worstUs, us);
    }
    cost.meanUs = total / kBlocks;
    return cost;
}
} // namespace

int main()
{
    const double budgetUs = 1e6 * kBlock / kRate;
    std::printf("voices, %d players, %d-frame blocks at %d Hz (a block lasts %.0f us)\n", kPlayers, kBlock, kRate,
                budgetUs);
    for (const bool withNotes : { false, true })
    {
        const Cost c = run(withNotes);
        std::printf("%-28s mean %7.1f us  worst %7.1f us  (%.1f%% of a block)\n",
                    withNotes ? "main voices + 8 note voices" : "main voices", c.meanUs, c.worstUs,
                    100.0 * c.meanUs / budgetUs);
    }
    return 0;
}
