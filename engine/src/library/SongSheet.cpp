#include "corvel/library/SongSheet.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
bool isStrip(int strip) { return strip >= 0 && strip < kCreateStrips; }

bool anyStrip(const StripFlags& strips) { return std::find(strips.begin(), strips.end(), true) != strips.end(); }

/** The first `limit` characters of UTF-8 text; a character is never split. */
std::string cutCharacters(const std::string& text, size_t limit)
{
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && chars++ == limit)
            return text.substr(0, i);
    }
    return text;
}

int pinnedOr(const PinnedEnergies& pinned, int kind, int otherwise)
{
    const int energy = pinned[size_t(kind)] >= 1 ? pinned[size_t(kind)] : otherwise;
    return std::min(energy, 5);
}

StripFlags playsOf(const SongBlockSection& raw, const StripFlags& strips)
{
    StripFlags plays{};
    for (const int strip : raw.plays)
        if (isStrip(strip) && strips[size_t(strip)])
            plays[size_t(strip)] = true;
    return anyStrip(plays) ? plays : strips;
}

SongSection sectionFromAnswer(const SongBlockSection& raw, int kind, const PinnedEnergies& pinned, const Form& form,
                              const StripFlags& strips)
{
    SongSection section;
    section.type = kind;
    section.name = form.hasSection(kind) ? form.sectionName(kind)
                   : ! raw.name.empty()  ? raw.name
                                         : std::string(sectionKindName(kind));
    section.bars = raw.bars >= 1 ? std::min(raw.bars, kMaxStepBars) : form.barsFor(kind);
    if (pinned[size_t(kind)] >= 1 || raw.energy >= 1)
        section.energy = pinnedOr(pinned, kind, raw.energy);
    else
        section.energy = defaultEnergy(kind);
    section.plays = playsOf(raw, strips);
    for (size_t strip = 0; strip < kCreateStrips; ++strip)
        if (section.plays[strip])
            section.intents[strip] = cutCharacters(raw.intents[strip], kMaxIntentChars);
    const size_t chords = std::min(raw.progression.size(), size_t(kMaxSectionChords));
    section.progression.assign(raw.progression.begin(), raw.progression.begin() + long(chords));
    section.fill = raw.fill;
    return section;
}

SongSection defaultSection(int kind, const PinnedEnergies& pinned, const Form& form, const StripFlags& strips)
{
    SongSection section;
    section.type = kind;
    section.name = form.sectionName(kind);
    section.bars = form.barsFor(kind);
    section.energy = pinnedOr(pinned, kind, defaultEnergy(kind));
    section.plays = strips;
    return section;
}

void fillBandFrom(SongSheet& sheet, const std::vector<int>& band, const StripFlags& strips)
{
    constexpr int kMaxFillBand = 5;
    int set = 0;
    for (const int strip : band)
    {
        if (set == kMaxFillBand)
            break;
        if (isStrip(strip) && strips[size_t(strip)] && ! sheet.fillBand[size_t(strip)])
        {
            sheet.fillBand[size_t(strip)] = true;
            ++set;
        }
    }
}

int anchorFor(const SongSheet& sheet, const std::string& word)
{
    if (const auto kind = parseSectionKind(word))
        if (const int index = sheet.indexOfKind(*kind); index >= 0)
            return index;
    const int chorus = sheet.indexOfKind(3);
    return chorus >= 0 ? chorus : 0;
}

void orderFor(SongSheet& sheet, const std::vector<std::string>& words, const Form& form)
{
    for (const std::string& word : words)
        if (const auto kind = parseSectionKind(word))
            if (const int index = sheet.indexOfKind(*kind); index >= 0)
                sheet.order.push_back(index);
    if (sheet.order.empty())
        for (const int kind : form.order)
            if (const int index = sheet.indexOfKind(kind); index >= 0)
                sheet.order.push_back(index);
    if (sheet.order.empty())
        for (int index = 0; index < int(sheet.sections.size()); ++index)
            sheet.order.push_back(index);
    std::vector<bool> visited(sheet.sections.size(), false);
    for (const int index : sheet.order)
        visited[size_t(index)] = true;
    for (size_t index = 0; index < visited.size(); ++index)
        if (! visited[index])
            sheet.order.push_back(int(index));
}
} // namespace

int SongSheet::indexOfKind(int kind) const
{
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].type == kind)
            return int(i);
    return -1;
}

std::vector<int> SongSheet::sectionsInOrder() const
{
    std::vector<int> distinct;
    for (const int index : order)
        if (index >= 0 && index < int(sections.size())
            && std::find(distinct.begin(), distinct.end(), index) == distinct.end())
            distinct.push_back(index);
    return distinct;
}

bool SongSheet::repeatsEarlier(int position) const
{
    if (position <= 0 || position >= int(order.size()))
        return false;
    const auto end = order.begin() + position;
    return std::find(order.begin(), end, order[size_t(position)]) != end;
}

SongPlan SongSheet::planSteps(const std::vector<int>& columns) const
{
    SongPlan plan;
    if (anchor < 0 || sections.empty() || order.empty())
        return plan;
    for (int position = 0; position < int(order.size()); ++position)
    {
        const int s = order[size_t(position)];
        if (s < 0 || s >= int(sections.size()) || s >= int(columns.size()) || columns[size_t(s)] < 0)
            continue;
        const int bars = std::clamp(sections[size_t(s)].bars, kMinStepBars, kMaxStepBars);
        plan.push_back({ columns[size_t(s)], bars, sections[size_t(s)].type, repeatsEarlier(position) });
    }
    return plan;
}

bool wantsSong(const SectionSwitches& switches)
{
    return std::find(switches.begin(), switches.end(), true) != switches.end();
}

SongSheet makeSongSheet(const SongBlock& block, const SectionSwitches& switches, const PinnedEnergies& pinned,
                        const Form& form, const StripFlags& strips)
{
    SongSheet sheet;
    if (! wantsSong(switches))
        return sheet;
    for (const SongBlockSection& raw : block.sections)
    {
        const auto kind = parseSectionKind(raw.type);
        if (! kind || ! switches[size_t(*kind)] || sheet.indexOfKind(*kind) >= 0)
            continue;
        sheet.sections.push_back(sectionFromAnswer(raw, *kind, pinned, form, strips));
    }
    for (int kind = 0; kind < kSectionKindCount; ++kind)
        if (switches[size_t(kind)] && sheet.indexOfKind(kind) < 0)
            sheet.sections.push_back(defaultSection(kind, pinned, form, strips));

    if (sheet.sections.empty() || ! anyStrip(strips))
        return sheet;
    fillBandFrom(sheet, block.fillBand, strips);
    sheet.anchor = anchorFor(sheet, block.anchor);
    orderFor(sheet, block.order, form);
    return sheet;
}

float energyVelocityScale(int energy) { return float(std::clamp(energy, 1, 5)) * 0.1f + 0.5f; }
} // namespace corvel::library
