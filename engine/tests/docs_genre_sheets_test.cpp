// The ten genre sheets as the writers and the fills reader take them: their layout, their example
// patterns read through the grid readers without a malformed token, and pitched lanes that stay
// inside the scales the sheet names.
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/FencedBlocks.h"
#include "corvel/library/Fill.h"
#include "corvel/library/Form.h"
#include "corvel/library/StepGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace corvel;
using namespace corvel::library;

namespace
{
const char* const kSubsections[] = { "Drums", "Bass", "Melody", "Chords", "Other", "Fills" };
const char* const kInstrumentOf[] = { "drums", "bass", "melody", "chords", "other" };

// Semitones from the root of the modes the sheets' scale words name.
const std::set<int> kMajor = { 0, 2, 4, 5, 7, 9, 11 };
const std::set<int> kMinor = { 0, 2, 3, 5, 7, 8, 10 };
const std::set<int> kDorian = { 0, 2, 3, 5, 7, 9, 10 };
const std::set<int> kMixolydian = { 0, 2, 4, 5, 7, 9, 10 };
const std::set<int> kPhrygian = { 0, 1, 3, 5, 7, 8, 10 };
const std::set<int> kHarmonicMinor = { 0, 2, 3, 5, 7, 8, 11 };

struct SheetCase
{
    const char* name;
    int counts[5]; // drums, bass, melody, chords, other
    int drumFills;
    int bassFills;
    std::vector<std::set<int>> scales; // every pitched block fits one of these
};

const SheetCase kSheets[] = {
    { "disco", { 4, 6, 5, 3, 2 }, 6, 2, { kMajor, kDorian, kMinor } },
    { "drum-and-bass", { 4, 6, 5, 3, 2 }, 6, 2, { kMinor, kDorian } },
    { "funk", { 4, 6, 5, 3, 2 }, 6, 2, { kDorian, kMixolydian } },
    { "hip-hop", { 4, 6, 5, 3, 2 }, 6, 1, { kMinor, kDorian } },
    { "house", { 4, 6, 5, 3, 2 }, 6, 1, { kMinor, kDorian, kMajor } },
    { "hyperpop", { 4, 6, 5, 3, 2 }, 6, 1, { kMajor, kMinor } },
    { "lo-fi", { 4, 6, 5, 3, 2 }, 5, 1, { kDorian, kMinor } },
    { "psychedelic", { 4, 6, 5, 3, 2 }, 5, 0, { kPhrygian, kHarmonicMinor, kMinor } },
    { "rock", { 4, 6, 5, 3, 2 }, 6, 1, { kMinor, kDorian, kMajor, kMixolydian } },
    { "techno", { 4, 6, 5, 3, 2 }, 5, 0, { kMinor, kPhrygian } },
};

/** The text of the "### name" subsection, up to the next heading. */
std::string_view subsection(std::string_view sheet, std::string_view name)
{
    const std::string heading = "\r\n### " + std::string(name) + "\r\n";
    const size_t at = sheet.find(heading);
    if (at == std::string_view::npos)
        return {};
    const size_t from = at + heading.size();
    const size_t next = sheet.find("\r\n#", from);
    return sheet.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
}

size_t barLines(std::string_view lane) { return size_t(std::count(lane.begin(), lane.end(), '|')); }

/** Checks one pattern block's lanes against its instrument; returns its pitch classes. */
std::set<int> checkLanes(const SheetPattern& block)
{
    std::set<int> pitchClasses;
    EXPECT_FALSE(block.lanes.empty());
    for (const auto& [key, lane] : block.lanes)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(barLines(lane), size_t(block.bars - 1)) << "one \"|\" between bars";
        if (block.instrument == "drums")
        {
            EXPECT_NE(drumVoiceInstrument(key), -1);
            const GridPart grid = parseDrumGrid(lane);
            EXPECT_TRUE(grid.ok) << lane;
            EXPECT_EQ(grid.bars, block.bars) << lane;
            continue;
        }
        EXPECT_EQ(key, block.instrument == "chords" ? "chords" : "notes");
        const GridPart grid = parseMelodicGrid(lane, true);
        EXPECT_TRUE(grid.ok) << lane;
        EXPECT_EQ(grid.bars, block.bars) << lane;
        EXPECT_FALSE(grid.notes.empty()) << lane;
        for (const Note& note : grid.notes)
        {
            if (block.instrument != "chords")
            {
                EXPECT_TRUE(note.semi >= 0 && note.semi <= 12) << "pitch " << note.semi;
            }
            pitchClasses.insert(((note.semi % 12) + 12) % 12);
        }
    }
    return pitchClasses;
}

bool fitsOne(const std::set<int>& pitchClasses, const std::vector<std::set<int>>& scales)
{
    return std::any_of(scales.begin(), scales.end(), [&](const std::set<int>& scale) {
        return std::includes(scale.begin(), scale.end(), pitchClasses.begin(), pitchClasses.end());
    });
}
} // namespace

