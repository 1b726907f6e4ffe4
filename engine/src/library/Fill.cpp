#include "corvel/library/Fill.h"

#include "corvel/library/FencedBlocks.h"
#include "corvel/library/PartNotes.h"
#include "corvel/library/StepGrid.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
constexpr size_t kLabelBytes = 12;
constexpr double kBarBeats = 4.0;
constexpr std::string_view kEmDash = "—";

std::string_view trimLabel(std::string_view text)
{
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (! text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

void dropTrailingBlanksAndCommas(std::string& text)
{
    while (! text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
}

bool isSmallWord(std::string_view word)
{
    static constexpr std::string_view kSmallWords[]
        = { "THE", "A", "AN", "AND", "INTO", "IN", "ON", "OF", "TO", "WITH", "THEN", "FOR" };
    return std::find(std::begin(kSmallWords), std::end(kSmallWords), word) != std::end(kSmallWords);
}

/** The first `bytes` bytes, backed off so that no UTF-8 character is cut in two: a label that is
    not valid UTF-8 would break every text view that shows it. */
std::string_view headBytes(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string shortenLabel(std::string label)
{
    const std::string_view head(label.data(), std::min(label.size(), kLabelBytes));
    const size_t blank = head.rfind(' ');
    label = blank == std::string_view::npos ? std::string(headBytes(label, kLabelBytes)) : label.substr(0, blank);
    while (true)
    {
        dropTrailingBlanksAndCommas(label);
        const size_t last = label.rfind(' ');
        if (label.empty() || last == std::string::npos || ! isSmallWord(std::string_view(label).substr(last + 1)))
            return label;
        label.erase(last);
    }
}

bool isPitched(int instrument) { return instrument >= 10; }
} // namespace

bool Fill::hasNotes() const
{
    return std::any_of(notes.begin(), notes.end(), [](const NoteList& list) { return ! list.empty(); });
}

std::string fillButtonName(std::string_view name)
{
    name = trimLabel(name);
    if (const size_t dash = name.find(kEmDash); dash != std::string_view::npos)
        name = trimLabel(name.substr(dash + kEmDash.size()));
    std::string label(name);
    for (char& c : label)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    if (label.size() > kLabelBytes)
        label = shortenLabel(std::move(label));
    dropTrailingBlanksAndCommas(label);
    return label.empty() ? "FILL" : label;
}

int drumVoiceInstrument(std::string_view word)
{
    word = trimLabel(word);
    std::string key(word);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    static constexpr std::pair<std::string_view, int> kVoices[] = {
        { "kick", 0 }, { "tom", 1 },  { "htom", 1 }, { "snare", 2 },  { "rim", 2 },   { "clap", 3 },
        { "perc", 4 }, { "chat", 5 }, { "ohat", 5 }, { "shaker", 6 }, { "crash", 7 }, { "ride", 7 },
    };
    for (const auto& [voice, instrument] : kVoices)
        if (voice == key)
            return instrument;
    return -1;
}

NoteList parseFillGrid(std::string_view grid, int instrument, int root)
{
    const bool pitched = isPitched(instrument);
    GridPart read = pitched ? parseMelodicGrid(grid, instrument != 13) : parseDrumGrid(grid);
    if (! read.ok)
    {
        GridPart other = pitched ? parseDrumGrid(grid) : parseMelodicGrid(grid, false);
        if (other.ok && ! other.notes.empty())
            read = std::move(other);
    }
    NoteList notes = sanitisePart(read.notes, instrument, 1, root);
    NoteList inBar;
    for (Note note : notes)
    {
        if (! (note.start >= 0.0 && note.start < kBarBeats))
            continue;
        note.len = std::min(note.len, kBarBeats - note.start);
        inBar.push_back(note);
    }
    return inBar;
}

std::vector<Fill> sheetFills(std::string_view sheetText, const int bandInstrument[8], int count)
{
    std::vector<Fill> fills;
    if (count <= 0)
        return fills;
    for (const SheetPattern& block : parseSheetPatterns(sheetText))
    {
        if (int(fills.size()) >= count)
            break;
        std::string lowered = block.name;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (lowered.rfind("fill", 0) != 0)
            continue;
        Fill fill;
        fill.name = fillButtonName(block.name);
        bool used[8] = {};
        for (const auto& [word, text] : block.lanes)
        {
            const int instrument = drumVoiceInstrument(word);
            if (instrument < 0)
                continue;
            for (int strip = 0; strip < 8; ++strip)
            {
                if (used[strip] || bandInstrument[strip] != instrument)
                    continue;
                fill.notes[size_t(strip)] = parseFillGrid(text, instrument, -1);
                used[strip] = true;
                break;
            }
        }
        if (fill.hasNotes())
            fills.push_back(std::move(fill));
    }
    return fills;
}
} // namespace corvel::library
