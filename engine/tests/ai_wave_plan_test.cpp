// The producer's wave plan, read from a sheet and the CREATE request: who writes in wave 1 and
// wave 2, which roles get an arranger, and how many fills which role writes on which strips.

#include "corvel/ai/AiProducer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using corvel::ui::AiProducer;
enum Role
{
    drums = 0,
    bass = 1,
    chords = 2,
    melody = 3,
    other = 4,
    none = -1
};

struct Case
{
    const char* name;
    std::vector<int> roles; // per strip, -1 unplanned
    int hero, hero2;
    int sections;          // the answer's song sections; 0 = no song
    std::vector<int> band; // the answer's fill band (strips)
    bool songAsked;
    int fillsAsked;
    // expected
    std::vector<int> waveOne, waveTwo;
    bool arrangers;
    int fillCount, fillRole;
    std::vector<int> fillStrips;
};

AiProducer::Sheet sheetOf(const Case& c)
{
    AiProducer::Sheet sheet;
    for (size_t i = 0; i < c.roles.size(); ++i)
        sheet.roles[i] = c.roles[i];
    sheet.hero = c.hero;
    sheet.hero2 = c.hero2;
    if (c.sections > 0)
    {
        sheet.song.anchor = 0;
        sheet.song.sections.resize(size_t(c.sections));
    }
    for (const int strip : c.band)
        sheet.song.fillBand[size_t(strip)] = true;
    return sheet;
}

TEST(WavePlan, HeroesFirstFillsClampedOnTheirBandAndTheFillRoleChosen)
{
    // clang-format off
    const Case cases[] = {
        { "hero bass: the others follow in slot order", { drums, bass, chords }, 1, -1, 0, {}, false, 3,
          { bass }, { drums, chords }, false, 0, -1, {} },
        { "no hero: every role in wave 1", { drums, bass, chords, melody }, -1, -1, 0, {}, false, 3,
          { drums, bass, chords, melody }, {}, false, 0, -1, {} },
        { "a hero on an unplanned strip counts as none", { drums, none, chords }, 1, 7, 0, {}, false, 3,
          { drums, chords }, {}, false, 0, -1, {} },
        { "hero and second hero of one role", { drums, bass, bass, chords }, 1, 2, 0, {}, false, 3,
          { bass }, { drums, chords }, false, 0, -1, {} },
        { "a loop request ignores a song in the answer", { drums, bass }, 0, -1, 3, { 0 }, false, 3,
          { drums }, { bass }, true, 0, -1, {} },
        { "fills 0 becomes 1", { drums, bass }, 0, -1, 3, { 0 }, true, 0, { drums }, { bass }, true, 1, drums, { 0 } },
        { "fills 9 becomes 6", { drums, bass }, 0, -1, 3, { 0 }, true, 9, { drums }, { bass }, true, 6, drums, { 0 } },
        { "one section: no arrangers, fills still", { drums, bass }, 0, -1, 1, { 0 }, true, 2,
          { drums }, { bass }, false, 2, drums, { 0 } },
        { "no usable band: the drum strips", { bass, drums, chords, drums }, 0, -1, 3, { 5 }, true, 3,
          { bass }, { drums, chords }, true, 3, drums, { 1, 3 } },
        { "no band and no drums: the first role's strips", { chords, bass, chords }, 0, -1, 2, {}, true, 3,
          { chords }, { bass }, true, 3, chords, { 0, 2 } },
        { "a band without drums: its lowest strip's role", { drums, bass, melody, chords }, 0, -1, 2, { 3, 2 }, true, 3,
          { drums }, { bass, melody, chords }, true, 3, melody, { 2, 3 } },
        { "a band with drums: drums write", { bass, drums, chords }, 0, -1, 2, { 2, 1 }, true, 3,
          { bass }, { drums, chords }, true, 3, drums, { 1, 2 } },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AiProducer::Request request;
        request.create.song = c.songAsked;
        request.create.fills = c.fillsAsked;
        const auto plan = AiProducer::planWaves(sheetOf(c), request);
        EXPECT_EQ(plan.waveOne, c.waveOne);
        EXPECT_EQ(plan.waveTwo, c.waveTwo);
        EXPECT_EQ(! plan.songRoles.empty(), c.arrangers);
        EXPECT_EQ(plan.fillCount, c.fillCount);
        EXPECT_EQ(plan.fillRole, c.fillRole);
        std::vector<int> strips;
        for (int i = 0; i < AiProducer::kStrips; ++i)
            if (plan.fillBand[size_t(i)])
                strips.push_back(i);
        EXPECT_EQ(strips, c.fillStrips);
    }

    const auto empty = AiProducer::planWaves(AiProducer::Sheet{}, AiProducer::Request{});
    EXPECT_TRUE(empty.waveOne.empty() && empty.waveTwo.empty()) << "no roles, no waves";
}
} // namespace
