// The song calls' prompts (arranger, fills, transitions) and the readers of their answers.

#include "corvel/ai/AiProducer.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/PartTexts.h"
#include "corvel/project/JsonReading.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr const char* kUnreadable = "a reply came back in a shape this build could not read";

juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }
juce::String utf8(const std::string& text) { return corvel::io::decodeUtf8(text); }

int keyRootOf(const AiProducer::Sheet& sheet)
{
    return sheet.target.root ? library::pitchClass(*sheet.target.root) : -1;
}

juce::String nameOf(const library::SongSheet& song, int section)
{
    return section >= 0 && size_t(section) < song.sections.size()
               ? utf8(song.sections[size_t(section)].name).toUpperCase()
               : juce::String();
}

juce::String kindOf(const library::SongSection& section)
{
    return section.type >= 0 && section.type < library::kSectionKindCount
               ? juce::String(library::sectionKindName(section.type))
               : juce::String("?");
}

int barsOf(const Pattern& part) { return std::max(1, int(std::lround(part.lengthBeats / 4.0))); }

/** The part as the prompts show it, or `groove` when it has no notes. */
juce::String partShown(const Pattern& part, int instrument, int root, const char* groove)
{
    if (part.notes.empty())
        return utf8(groove);
    if (instrument >= 0 && instrument <= 9)
        return utf8(library::formatDrumGrid(part.notes, barsOf(part))) + "\n";
    return utf8(library::formatNoteList(part.notes, barsOf(part), root)) + "\n";
}

/** " A→B" for every seam of the play order, repeats written again. */
juce::String seams(const library::SongSheet& song)
{
    juce::String out;
    for (size_t p = 0; p + 1 < song.order.size(); ++p)
        out += " " + nameOf(song, song.order[p]) + utf8("→") + nameOf(song, song.order[p + 1]);
    return out;
}

/** The fill band's lines of the fills and transitions prompts. */
juce::String bandLines(const AiProducer& producer, const char* groove)
{
    const std::lock_guard<std::mutex> hold(producer.partsLock);
    juce::String out;
    const int root = keyRootOf(producer.sheet);
    for (int n = 0; n < AiProducer::kStrips; ++n)
    {
        const int instrument = producer.sheet.slots[size_t(n)].instrument;
        if (! producer.fillBand[size_t(n)] || instrument < 0)
            continue;
        out += "slot " + juce::String(n) + ": " + AiProducer::instrumentWord(instrument) + ": "
               + partShown(producer.writtenParts[size_t(n)], instrument, root, groove);
    }
    return out;
}

/** The strip of a reply's slot element, or -1: a number strictly inside ±1000000, cut toward zero. */
int stripOf(const juce::var& element)
{
    const double slot = AiProducer::numberOf(element, "slot", -1);
    if (! (slot > -1000000.0 && slot < 1000000.0))
        return -1;
    const int n = int(std::trunc(slot));
    return n >= 0 && n < AiProducer::kStrips ? n : -1;
}

/** The band strips' one-bar grids of one fill or transition entry. */
void readBandGrids(const juce::var& entry, const bool band[8], const AiProducer::Sheet& sheet, int root,
                   library::Fill& fill)
{
    if (const juce::Array<juce::var>* slots = entry["slots"].getArray())
        for (const juce::var& element : *slots)
        {
            const int n = stripOf(element);
            if (n < 0 || ! band[n] || sheet.slots[size_t(n)].instrument < 0)
                continue;
            if (const auto grid = AiProducer::textOf(element, "grid"))
                fill.notes[size_t(n)]
                    = library::parseFillGrid(grid->toStdString(), sheet.slots[size_t(n)].instrument, root);
        }
}
} // namespace

