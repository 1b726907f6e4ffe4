// The dry run's song blocks: each arranger's sections, the fill crate, the transitions and the
// scene row the song would land as.

#include "corvel/ai/AiDryRun.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Form.h"
#include "corvel/library/PartTexts.h"
#include "corvel/session/PlanText.h"

#include "DryRunText.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
using namespace dryrun;

juce::String upperName(const library::SongSheet& song, size_t section)
{
    return section < song.sections.size() ? utf8(song.sections[section].name).toUpperCase() : juce::String();
}

juce::String bandSlots(const library::Fill& fill)
{
    juce::String out;
    for (int i = 0; i < 8; ++i)
        if (! fill.notes[size_t(i)].empty())
            out += " slot " + juce::String(i) + " " + juce::String(int(fill.notes[size_t(i)].size())) + " notes";
    return out;
}
} // namespace

juce::String AiDryRun::arrangerPartText(const SectionParts& record, size_t section, const juce::String& suffix) const
{
    juce::String out;
    const int root = keyRootOf(sheet);
    for (int j = 0; j < 8; ++j)
    {
        if (! record.written[size_t(j)])
            continue;
        const Pattern& part = record.parts[size_t(j)];
        const int instrument = sheet.slots[size_t(j)].instrument;
        out += "  " + upperName(sheet.song, section) + suffix + " slot " + juce::String(j) + ": "
               + instrumentName(instrument) + dot() + juce::String(int(part.notes.size())) + " notes" + dot()
               + juce::String(barsOf(part)) + " bars";
        if (! part.notes.empty())
        {
            float peak = 0.0f;
            for (const Note& note : part.notes)
                peak = std::max(peak, note.vel);
            out += dot() + "peak velocity " + juce::String(peak, 2);
        }
        out += "\n      " + dryrun::partText(part, instrument, root) + "\n";
    }
    return out;
}

juce::String AiDryRun::arrangerText(const SongResult& result) const
{
    juce::String out;
    if (result.error.isNotEmpty())
        out += "error: " + result.error + "\n";
    for (size_t i = 0; i < result.parts.size(); ++i)
        out += arrangerPartText(result.parts[i], i, {});
    for (size_t i = 0; i < result.variants.size(); ++i)
        out += arrangerPartText(result.variants[i], i, "' (variant)");
    return out;
}

juce::String AiDryRun::fillsText(const FillsResult& result) const
{
    juce::String out = result.fromProducer ? "from the producer" : "from the genre sheet";
    if (result.error.isNotEmpty())
        out += " (the call failed: " + result.error + ")";
    out += "\n";
    for (const library::Fill& fill : result.fills)
        out += "  " + utf8(fill.name) + ":" + bandSlots(fill) + "\n";
    if (result.fills.empty())
        out += "  (none)\n";
    return out;
}

juce::String AiDryRun::transitionsText(const TransResult& result) const
{
    juce::String out;
    if (result.error.isNotEmpty())
        out += "(the call failed: " + result.error + ")\n";
    for (const library::Transition& t : result.transitions)
    {
        out += "  " + utf8(t.fill.name) + " (section " + juce::String(t.section);
        if (t.section >= 0 && size_t(t.section) < sheet.song.sections.size())
            out += ", " + utf8(sheet.song.sections[size_t(t.section)].name);
        out += "):" + bandSlots(t.fill) + "\n";
    }
    if (result.transitions.empty())
        out += "  (none)\n";
    return out;
}

juce::String AiDryRun::rowText() const
{
    const library::SongSheet& song = sheet.song;
    if (song.anchor < 0 || song.sections.empty())
        return {};
    juce::String out = "\n===== the row, as it would land =====\n";
    const std::vector<int> columns = song.sectionsInOrder();
    std::vector<int> columnOf(song.sections.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const size_t s = size_t(columns[c]);
        columnOf[s] = int(c);
        const library::SongSection& section = song.sections[s];
        out += "cell " + juce::String(int(c)) + ": " + upperName(song, s) + " ("
               + library::sectionKindName(section.type) + (int(s) == song.anchor ? ", anchor" : "") + ")" + dot()
               + juce::String(section.bars) + " bars" + dot() + "running:";
        for (int j = 0; j < 8; ++j)
            if (section.plays[size_t(j)] && sheet.slots[size_t(j)].instrument >= 0)
                out += " " + juce::String(j);
        out += "\n";
        for (int j = 0; j < 8; ++j)
        {
            if (! section.plays[size_t(j)] || sheet.slots[size_t(j)].instrument < 0)
                continue;
            const Pattern* arranged = nullptr;
            const Pattern* variant = nullptr;
            for (const SongResult& r : songResults)
            {
                if (s < r.parts.size() && r.parts[s].written[size_t(j)])
                    arranged = &r.parts[s].parts[size_t(j)];
                if (s < r.variants.size() && r.variants[s].written[size_t(j)])
                    variant = &r.variants[s].parts[size_t(j)];
            }
            out += "    strip " + juce::String(j) + " " + instrumentName(sheet.slots[size_t(j)].instrument) + ": "
                   + (arranged != nullptr ? juce::String(int(arranged->notes.size())) + " notes, arranged"
                                          : juce::String("the anchor's part"));
            if (variant != nullptr)
                out += dot() + "variant " + juce::String(int(variant->notes.size())) + " notes";
            out += "\n";
        }
    }
    return out + "plan: " + utf8(library::formatPlan(song.planSteps(columnOf))) + "  (col:bars[:type[:variant]])\n";
}
} // namespace corvel::ui
