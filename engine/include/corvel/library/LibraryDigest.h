#pragma once
// What the producer's prompts say about the musician's library: the instruments it can serve,
// the genres, style words and tempos present, the musician's own instruments and words, and the
// words of a brief worth matching against folder names. Pure functions of the rows they are
// given; nothing is cached.

#include "corvel/library/Brief.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/WordTables.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::ui
{
class TagLibrary;
}

namespace corvel::library
{
/** The library as a whole: every instrument with its count, genres, styles, tempo range, kind
    and key counts. */
std::string libraryDigest(const SampleIndex& index);

/** libraryDigest, then the musician's own instruments and own words with their counts. */
std::string wideDigest(const SampleIndex& index, const UserVocab& vocab);

/** One line per listed instrument (repeats repeated, indices outside 0..17 skipped). */
std::string instrumentLines(const SampleIndex& index, const std::vector<int>& instruments);

/** instrumentLines, each line followed by the musician's own instruments under it. */
std::string crateSheet(const SampleIndex& index, const std::vector<int>& instruments, const UserVocab& vocab);

/** The same four of the whole library, as the producer calls them. */
std::string libraryDigest(const ui::TagLibrary& library);
std::string wideDigest(const ui::TagLibrary& library, const UserVocab& vocab);
std::string instrumentLines(const ui::TagLibrary& library, const std::vector<int>& instruments);
std::string crateSheet(const ui::TagLibrary& library, const std::vector<int>& instruments, const UserVocab& vocab);

/** crateSheet of each instrument alone (element i is crateSheet(index, { i }, vocab)), from one
    pass over the library: the producer's start needs all eighteen. */
std::array<std::string, kInstrumentCount> crateSheets(const SampleIndex& index, const UserVocab& vocab);

/** Everything the producer's start reads of the library, counted in one pass over its rows (and
    one more for the musician's own words): the texts wideDigest and crateSheets give, and each
    instrument's style words as stylesOfInstruments (Picks.h) gives them. */
struct StartDigests
{
    std::string wide;
    std::array<std::string, kInstrumentCount> crateSheets;
    std::array<std::vector<std::string>, kInstrumentCount> styles;
};
StartDigests startDigests(const SampleIndex& index, const UserVocab& vocab);

/** The label and the entries counted at least once, highest first (table order among equals),
    at most `limit` of them, as " name(count)" joined by ","; nothing at all when none counts. */
void appendTopCounts(const std::array<int, std::size(kGenres)>& counts, const std::string_view (&names)[19], int limit,
                     std::string_view label, std::string& out);
void appendTopCounts(const std::array<int, std::size(kStyleWords)>& counts, const std::string_view (&names)[138],
                     int limit, std::string_view label, std::string& out);

/** The distinct lower-case words of the brief, then of the target's genres, that are worth
    matching against folder names: no stop words, nothing of two bytes or fewer, no bare numbers. */
std::vector<std::string> briefWords(std::string_view brief, const Target& target);
} // namespace corvel::library
