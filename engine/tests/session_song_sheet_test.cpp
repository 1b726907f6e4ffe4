#include "corvel/library/SongSheet.h"
#include "corvel/session/Note.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::library;

namespace
{
constexpr int kIntro = 0, kVerse = 1, kBuildUp = 2, kChorus = 3, kPostChorus = 4, kBridge = 5;

SectionSwitches lit(std::initializer_list<int> kinds)
{
    SectionSwitches switches{};
    for (const int kind : kinds)
        switches[size_t(kind)] = true;
    return switches;
}

StripFlags stripsOf(std::initializer_list<int> strips)
{
    StripFlags flags{};
    for (const int strip : strips)
        flags[size_t(strip)] = true;
    return flags;
}

const StripFlags kAllStrips = stripsOf({ 0, 1, 2, 3, 4, 5, 6, 7 });

SongBlockSection raw(const std::string& type, int bars = 0, int energy = 0, std::vector<int> plays = {})
{
    SongBlockSection section;
    section.type = type;
    section.bars = bars;
    section.energy = energy;
    section.plays = std::move(plays);
    return section;
}

/** "type:name:bars:energy" per section, blank-separated. */
std::string describe(const SongSheet& sheet)
{
    std::string out;
    for (const SongSection& s : sheet.sections)
        out += (out.empty() ? "" : " ") + std::to_string(s.type) + ":" + s.name + ":" + std::to_string(s.bars) + ":"
               + std::to_string(s.energy);
    return out;
}

Form formWith(std::vector<FormSection> sections, std::vector<int> order = {})
{
    Form form;
    form.sections = std::move(sections);
    form.order = std::move(order);
    return form;
}
} // namespace

TEST(SongSheet, MadeFromTheAnswerTheSwitchesAndTheForm)
{
    struct Case
    {
        const char* name;
        SongBlock block;
        SectionSwitches switches;
        PinnedEnergies pinned;
        Form form;
        StripFlags strips;
        std::string sections;
        int anchor;
        std::vector<int> order;
    };
    const Form form = formWith({ { kChorus, 32, "drop" }, { kIntro, 0, "" } }, { kIntro, kChorus, kIntro });
    // clang-format off
    const Case cases[] = {
        { "all switches off", { "chorus", { raw("chorus", 8, 4) }, { "chorus" }, {} }, {}, {}, form, kAllStrips, "", -1,
          {} },
        { "a repeated kind keeps the first; unknown and unlit words dropped",
          { "", { raw("drop", 4, 2), raw("chorus", 12), raw("outro", 8), raw("verse", 8) }, {}, {} },
          lit({ kChorus }), {}, {}, kAllStrips, "3:chorus:4:2", 0, { 0 } },
        { "forgotten kinds get the form's name and bars, else the defaults",
          { "", {}, {}, {} }, lit({ kIntro, kVerse, kChorus, kPostChorus }), {}, form, kAllStrips,
          "0:intro:8:1 1:verse:16:2 3:drop:32:5 4:post-chorus:8:3", 2, { 0, 2, 0, 1, 3 } },
        { "bars and energies bounded, pins win",
          { "", { raw("verse", 300, 9), raw("chorus", 0, 0), raw("bridge", -3, 0), raw("intro", 2, 4) }, {}, {} },
          lit({ kIntro, kVerse, kChorus, kBridge }), { 0, 0, 0, 2, 0, 7 }, form, kAllStrips,
          "1:verse:128:5 3:drop:32:2 5:bridge:8:5 0:intro:2:4", 1, { 3, 1, 3, 0, 2 } },
        { "the form's name beats the answer's, the answer's beats the word",
          { "", { [] { auto s = raw("chorus", 8, 3); s.name = "peak"; return s; }(),
                  [] { auto s = raw("build", 8, 3); s.name = "lift"; return s; }() }, {}, {} },
          lit({ kChorus, kBuildUp }), {}, form, kAllStrips, "3:drop:8:3 2:lift:8:3", 0, { 0, 1 } },
        { "anchor alias and answer order with repeats",
          { "drop", { raw("chorus", 8, 5), raw("intro", 8, 1) }, { "intro", "chorus", "verse", "chorus" }, {} },
          lit({ kIntro, kChorus }), {}, {}, kAllStrips, "3:chorus:8:5 0:intro:8:1", 0, { 1, 0, 0 } },
        { "anchor naming a kind without a section falls back to the chorus",
          { "bridge", { raw("verse", 8, 2), raw("chorus", 8, 5) }, {}, {} }, lit({ kVerse, kChorus }), {},
          formWith({ { kChorus, 16, "" }, { kVerse, 16, "" } }, { kChorus, kVerse, kChorus }), kAllStrips,
          "1:verse:8:2 3:chorus:8:5", 1, { 1, 0, 1 } },
        { "no chorus: anchor 0, order 0, 1 without a form order",
          { "hook", { raw("verse", 8, 2), raw("intro", 8, 1) }, {}, {} }, lit({ kVerse, kIntro }), {}, {}, kAllStrips,
          "1:verse:8:2 0:intro:8:1", 0, { 0, 1 } },
        { "unvisited sections appended in index order",
          { "", { raw("chorus"), raw("verse"), raw("bridge") }, { "bridge" }, {} }, lit({ kVerse, kChorus, kBridge }),
          {}, {}, kAllStrips, "3:chorus:16:5 1:verse:16:2 5:bridge:8:2", 0, { 2, 0, 1 } },
        { "no strip takes part", { "chorus", { raw("chorus", 8, 5) }, { "chorus" }, { 0, 1 } }, lit({ kChorus }), {},
          {}, {}, "3:chorus:8:5", -1, {} },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const SongSheet sheet = makeSongSheet(c.block, c.switches, c.pinned, c.form, c.strips);
        EXPECT_EQ(describe(sheet), c.sections) << c.name;
        EXPECT_EQ(sheet.anchor, c.anchor) << c.name;
        EXPECT_EQ(sheet.order, c.order) << c.name;
        EXPECT_EQ(wantsSong(c.switches), ! c.sections.empty()) << c.name;
        if (sheet.anchor < 0)
        {
            EXPECT_TRUE(sheet.planSteps({ 0, 1, 2, 3, 4, 5 }).empty()) << c.name;
        }
    }
}

