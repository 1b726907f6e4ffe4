#include "corvel/library/Chords.h"

#include "corvel/library/CanonicalWords.h"

#include "DocText.h"

#include <algorithm>
#include <cctype>

namespace corvel::library
{
namespace
{
constexpr const char* kPitchNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const ChordQuality* findQuality(std::string_view name)
{
    for (const ChordQuality& q : chordQualities())
        if (q.name == name)
            return &q;
    return nullptr;
}
} // namespace

const std::vector<ChordQuality>& chordQualities()
{
    // A function-local static: the producer's pool threads may be the first to ask.
    static const std::vector<ChordQuality> table = {
        { "M", { 0, 4, 7 } },          { "m", { 0, 3, 7 } },         { "5", { 0, 7 } },
        { "7", { 0, 4, 7, 10 } },      { "M7", { 0, 4, 7, 11 } },    { "m7", { 0, 3, 7, 10 } },
        { "m9", { 0, 3, 7, 10, 14 } }, { "9", { 0, 4, 7, 10, 14 } }, { "M9", { 0, 4, 7, 11, 14 } },
        { "add9", { 0, 4, 7, 14 } },   { "madd9", { 0, 3, 7, 14 } }, { "sus2", { 0, 2, 7 } },
        { "sus4", { 0, 5, 7 } },       { "dim", { 0, 3, 6 } },       { "m6", { 0, 3, 7, 9 } },
        { "6", { 0, 4, 7, 9 } },       { "m7b5", { 0, 3, 6, 10 } },
    };
    return table;
}

std::vector<int> chordIntervals(std::string_view quality)
{
    const ChordQuality* q = findQuality(quality);
    return q != nullptr ? q->intervals : std::vector<int>{};
}

std::optional<int> parseDegree(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty())
        return std::nullopt;
    int value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::optional<Chord> parseChord(std::string_view token, int beats)
{
    token = doctext::trim(token); // the C library's white space
    if (token.empty())
        return std::nullopt;
    const size_t colon = token.find(':');
    const auto degree = parseDegree(token.substr(0, colon));
    if (! degree)
        return std::nullopt;
    Chord chord;
    chord.degree = *degree;
    chord.beats = beats;
    if (colon != std::string_view::npos)
        if (const std::string_view quality = token.substr(colon + 1); findQuality(quality) != nullptr)
            chord.quality = std::string(quality);
    return chord;
}

std::vector<std::string> parseChordLine(const std::vector<std::string>& texts)
{
    constexpr size_t kMaxChords = 8;
    constexpr size_t kMaxQuality = 6;
    std::vector<std::string> names;
    for (const std::string& raw : texts)
    {
        if (names.size() >= kMaxChords)
            break;
        std::string_view text = raw;
        while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        if (text.empty())
            continue;
        const size_t rootLength = text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
        std::string root(text.substr(0, rootLength));
        if (root[0] >= 'a' && root[0] <= 'g')
            root[0] = char(root[0] - 'a' + 'A');
        if (pitchClass(root) < 0)
            continue;
        const std::string_view rest = text.substr(rootLength);
        if (rest.size() > kMaxQuality
            || ! std::all_of(rest.begin(), rest.end(), [](char c) { return std::isalnum((unsigned char) c) != 0; }))
            continue;
        std::string quality(rest);
        for (char& c : quality)
            c = char(std::tolower((unsigned char) c));
        // Lower-casing alone would turn CM7 into a minor seventh: the capital M and "maj" are major.
        if (quality.rfind("maj", 0) == 0)
            quality = "M" + quality.substr(3);
        else if (! rest.empty() && rest[0] == 'M' && (rest.size() == 1 || std::isdigit((unsigned char) rest[1])))
            quality = "M" + quality.substr(1);
        names.push_back(root + quality);
    }
    return names;
}

std::string chordText(const Chord& chord)
{
    std::string text = std::to_string(chord.degree);
    if (! chord.quality.empty())
        text += ":" + chord.quality;
    return text;
}

std::string chordName(const Chord& chord, int keyRoot)
{
    if (keyRoot < 0 || keyRoot > 11)
        return chordText(chord);
    const long long pitch = ((static_cast<long long>(keyRoot) + chord.degree) % 12 + 12) % 12;
    return kPitchNames[pitch] + chord.quality;
}
} // namespace corvel::library
