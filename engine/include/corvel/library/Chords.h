#pragma once
// Harmony relative to the key: a chord is a degree in semitones above the key root and a quality
// name ("8:M7" is the major-seventh chord on the minor sixth). Progressions, song sections and
// the chord tokens of melodic grids are all written this way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
struct ChordQuality
{
    std::string name;           // case-sensitive, compared exactly
    std::vector<int> intervals; // semitones above the chord root
};

struct Chord
{
    int degree = 0;      // semitones above the key root; any value, folded only when named
    std::string quality; // a name of chordQualities(), or empty for a bare root
    int beats = 4;

    bool operator==(const Chord& o) const { return degree == o.degree && quality == o.quality && beats == o.beats; }
    bool operator!=(const Chord& o) const { return ! (*this == o); }
};

using Progression = std::vector<Chord>;

/** The seventeen qualities Corvel knows, in the order the producer's prompt lists them. Built on
    first use from any thread and read-only afterwards. */
const std::vector<ChordQuality>& chordQualities();

/** A copy of the quality's intervals; empty for a name the table does not hold. */
std::vector<int> chordIntervals(std::string_view quality);

/** A degree as chords and grids write it: 1 to 4 characters, an optional "-" and at least one
    digit, nothing else. */
std::optional<int> parseDegree(std::string_view text);

/** "0:m7", "-2:sus4" or a bare "10", trimmed of white space. An unknown quality keeps the chord
    as a bare root; anything else that is not this form gives nothing. */
std::optional<Chord> parseChord(std::string_view token, int beats);

/** Chord names as models write them ("Fm7", "Bbmaj7", "C#"), at most 8: each text trimmed, a root
    with an optional "#" or "b", then a quality of at most six letters or digits. A capital M alone
    or before digits, and "maj", mean major ("CM7" and "Cmaj7" both give "CM7"); every other quality
    is lower-cased ("Cm7"). Texts that are no chord name are skipped. */
std::vector<std::string> parseChordLine(const std::vector<std::string>& texts);

/** The degree form: "8:M7", "0", "-2:sus4". */
std::string chordText(const Chord& chord);

/** "FM7" for degree 8, M7 in A (root 9); the degree form for a key root outside 0..11. */
std::string chordName(const Chord& chord, int keyRoot);
} // namespace corvel::library
