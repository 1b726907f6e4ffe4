// The dry run's canned song answers: the producer's song block, the arranger's sections, the
// fills and the transitions, read off the call's own prompt.

#include "corvel/ai/AiDryRun.h"

#include "DryRunText.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/Form.h"

namespace corvel::ui
{
namespace
{
using namespace dryrun;

const char* const kSlotWords[8] = { "kick", "claps", "hihat", "bass", "keys_piano", "leads", "ambient", "percussion" };

const std::pair<const char*, const char*> kFills[6] = {
    { "SNARE ROLL", "x.x.x.x.xxxxXXXX" }, { "KICK OUT", "....X.......X..." }, { "THE CUT", "x...x..........." },
    { "TOM RUN", "x.xxX.xxX.xxXXXX" },    { "CRASH IN", "X..............." }, { "GHOST BAR", "gggggggggggggggg" },
};
const std::pair<const char*, const char*> kTransitions[6] = {
    { "LIFT", "x...x...x...x.xx" },  { "TURN", "x.......x...xxxx" }, { "DROP OUT", "....x.......x..x" },
    { "SWEEP", "x...x...x...X..." }, { "CUT", "X..............x" },  { "PUSH", "x...x...xxxxxxxx" },
};

std::vector<int> playsOf(int kind)
{
    switch (kind)
    {
    case 0:
        return { 0, 2, 6 };
    case 1:
    case 4:
        return { 0, 1, 2, 3, 4, 6, 7 };
    case 5:
        return { 2, 4, 6, 7 };
    default:
        return { 0, 1, 2, 3, 4, 5, 6, 7 };
    }
}

/** The slot number text after "slot " up to ":" and the instrument word after ": " up to a blank. */
void readSlotLine(const juce::String& line, AiDryRun::FakeSection& section)
{
    section.slots.add(line.fromFirstOccurrenceOf("slot ", false, false).upToFirstOccurrenceOf(":", false, false));
    section.instruments.add(line.fromFirstOccurrenceOf(": ", false, false).upToFirstOccurrenceOf(" ", false, false));
}

juce::StringArray drumSlots(const juce::String& user)
{
    juce::StringArray slots;
    for (const juce::String& line : linesOf(user))
        if (line.startsWith("slot ") && ! line.contains("groove"))
            slots.add(line.substring(5).upToFirstOccurrenceOf(":", false, false).trim());
    return slots;
}

juce::String bandGrids(const juce::StringArray& slots, const char* grid)
{
    juce::StringArray entries;
    for (const juce::String& slot : slots)
        entries.add("{\"slot\": " + juce::String(leadingInt(slot)) + ", \"grid\": " + jsonText(grid) + "}");
    return "[" + entries.joinIntoString(", ") + "]";
}
} // namespace

juce::String AiDryRun::cannedSong(const FakeRequest& request, const std::string& sheetName)
{
    const library::Form form = library::parseFormBlock(library::genreSheet(sheetName));
    juce::StringArray elements;
    for (int kind = 0; kind < library::kSectionKindCount; ++kind)
    {
        if (! request.song.sections[size_t(kind)])
            continue;
        const juce::String kindName = library::sectionKindName(kind);
        const std::vector<int> plays = playsOf(kind);
        juce::StringArray numbers, intents;
        for (const int slot : plays)
        {
            numbers.add(juce::String(slot));
            intents.add("{\"slot\": " + juce::String(slot) + ", \"intent\": "
                        + jsonText(juce::String("the ") + kSlotWords[slot] + " in the " + kindName + ": "
                                   + (kind == 3 ? "as written" : "thinner than the anchor"))
                        + "}");
        }
        juce::String element = "   {\"type\": " + jsonText(kindName) + ", \"name\": "
                               + jsonText(corvel::io::decodeUtf8(form.sectionName(kind))) + ", \"bars\": "
                               + juce::String(form.barsFor(kind)) + ", \"plays\": [" + numbers.joinIntoString(", ")
                               + "], \"intents\": [" + intents.joinIntoString(", ") + "]";
        if (kind == 5)
            element += ", \"progression\": [{\"chord\": \"8:M7\", \"beats\": 8}, {\"chord\": \"5:m7\", \"beats\": 8}]";
        const bool fillOut = std::any_of(form.transitions.begin(), form.transitions.end(), [kind](const auto& t) {
            return t.from == kind && t.seam == library::kSeamFill;
        });
        if (fillOut)
            element += ", \"fill\": true";
        elements.add(element + "}");
    }
    juce::StringArray order;
    for (const int kind : form.order)
        if (kind >= 0 && kind < library::kSectionKindCount && request.song.sections[size_t(kind)])
            order.add(jsonText(library::sectionKindName(kind)));
    return "{\"anchor\": \"chorus\",\n  \"sections\": [\n" + elements.joinIntoString(",\n") + "],\n  \"order\": ["
           + order.joinIntoString(", ") + "],\n  \"fill_band\": [0, 1]}";
}

juce::String AiDryRun::cannedArrangement(const juce::String& user)
{
    juce::String anchorName, anchorKind;
    std::vector<FakeSection> sections;
    juce::StringArray revisited;
    for (const juce::String& line : linesOf(user))
    {
        if (line.contains("The anchor section is "))
        {
            const juce::String rest = line.fromFirstOccurrenceOf("The anchor section is ", false, false);
            anchorName = rest.upToFirstOccurrenceOf(" (", false, false);
            anchorKind = line.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false);
        }
        else if (line.startsWith("section ") && line.contains("energy "))
        {
            FakeSection section;
            section.name = line.substring(8).upToFirstOccurrenceOf(" (", false, false);
            section.type = line.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false);
            section.energy = leadingInt(line.fromFirstOccurrenceOf("energy ", false, false));
            sections.push_back(section);
        }
        else if (line.startsWith("  slot ") && ! sections.empty() && ! line.contains("OUT in this section"))
            readSlotLine(line, sections.back());
        else if (line.startsWith("The order visits"))
        {
            revisited.addTokens(line.fromFirstOccurrenceOf("visits", false, false)
                                    .upToFirstOccurrenceOf(" more than once", false, false),
                                " ", "");
            revisited.removeEmptyStrings();
        }
        else if (line.startsWith("slot ") && line.contains("): ") && anchorKind.isNotEmpty())
        {
            if (sections.empty() || ! sections.back().anchor)
            {
                FakeSection anchor;
                anchor.name = anchorName;
                anchor.type = anchorKind;
                anchor.anchor = true;
                sections.push_back(anchor);
            }
            readSlotLine(line, sections.back());
        }
    }

    juce::StringArray written;
    for (const FakeSection& section : sections)
    {
        const bool again = revisited.contains(section.name);
        if (section.anchor && ! again)
            continue;
        juce::StringArray entries;
        for (int i = 0; i < section.slots.size(); ++i)
        {
            const juce::String grid = gridForEnergy(section.instruments[i], section.energy);
            juce::String entry = "\n    {\"slot\": " + juce::String(leadingInt(section.slots[i]))
                                 + ", \"bars\": " + (grid.isEmpty() ? "1" : "2")
                                 + ", \"mode\": " + (grid.isEmpty() ? "\"groove\"" : "\"sequenced\"");
            if (! section.anchor)
                entry += ", \"grid\": " + jsonText(grid);
            if (again && grid.isNotEmpty())
                entry += ", \"variant\": "
                         + jsonText(variantGrid(section.anchor ? defaultGrid(section.instruments[i]) : grid));
            entries.add(entry + "}");
        }
        written.add("  {\"type\": " + jsonText(section.type) + ", \"slots\": [" + entries.joinIntoString(",") + "]}");
    }
    return "{\"sections\": [\n" + written.joinIntoString(",\n") + "\n]}";
}

