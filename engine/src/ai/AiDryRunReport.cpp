// The dry run's report texts: the sheet, the song, each writer's parts and the crates they fill.

#include "corvel/ai/AiDryRun.h"

#include "DryRunText.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Crates.h"
#include "corvel/library/Form.h"
#include "corvel/library/PartTexts.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
using namespace dryrun;

juce::String upper(const std::string& name) { return utf8(name).toUpperCase(); }

juce::String padLeft(const juce::String& text, int width)
{
    return juce::String::repeatedString(" ", std::max(0, width - text.length())) + text;
}
juce::String padRight(const juce::String& text, int width)
{
    return text + juce::String::repeatedString(" ", std::max(0, width - text.length()));
}
} // namespace

juce::String dryrun::partText(const Pattern& part, int instrument, int keyRoot)
{
    if (part.notes.empty())
        return "(groove)";
    if (instrument >= 0 && instrument <= 9)
        return utf8(library::formatDrumGrid(part.notes, barsOf(part)));
    return utf8(library::formatNoteList(part.notes, barsOf(part), keyRoot));
}

juce::String AiDryRun::sheetText() const
{
    const library::Target& t = sheet.target;
    const auto orDash
        = [](const std::optional<std::string>& value) { return value ? utf8(*value) : juce::String("-"); };
    juce::String out = "fromModel=yes" + dot() + "sheet=" + utf8(sheet.genreSheet) + dot()
                       + "tempo=" + (t.bpm ? juce::String(*t.bpm) : juce::String("-")) + dot() + "key=" + orDash(t.root)
                       + " " + orDash(t.scale) + dot() + "genre=" + orDash(t.genre) + "/" + orDash(t.genre2) + dot()
                       + "swing=" + juce::String(sheet.swing) + " (stored, not applied)" + dot()
                       + "energy=" + juce::String(sheet.energy) + dot() + "hero=" + juce::String(sheet.hero) + dot()
                       + "hero2=" + juce::String(sheet.hero2) + dot()
                       + "folder=" + (t.folder ? utf8(t.folder->first) : juce::String("-")) + "\n";
    out += "typed style words (the only track-level ones):";
    for (const std::string& word : t.styleTags)
        out += " " + utf8(word);
    out += "\nprogression:";
    const int root = keyRootOf(sheet);
    for (const library::Chord& chord : sheet.progression)
        out += " " + utf8(library::chordText(chord)) + "(" + juce::String(chord.beats)
               + ")=" + utf8(library::chordName(chord, root));
    out += "\n";
    for (int i = 0; i < 8; ++i)
    {
        const library::SlotAsk& slot = sheet.slots[size_t(i)];
        out += "slot " + juce::String(i) + ": ";
        if (slot.instrument < 0)
        {
            out += "-\n";
            continue;
        }
        out += instrumentName(slot.instrument) + dot() + "writer " + AiProducer::roleName(sheet.roles[size_t(i)])
               + dot() + "style";
        for (const std::string& word : slot.styleWords)
            out += " " + utf8(word);
        if (slot.folder)
            out += dot() + "own folder " + utf8(slot.folder->first);
        out += dot() + "intent: " + sheet.intents[size_t(i)] + "\n";
    }
    out += "wave 1 writers:";
    int heroRole = -1;
    if (sheet.hero >= 0 && sheet.hero < 8 && sheet.roles[size_t(sheet.hero)] >= 0)
    {
        heroRole = sheet.roles[size_t(sheet.hero)];
        out += " " + juce::String(AiProducer::roleName(heroRole));
    }
    if (sheet.hero2 >= 0 && sheet.hero2 < 8 && sheet.roles[size_t(sheet.hero2)] >= 0
        && sheet.roles[size_t(sheet.hero2)] != heroRole)
        out += " " + juce::String(AiProducer::roleName(sheet.roles[size_t(sheet.hero2)]));
    return out + "\n" + songText();
}