TEST(GenreSheets, LayoutInOrder)
{
    for (const SheetCase& c : kSheets)
    {
        SCOPED_TRACE(c.name);
        const std::string_view sheet = genreSheet(c.name);
        std::vector<std::string> marks
            = { "```sheet",     "## DNA",       "- **Drums", "- **Bass:**", "- **Chords:**", "- **Melody:**",
                "- **Other:**", "- **Don't:**", "## Form",   "```form",     "## Patterns" };
        if (std::string_view(c.name) == "hip-hop")
            marks.insert(marks.begin() + 3, "- **Drums (trap):**");
        marks.insert(marks.begin() + long(marks.size()) - 3, std::string_view(c.name) == "house"
                                                                 ? "- **Reference names the producer may translate:**"
                                                                 : "- **References:**");
        for (const char* sub : kSubsections)
            marks.push_back(std::string("### ") + sub + "\r\n");
        size_t at = 0;
        for (const std::string& mark : marks)
        {
            const size_t found = sheet.find(mark, at);
            ASSERT_NE(found, std::string_view::npos) << "missing or out of order: " << mark;
            at = found + mark.size();
        }
        EXPECT_NE(sheet.find(std::string_view(c.name) == "hip-hop" ? "- **Drums (boom bap):**" : "- **Drums:**"),
                  std::string_view::npos);
        EXPECT_NE(subsection(sheet, "Fills").find("A fill is the last bar of a section"), std::string_view::npos);
    }
}

TEST(GenreSheets, OneFormBulletPerSectionWithItsNameAndBars)
{
    for (const SheetCase& c : kSheets)
    {
        SCOPED_TRACE(c.name);
        const std::string_view sheet = genreSheet(c.name);
        const Form form = parseFormBlock(sheet);
        ASSERT_FALSE(form.sections.empty());
        size_t at = sheet.find("```form");
        for (const FormSection& section : form.sections)
        {
            std::string kind = sectionKindName(section.kind);
            kind[0] = char(kind[0] - 'a' + 'A');
            std::string bullet = "\r\n- **" + kind + (section.name.empty() ? "" : " (the " + section.name + ")") + ", "
                                 + std::to_string(section.bars);
            const size_t found = sheet.find(bullet, at);
            ASSERT_NE(found, std::string_view::npos) << bullet;
            const std::string_view rest = sheet.substr(found + bullet.size(), 8);
            EXPECT_TRUE(rest.substr(0, 3) == ".**" || rest.substr(0, 8) == " bars.**") << bullet;
            for (const char* part : { "Drums:", "Bass:", "Chords:", "Melody:", "Other:" })
                EXPECT_NE(sheet.substr(found, sheet.find("\r\n", found + 2) - found).find(part), std::string_view::npos)
                    << bullet << " says nothing of " << part;
            at = found + bullet.size();
        }
        EXPECT_LT(at, sheet.find("## Patterns"));
    }
}

TEST(GenreSheets, PatternsReadCleanlyAndStayInScale)
{
    for (const SheetCase& c : kSheets)
    {
        SCOPED_TRACE(c.name);
        const std::string_view sheet = genreSheet(c.name);
        size_t total = 0;
        for (int s = 0; s < 5; ++s)
        {
            const std::vector<SheetPattern> blocks = parseSheetPatterns(subsection(sheet, kSubsections[s]));
            EXPECT_EQ(int(blocks.size()), c.counts[s]) << kSubsections[s];
            total += blocks.size();
            for (const SheetPattern& block : blocks)
            {
                SCOPED_TRACE(block.name);
                EXPECT_EQ(block.instrument, kInstrumentOf[s]);
                EXPECT_TRUE(block.bars == 1 || block.bars == 2);
                EXPECT_FALSE(block.name.empty());
                const std::set<int> pitchClasses = checkLanes(block);
                if (block.instrument != "drums")
                {
                    EXPECT_TRUE(fitsOne(pitchClasses, c.scales)) << "a note outside the sheet's scales";
                }
            }
        }

        const std::vector<SheetPattern> fills = parseSheetPatterns(subsection(sheet, "Fills"));
        int drums = 0, bass = 0;
        for (const SheetPattern& block : fills)
        {
            SCOPED_TRACE(block.name);
            EXPECT_EQ(block.name.rfind("fill — ", 0), 0u);
            EXPECT_NE(fillButtonName(block.name), "FILL");
            EXPECT_EQ(block.bars, 1);
            drums += block.instrument == "drums";
            bass += block.instrument == "bass";
            const std::set<int> pitchClasses = checkLanes(block);
            if (block.instrument == "bass")
            {
                EXPECT_TRUE(fitsOne(pitchClasses, c.scales)) << "a note outside the sheet's scales";
            }
        }
        EXPECT_EQ(drums, c.drumFills);
        EXPECT_EQ(bass, c.bassFills);
        EXPECT_EQ(parseSheetPatterns(sheet).size(), total + fills.size()) << "a pattern outside its subsection";

        // Played by a band holding one strip of each drum instrument, every drum fill gives notes.
        const int band[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
        EXPECT_EQ(int(sheetFills(sheet, band, 8).size()), c.drumFills);
    }
}

TEST(GenreSheets, TheTwoNamedPatterns)
{
    const auto find = [](const char* sheet, const char* name) {
        for (const SheetPattern& block : parseSheetPatterns(genreSheet(sheet)))
            if (block.name == name)
                return block;
        ADD_FAILURE() << name << " is missing from " << sheet;
        return SheetPattern{};
    };
    const SheetPattern disco = find("disco", "classic disco");
    EXPECT_EQ(disco.instrument, "drums");
    EXPECT_EQ(disco.bars, 1);
    ASSERT_FALSE(disco.lanes.empty());
    EXPECT_EQ(disco.lanes[0], (std::pair<std::string, std::string>{ "kick", "x...x...x...x..." }));

    const SheetPattern trap = find("hip-hop", "trap half time");
    EXPECT_EQ(trap.instrument, "drums");
    EXPECT_EQ(trap.bars, 2);
    EXPECT_EQ(trap.tempo, 140);
    EXPECT_EQ(trap.swing, 50);
}