juce::String& AiProducer::songPrompt(juce::String& prompt, int role) const
{
    const library::SongSheet& song = sheet.song;
    if (song.anchor < 0 || size_t(song.anchor) >= song.sections.size())
        return prompt;
    const library::SongSection& anchor = song.sections[size_t(song.anchor)];
    const juce::String dash = utf8(" — ");
    const int root = keyRootOf(sheet);

    prompt += sessionSheet();
    prompt
        += utf8("\nTHE SONG — THE THIRD CALL. The anchor section is ") + nameOf(song, song.anchor) + " ("
           + kindOf(anchor) + "), " + juce::String(anchor.bars) + " bars, energy " + juce::String(anchor.energy)
           + ": your parts for it are written and playing (YOUR ANCHOR PARTS, below). Write every section below as a "
             "named variation of them.\n";
    for (size_t s = 0; s < song.sections.size(); ++s)
    {
        if (int(s) == song.anchor)
            continue;
        const library::SongSection& section = song.sections[s];
        prompt += "\nsection " + nameOf(song, int(s)) + " (" + kindOf(section) + "), " + juce::String(section.bars)
                  + " bars, energy " + juce::String(section.energy) + ". The band:";
        for (int n = 0; n < kStrips; ++n)
            if (section.plays[size_t(n)])
                prompt += " " + juce::String(n);
        prompt += "\n";
        for (int n = 0; n < kStrips; ++n)
        {
            if (sheet.roles[size_t(n)] != role)
                continue;
            prompt += "  slot " + juce::String(n) + ": " + instrumentWord(sheet.slots[size_t(n)].instrument);
            if (section.plays[size_t(n)])
                prompt
                    += (section.intents[size_t(n)].empty() ? juce::String() : dash + utf8(section.intents[size_t(n)]))
                       + "\n";
            else
                prompt += dash + "OUT in this section: write nothing for it\n";
        }
        if (! section.progression.empty())
        {
            prompt += "  harmony: THIS section's own progression (semitones from the root, beats):";
            for (const library::Chord& chord : section.progression)
                prompt += " " + utf8(library::chordText(chord)) + "(" + juce::String(chord.beats) + ")";
            if (root >= 0)
            {
                prompt += "  =";
                for (const library::Chord& chord : section.progression)
                    prompt += " " + utf8(library::chordName(chord, root));
            }
            prompt += "\n";
        }
    }
    prompt += "\nTHE ORDER:";
    for (const int s : song.order)
        prompt += " " + nameOf(song, s);
    prompt += "\n";

    std::vector<int> repeated;
    for (size_t p = 0; p < song.order.size(); ++p)
        if (song.repeatsEarlier(int(p)) && std::find(repeated.begin(), repeated.end(), song.order[p]) == repeated.end())
            repeated.push_back(song.order[p]);
    if (! repeated.empty())
    {
        prompt += "The order visits";
        for (const int s : repeated)
            prompt += " " + nameOf(song, s);
        prompt
            += " more than once: for each, also write a \"variant\" grid per strip of yours that plays there, a small "
               "variation of that section's own part (a different last bar, a changed hat, one note moved). For the "
               "anchor write only the variant.\n";
    }

    prompt += "\nYOUR ANCHOR PARTS (" + nameOf(song, song.anchor) + ", as written and playing):\n";
    {
        const std::lock_guard<std::mutex> hold(partsLock);
        for (int n = 0; n < kStrips; ++n)
        {
            if (sheet.roles[size_t(n)] != role)
                continue;
            const Pattern& part = writtenParts[size_t(n)];
            const int bars = barsOf(part);
            const int instrument = sheet.slots[size_t(n)].instrument;
            prompt += "slot " + juce::String(n) + ": " + instrumentWord(instrument) + " (" + juce::String(bars)
                      + (bars == 1 ? " bar): " : " bars): ")
                      + partShown(part, instrument, root,
                                  "groove — the sample plays itself; stays groove in every section (no grid)\n");
        }
    }
    prompt += "(semitones from the root as you write them; `-` holds, `+` joins notes that sound together)\n";
    return prompt;
}

SongResult AiProducer::parseSongReply(int role, const juce::String& reply, const Sheet& sheet)
{
    const library::SongSheet& song = sheet.song;
    SongResult result;
    result.role = role;
    for (int i = 0; i < kStrips; ++i)
        result.strips[size_t(i)] = sheet.roles[size_t(i)] == role;
    result.parts.resize(song.sections.size());
    result.variants.resize(song.sections.size());
    if (song.anchor < 0 || song.sections.empty())
    {
        result.error = "no song on the sheet";
        return result;
    }
    const juce::var answer = project::parseReplyJson(reply);
    const juce::Array<juce::var>* entries = answer.isObject() ? answer["sections"].getArray() : nullptr;
    if (entries == nullptr)
    {
        result.error = kUnreadable;
        return result;
    }

    const int root = keyRootOf(sheet);
    for (const juce::var& entry : *entries)
    {
        const auto word = textOf(entry, "type") ? textOf(entry, "type") : textOf(entry, "name");
        if (! word)
            continue;
        int s = -1;
        if (const auto kind = library::parseSectionKind(word->toStdString()))
            s = song.indexOfKind(*kind);
        if (s < 0)
            for (size_t i = 0; i < song.sections.size(); ++i)
                if (utf8(song.sections[i].name).equalsIgnoreCase(word->trim()))
                    s = int(i);
        if (s < 0)
            continue;
        const library::SongSection& section = song.sections[size_t(s)];
        const float scale = library::energyVelocityScale(section.energy);
        const juce::Array<juce::var>* slots = entry["slots"].getArray();
        if (slots == nullptr)
            continue;
        for (const juce::var& element : *slots)
        {
            const int n = stripOf(element);
            if (n < 0 || sheet.roles[size_t(n)] != role || ! section.plays[size_t(n)]
                || sheet.slots[size_t(n)].instrument < 0)
                continue;
            const int instrument = sheet.slots[size_t(n)].instrument;
            if (s != song.anchor)
            {
                Pattern& part = result.parts[size_t(s)].parts[size_t(n)];
                readPart(element, instrument, root, "grid", part);
                notes::scaleVelocities(part.notes, scale);
                result.parts[size_t(s)].written[size_t(n)] = true;
            }
            if (element.hasProperty("variant"))
            {
                Pattern variant;
                if (readPart(element, instrument, root, "variant", variant))
                {
                    notes::scaleVelocities(variant.notes, scale);
                    result.variants[size_t(s)].parts[size_t(n)] = std::move(variant);
                    result.variants[size_t(s)].written[size_t(n)] = true;
                }
            }
        }
    }
    return result;
}