juce::String AiDryRun::songText() const
{
    const library::SongSheet& song = sheet.song;
    if (song.anchor < 0 || song.sections.empty() || size_t(song.anchor) >= song.sections.size())
        return library::wantsSong(songAsk.sections) ? "song: asked for and NOT parsed\n" : "song: none (LOOP)\n";
    const library::SongSection& anchor = song.sections[size_t(song.anchor)];
    juce::String out = "song: " + juce::String(int(song.sections.size())) + " sections, anchor " + utf8(anchor.name)
                       + " (" + library::sectionKindName(anchor.type) + ")\n";
    for (size_t i = 0; i < song.sections.size(); ++i)
    {
        const library::SongSection& s = song.sections[i];
        out += "  section " + juce::String(int(i)) + ": " + upper(s.name) + " (" + library::sectionKindName(s.type)
               + ")" + dot() + juce::String(s.bars) + " bars" + dot() + "energy " + juce::String(s.energy)
               + " (velocity x" + juce::String(library::energyVelocityScale(s.energy), 1) + ")";
        if (int(i) == song.anchor)
            out += dot() + "ANCHOR";
        if (s.fill)
            out += dot() + "fill out";
        out += dot() + "plays:";
        for (int j = 0; j < 8; ++j)
            if (s.plays[size_t(j)])
                out += " " + juce::String(j);
        if (! s.progression.empty())
        {
            out += dot() + "progression";
            for (const library::Chord& chord : s.progression)
                out += " " + utf8(library::chordText(chord)) + "(" + juce::String(chord.beats) + ")";
        }
        out += "\n";
        for (int j = 0; j < 8; ++j)
            if (s.plays[size_t(j)] && ! s.intents[size_t(j)].empty())
                out += "      strip " + juce::String(j) + ": " + utf8(s.intents[size_t(j)]) + "\n";
    }
    out += "  order:";
    for (size_t p = 0; p < song.order.size(); ++p)
    {
        const int index = song.order[p];
        if (index >= 0 && size_t(index) < song.sections.size())
            out += " " + upper(song.sections[size_t(index)].name) + (song.repeatsEarlier(int(p)) ? "'" : "");
    }
    return out + "  (' = a repeat visit, written as a variation)\n";
}

juce::String AiDryRun::sectionText(const SectionResult& result) const
{
    juce::String out;
    if (result.error.isNotEmpty())
        out += "error: " + result.error + "\n";
    const int root = keyRootOf(sheet);
    for (int j = 0; j < 8; ++j)
    {
        if (! result.strips[size_t(j)])
            continue;
        const Pattern& part = result.parts[size_t(j)];
        const int instrument = sheet.slots[size_t(j)].instrument;
        out += "slot " + juce::String(j) + ": " + instrumentName(instrument) + dot()
               + juce::String(int(part.notes.size())) + " notes" + dot() + juce::String(barsOf(part)) + " bars";
        if (! result.styles[size_t(j)].empty())
        {
            out += dot() + "style";
            for (const std::string& word : result.styles[size_t(j)])
                out += " " + utf8(word);
        }
        out += "\n    " + dryrun::partText(part, instrument, root) + "\n";
    }
    return out;
}

juce::String AiDryRun::crateText(const SectionResult& result) const
{
    const library::SheetHead ask = AiProducer::slotsForSection(sheet, result);
    const auto crates = library::cratesForSheet(library.index(), ask, crateSeed, servedRing);
    juce::String out;
    for (int i = 0; i < library::kCrateSlots; ++i)
    {
        const library::Crate& crate = crates[size_t(i)];
        if (crate.empty())
            continue;
        const library::SlotAsk& slot = ask.slots[size_t(i)];
        const bool own = slot.folder.has_value();
        const auto folder = own ? slot.folder : ask.target.folder;
        int under = 0;
        for (const library::CrateEntry& entry : crate)
            under += folder && library::isUnderFolder(entry.path, *folder) ? 1 : 0;
        out += "  crate, slot " + juce::String(i) + " (" + instrumentName(slot.instrument) + ", "
               + (slot.hasPart ? "sequenced" : "groove") + "): " + juce::String(int(crate.size()))
               + " picks, repeat penalty " + (servedRing != nullptr ? "ON" : "off");
        if (folder)
            out += dot() + "folder " + utf8(folder->first) + (own ? " (this strip's own)" : "") + ": "
                   + juce::String(under) + " of " + juce::String(int(crate.size())) + " picks";
        out += "\n";
        int k = 0;
        for (const library::CrateEntry& entry : crate)
        {
            ++k;
            const library::SampleTags* row = library.find(entry.path);
            if (row == nullptr)
                continue;
            const bool inFolder = folder && library::isUnderFolder(entry.path, *folder);
            const juce::String kind = ! row->kind.value ? "?     " : *row->kind.value == 0 ? "loop  " : "1-shot";
            out += "    " + padLeft(juce::String(k), 2) + ". " + (entry.wild ? "WILD  " : "ranked") + " score "
                   + padLeft(juce::String(row->score(ask.target, slot), 2), 6) + dot() + (inFolder ? "PACK" : "    ")
                   + dot() + kind + dot()
                   + (row->bpm.value ? padLeft(juce::String(*row->bpm.value), 3) : juce::String("  -")) + dot()
                   + padRight(row->genre.value ? utf8(*row->genre.value) : "-", 10) + dot()
                   + padRight(row->style.value ? utf8(*row->style.value) : "-", 22) + dot() + utf8(row->fileName())
                   + "\n";
        }
    }
    return out;
}
} // namespace corvel::ui