juce::String AiDryRun::cannedFills(const juce::String& user)
{
    int count = user.contains("THE FOURTH CALL. Write ")
                    ? leadingInt(user.fromFirstOccurrenceOf("THE FOURTH CALL. Write ", false, false))
                    : 0;
    if (count <= 0)
        count = 3;
    count = std::min(count, 6);
    const juce::StringArray slots = drumSlots(user);
    juce::StringArray fills;
    for (int i = 0; i < count; ++i)
        fills.add("  {\"name\": " + jsonText(kFills[i].first) + ", \"slots\": " + bandGrids(slots, kFills[i].second)
                  + "}");
    return "{\"fills\": [\n" + fills.joinIntoString(",\n") + "\n]}";
}

juce::String AiDryRun::cannedTransitions(const juce::String& user)
{
    const juce::StringArray slots = drumSlots(user);
    juce::StringArray names;
    bool inList = false;
    for (const juce::String& line : linesOf(user))
    {
        if (! inList)
        {
            inList = line.startsWith("THE SECTIONS");
            continue;
        }
        if (! line.startsWith("  "))
            break;
        names.add(line.trim().upToFirstOccurrenceOf(" (", false, false).trim());
    }
    juce::StringArray items;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& [name, grid] = kTransitions[i % 6];
        items.add("  {\"section\": " + jsonText(names[i]) + ", \"name\": " + jsonText(name)
                  + ", \"slots\": " + bandGrids(slots, grid) + "}");
    }
    return "{\"transitions\": [\n" + items.joinIntoString(",\n") + "\n]}";
}
} // namespace corvel::ui