juce::String& AiProducer::fillsPrompt(juce::String& prompt) const
{
    prompt += sessionSheet();
    prompt
        += utf8("\nTHE FILLS — THE FOURTH CALL. Write ") + juce::String(fillCount)
           + utf8(
               " different ONE-BAR fills for the seams of this song, and give each one a SHORT NAME the musician "
               "will read on a button (two words at most: SNARE ROLL, KICK OUT, THE CUT, TOM RUN, CRASH IN). Each "
               "fill is the LAST BAR of a section, played once in place of the part's own last bar — never "
               "a loop, never a new idea. They must differ from each other: one that rolls, one that takes something "
               "out, one that cuts. Write them in the order you would use them, the most ordinary one first.\n");
    if (! sheet.song.order.empty())
        prompt += "THE SEAMS this song has:" + seams(sheet.song) + "\n";
    prompt += utf8(
        "\nTHE FILL BAND the producer chose — these strips and NO OTHER, with the anchor part each one "
        "is playing. **Every strip that is not on this list is SILENT for the fill bar**, so what you write here "
        "is the whole of what anyone hears:\n");
    prompt += bandLines(*this, "groove — the sample plays itself; it takes NO fill, leave it out\n");
    prompt
        += utf8("\nEvery grid is ONE bar — sixteen steps, no more: a note past the bar line would play over "
                "the next section's downbeat, which is the one thing a fill exists to set up. A strip of the band may "
                "sit out one fill — the kick dropping IS a fill — but nothing outside the band is "
                "yours to write, and the rest of the track is not playing under you. The GENRE SHEET's own "
                "“"
                "Fills” examples are the house style; do not copy them back.\n\nReply with ONLY "
                "this JSON object:\n{\"fills\": [{\"name\": the short name, \"slots\": [{\"slot\": the strip number, "
                "\"grid\": the one-bar fill}, one entry per strip of yours this fill speaks for]}, ")
           + juce::String(fillCount) + " entries]}\n";
    return prompt;
}

FillsResult AiProducer::parseFillsReply(const bool band[8], const juce::String& reply, const Sheet& sheet, int count)
{
    FillsResult result;
    const juce::var answer = project::parseReplyJson(reply);
    const juce::Array<juce::var>* entries = answer.isObject() ? answer["fills"].getArray() : nullptr;
    if (entries == nullptr)
    {
        result.error = kUnreadable;
        return result;
    }
    const int root = keyRootOf(sheet);
    const size_t wanted = size_t(std::max(count, 1));
    for (const juce::var& entry : *entries)
    {
        if (result.fills.size() >= wanted)
            break;
        library::Fill fill;
        fill.name = library::fillButtonName(textOf(entry, "name").value_or("").toStdString());
        readBandGrids(entry, band, sheet, root, fill);
        if (fill.hasNotes())
            result.fills.push_back(std::move(fill));
    }
    if (result.fills.empty())
        result.error = "the fills reply named no strip this band has";
    else
        result.fromProducer = true;
    return result;
}

