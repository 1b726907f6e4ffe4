#include "corvel/session/SceneCell.h"

#include <gtest/gtest.h>

using corvel::SceneCell;
using corvel::SessionData;

namespace
{
SessionData sessionOf(int players, double bpm = 124.0)
{
    SessionData s;
    s.bpm = bpm;
    s.players.resize((size_t) players);
    return s;
}

// The launch only passes sample pointers through, so distinct non-null pointers are enough;
// they alias one owner and are never dereferenced.
std::array<corvel::SampleDataPtr, corvel::kPlayerCount> samples()
{
    static const auto owner = std::make_shared<std::array<int, corvel::kPlayerCount>>();
    std::array<corvel::SampleDataPtr, corvel::kPlayerCount> out;
    for (int i = 0; i < corvel::kPlayerCount; ++i)
        out[(size_t) i]
            = corvel::SampleDataPtr(owner, reinterpret_cast<const corvel::SampleData*>(&(*owner)[(size_t) i]));
    return out;
}
} // namespace

TEST(SceneLaunch, ChangedPlayersGetNewObjectsAndOnlyThem)
{
    SessionData current = sessionOf(24, 120.0);
    SceneCell cell;
    cell.used = true;
    cell.session = sessionOf(24, 98.0);
    cell.running.fill(true);
    cell.running[9] = false;
    cell.silent[3] = true;

    auto& p = cell.session.players;
    p[0].volume = 0.1f; // mix only
    p[1].samplePath = "kick.wav";
    p[1].fadeOutMs = 0.001f;
    p[2].fadeInMs = 5.0f; // sound changes but there is no sample to load
    p[4].notes = { { 0.0, 1.0, 0, 1.0f }, { 5.0, 1.0, 0, 1.0f } };
    p[5].notes = { { 0.0, 1.0, 0, 1.0f } };
    p[5].seqLengthBarsX100 = 150;
    current.players[6].notes = { { 0.0, 1.0, 0, 1.0f } }; // the cell has none
    p[7].fill = { { 0.0, 0.25, 0, 1.0f } };
    current.players[8].fill = { { 0.0, 0.25, 0, 1.0f } };
    p[9].samplePath = "not running.wav";

    const auto loaded = samples();
    const auto launch = SceneCell::buildLaunch(cell, current, loaded, false);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->tempo, 98.0);
    EXPECT_EQ(launch->playersOnly, 0);
    EXPECT_EQ(launch->launchBar, -1);
    EXPECT_FALSE(launch->applied);
    EXPECT_EQ(launch->session.players.size(), 24u);
    const auto& s = launch->slots;

    EXPECT_TRUE(s[0].run && s[0].audible);
    EXPECT_FALSE(s[0].soundChanged || s[0].notesChanged || s[0].fillChanged);
    EXPECT_FALSE(s[0].sample || s[0].pattern || s[0].fillPattern);

    EXPECT_TRUE(s[1].soundChanged);
    EXPECT_EQ(s[1].sample, loaded[1]);
    EXPECT_TRUE(s[2].soundChanged);
    EXPECT_FALSE(s[2].sample);
    EXPECT_FALSE(s[3].audible);

    ASSERT_TRUE(s[4].pattern);
    EXPECT_EQ(s[4].pattern->lengthBeats, 8.0);
    EXPECT_EQ(s[4].pattern->notes.size(), 2u);
    ASSERT_TRUE(s[5].pattern);
    EXPECT_EQ(s[5].pattern->lengthBeats, 6.0);
    EXPECT_TRUE(s[6].notesChanged);
    EXPECT_FALSE(s[6].pattern);

    EXPECT_TRUE(s[7].fillChanged);
    ASSERT_TRUE(s[7].fillPattern);
    EXPECT_EQ(s[7].fillPattern->lengthBeats, 4.0);
    EXPECT_TRUE(s[8].fillChanged);
    EXPECT_FALSE(s[8].fillPattern);

    EXPECT_FALSE(s[9].run || s[9].soundChanged || s[9].sample || s[9].audible);
}

TEST(SceneLaunch, PlayersOnlyKeepsTempoAndShortSessionsFireOnlyTheirPlayers)
{
    SceneCell cell;
    cell.used = true;
    cell.session = sessionOf(10, 90.0);
    cell.running.fill(true);
    for (auto& p : cell.session.players)
        p.samplePath = "a.wav";

    const auto launch = SceneCell::buildLaunch(cell, sessionOf(24), samples(), true);
    EXPECT_EQ(launch->tempo, 0.0);
    EXPECT_EQ(launch->playersOnly, 1);
    for (int i = 0; i < corvel::kPlayerCount; ++i)
    {
        EXPECT_EQ(launch->slots[(size_t) i].run, i < 10) << i;
        EXPECT_EQ((bool) launch->slots[(size_t) i].sample, i < 10) << i;
    }

    // The current session may be the short one too.
    const auto fromShort = SceneCell::buildLaunch(cell, sessionOf(3), samples(), false);
    EXPECT_TRUE(fromShort->slots[2].run);
    EXPECT_FALSE(fromShort->slots[3].run);
}

TEST(SceneLaunch, PartsOnlyCopyTakesCurrentSoundsButKeepsTheCellsParts)
{
    SceneCell cell;
    cell.used = true;
    cell.session = sessionOf(24);
    cell.running[0] = cell.running[1] = cell.running[2] = true;
    for (auto& p : cell.session.players)
    {
        p.samplePath = "cell.wav";
        p.notes = { { 1.0, 1.0, 3, 0.5f } };
        p.fill = { { 0.0, 0.5, 3, 0.5f } };
        p.seqLengthBarsX100 = 200;
    }
    SessionData current = sessionOf(24);
    for (auto& p : current.players)
    {
        p.samplePath = "now.wav";
        p.volume = 0.3f;
        p.seqLengthBarsX100 = 400;
    }
    current.players[1].samplePath.clear(); // nothing loaded: the cell's sound stays

    const auto copy = SceneCell::withCurrentSounds(cell, current);
    const auto& p = copy.session.players;
    EXPECT_EQ(p[0].samplePath, "now.wav");
    EXPECT_EQ(p[0].volume, 0.3f);
    EXPECT_TRUE(corvel::notes::sameNotes(p[0].notes, cell.session.players[0].notes));
    EXPECT_TRUE(corvel::notes::sameNotes(p[0].fill, cell.session.players[0].fill));
    EXPECT_EQ(p[0].seqLengthBarsX100, 200);
    EXPECT_EQ(p[1].samplePath, "cell.wav");
    EXPECT_EQ(p[3].samplePath, "cell.wav"); // not running
    EXPECT_EQ(copy.session.bpm, cell.session.bpm);

    current.players[0].seqLengthBarsX100 = 200; // the part's length shapes the sound too
    const auto launch = SceneCell::buildLaunch(copy, current, samples(), true);
    EXPECT_FALSE(launch->slots[0].soundChanged);
    EXPECT_TRUE(launch->slots[0].notesChanged);
}