TEST(SongSheet, StripsIntentsProgressionAndFillBand)
{
    SongBlock block;
    block.fillBand = { 9, 7, 0, 1, 2, 3, 4, 5, 6 };
    block.sections = { raw("chorus", 8, 5, { 3, 9 }), raw("verse", 8, 2, { 9 }), raw("intro", 8, 1, { 6 }) };
    block.sections[0].intents[3] = std::string(199, 'a') + "é" + "tail"; // 'é' is the 200th character
    block.sections[0].intents[4] = "strip 4 does not play";
    block.sections[0].fill = true;
    for (int i = 0; i < 10; ++i)
        block.sections[0].progression.push_back({ i, "m", 4 });
    const StripFlags strips = stripsOf({ 0, 1, 2, 3, 4, 5, 7 });

    const SongSheet sheet = makeSongSheet(block, lit({ kIntro, kVerse, kChorus }), {}, {}, strips);
    ASSERT_EQ(sheet.sections.size(), 3u);
    const SongSection& chorus = sheet.sections[0];
    EXPECT_EQ(chorus.plays, stripsOf({ 3 }));
    EXPECT_EQ(chorus.intents[3], std::string(199, 'a') + "é");
    EXPECT_EQ(chorus.intents[4], "");
    EXPECT_TRUE(chorus.fill);
    ASSERT_EQ(chorus.progression.size(), 8u);
    EXPECT_EQ(chorus.progression.back().degree, 7);
    EXPECT_EQ(sheet.sections[1].plays, strips) << "no listed strip qualifies";
    EXPECT_EQ(sheet.sections[2].plays, strips) << "strip 6 takes no part";
    EXPECT_EQ(sheet.fillBand, stripsOf({ 7, 0, 1, 2, 3 }));

    block.fillBand = { 0, 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(makeSongSheet(block, lit({ kChorus }), {}, {}, kAllStrips).fillBand, stripsOf({ 0, 1, 2, 3, 4 }));
}

TEST(SongSheet, OrderRepeatsAndPlanSteps)
{
    SongSheet sheet;
    sheet.anchor = 0;
    for (const int kind : { kChorus, kVerse, kBridge })
        sheet.sections.push_back({ kind, "", kind == kVerse ? 300 : 8, 3, {}, {}, {}, false });
    sheet.order = { 1, 0, 0, 2, 7, -1, 1 };

    EXPECT_EQ(sheet.sectionsInOrder(), (std::vector<int>{ 1, 0, 2 }));
    const bool repeats[] = { false, false, true, false, false, false, true };
    for (int position = -1; position <= 7; ++position)
        EXPECT_EQ(sheet.repeatsEarlier(position), position >= 0 && position < 7 && repeats[position]) << position;

    EXPECT_EQ(
        sheet.planSteps({ 0, 1, -1 }),
        (SongPlan{
            { 1, 128, kVerse, false }, { 0, 8, kChorus, false }, { 0, 8, kChorus, true }, { 1, 128, kVerse, true } }));
    EXPECT_EQ(sheet.planSteps({ 4 }), (SongPlan{ { 4, 8, kChorus, false }, { 4, 8, kChorus, true } }))
        << "sections beyond the column list are skipped";
    sheet.order.clear();
    EXPECT_TRUE(sheet.planSteps({ 0, 1, 2 }).empty());
}

TEST(SongSheet, EnergyScalesVelocities)
{
    const std::pair<int, float> scales[]
        = { { -3, 0.6f }, { 1, 0.6f }, { 2, 0.7f }, { 3, 0.8f }, { 4, 0.9f }, { 5, 1.0f }, { 9, 1.0f } };
    for (const auto& [energy, factor] : scales)
        EXPECT_FLOAT_EQ(energyVelocityScale(energy), factor) << energy;

    NoteList notes{ { 0.0, 0.25, 0, 0.9f }, { 0.25, 0.25, 0, 0.9f } };
    notes::scaleVelocities(notes, energyVelocityScale(5));
    EXPECT_FLOAT_EQ(notes[0].vel, 0.9f);
    notes::scaleVelocities(notes, energyVelocityScale(1));
    EXPECT_FLOAT_EQ(notes[1].vel, 0.54f);
    notes::scaleVelocities(notes, 3.0f);
    EXPECT_FLOAT_EQ(notes[0].vel, 1.0f);
    notes::scaleVelocities(notes, -1.0f);
    EXPECT_FLOAT_EQ(notes[0].vel, 0.0f);
}