juce::String& AiProducer::transPrompt(juce::String& prompt) const
{
    const library::SongSheet& song = sheet.song;
    prompt += sessionSheet();
    prompt += utf8(
        "\nTHE TRANSITIONS — THE FIFTH CALL. Write ONE one-bar transition for EACH section listed "
        "below: the bar that ENDS that section and hands the next one its downbeat. It is not a fill on a "
        "button — nobody presses it, the song plays it every time it leaves that section, so it has "
        "to be right the tenth time it comes round and not just the first. Each one belongs to ITS section: the "
        "bar that leaves a verse lifts, the bar that leaves a chorus lands or empties out, the bar that leaves a "
        "build-up is the one that lets go.\n");
    if (! song.order.empty())
        prompt += "WHERE EACH ONE GOES, in play order:" + seams(song) + "\n";
    prompt += "\nTHE SECTIONS, each with the word to answer with and how long it runs:\n";
    for (size_t s = 0; s < song.sections.size(); ++s)
        prompt += "  " + nameOf(song, int(s)) + " (" + kindOf(song.sections[s]) + "), "
                  + juce::String(song.sections[s].bars) + " bars, energy " + juce::String(song.sections[s].energy)
                  + "\n";
    prompt
        += utf8("\nTHE SAME BAND as the fills — these strips and NO OTHER, with the anchor part each one is "
                "playing. **Every strip that is not on this list is SILENT for the transition bar**, so what you write "
                "here is the whole of what anyone hears:\n");
    prompt += bandLines(*this, "groove — the sample plays itself; it takes NO transition, leave it out\n");
    prompt
        += utf8("\nEvery grid is ONE bar — sixteen steps, no more. A note past the bar line plays over the "
                "next section's downbeat, which is the one thing a transition exists to set up. Make them DIFFERENT "
                "from each other: a song whose every seam is the same bar has one transition, not four. A strip of the "
                "band may sit out one of them — everything dropping but the kick IS a transition — "
                "but nothing outside the band is yours to write.\n\nGive each one a SHORT NAME for what the bar DOES, "
                "the way a fill is named — LIFT, CUT, DROP OUT, SWEEP, TURN. **Not the section's name**: the "
                "cell already sits in that section's column and reading the word twice tells a musician nothing. "
                "Twelve characters at the most.\n\nReply with ONLY this JSON object:\n{\"transitions\": [{\"section\": "
                "the section's word exactly as listed, \"name\": the short name, \"slots\": [{\"slot\": the strip "
                "number, \"grid\": the one-bar transition}, one entry per strip of the band this one speaks for]}, one "
                "entry per section listed]}\n");
    return prompt;
}

TransResult AiProducer::parseTransReply(const bool band[8], const juce::String& reply, const Sheet& sheet)
{
    const library::SongSheet& song = sheet.song;
    TransResult result;
    const juce::var answer = project::parseReplyJson(reply);
    const juce::Array<juce::var>* entries = answer.isObject() ? answer["transitions"].getArray() : nullptr;
    if (entries == nullptr)
    {
        result.error = kUnreadable;
        return result;
    }
    const int root = keyRootOf(sheet);
    std::vector<bool> taken(song.sections.size(), false);
    for (const juce::var& entry : *entries)
    {
        const auto text = textOf(entry, "section");
        if (! text)
            continue;
        const std::string word = text->toLowerCase().toStdString();
        int s = -1;
        for (size_t i = 0; i < song.sections.size(); ++i)
            if (utf8(song.sections[i].name).toLowerCase().toStdString() == word)
                s = int(i);
        if (s < 0)
            if (const auto kind = library::parseSectionKind(word))
                for (size_t i = 0; i < song.sections.size(); ++i)
                    if (song.sections[i].type == *kind)
                        s = int(i);
        if (s < 0 || taken[size_t(s)])
            continue;
        library::Transition transition;
        transition.section = s;
        transition.fill.name = library::fillButtonName(textOf(entry, "name").value_or("").toStdString());
        if (transition.fill.name == "FILL")
            transition.fill.name = defaultTransitionName(sheet, s);
        readBandGrids(entry, band, sheet, root, transition.fill);
        if (transition.fill.hasNotes())
        {
            taken[size_t(s)] = true;
            result.transitions.push_back(std::move(transition));
        }
    }
    if (result.transitions.empty())
        result.error = "the transitions reply named no section of this song";
    return result;
}

std::string AiProducer::defaultTransitionName(const Sheet& sheet, int section)
{
    const library::SongSheet& song = sheet.song;
    for (size_t p = 0; p + 1 < song.order.size(); ++p)
    {
        if (song.order[p] != section)
            continue;
        const int next = song.order[p + 1];
        if (section < 0 || size_t(section) >= song.sections.size() || next < 0 || size_t(next) >= song.sections.size())
            break;
        const auto seam = sheet.form.transition(song.sections[size_t(section)].type, song.sections[size_t(next)].type);
        if (seam && *seam == library::kSeamCut)
            return "CUT";
        if (seam && *seam == library::kSeamCrash)
            return "CRASH";
        break;
    }
    return "MOVE";
}
} // namespace corvel::ui
