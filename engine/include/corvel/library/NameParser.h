#pragma once
// Reading a sample's tags from the words of its path: loop or one-shot, tempo, key, instrument,
// genre, style words and voicing, each with a confidence and whether a folder or the file name
// said it. File words are trusted more than folder words, except for the kind, where a folder
// such as "Loops" speaks for everything under it. No state: any thread may parse.

#include "corvel/library/SampleTags.h"
#include "corvel/library/Tokens.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvel::library
{
struct KeyGuess
{
    TagField<std::string> root;
    TagField<std::string> scale;
};

/** One key reading of a word; the scale may be empty (a root alone). */
struct KeyCandidate
{
    std::string root;
    std::string scale;
    float confidence = 0.0f;
    bool present = false;
};

/** Whether the kind, instrument, style and genre passes, finding nothing in the words as they
    stand, read the letters of glued tokens such as Kick01 or 808Kick (see gluedLetters). Whole
    words alone is for comparing both readings: the benchmark and the tests. */
enum class GluedTokens
{
    read,
    ignored,
};

/** A fresh row for the path with every field its words give. */
SampleTags parseSampleName(const std::string& path, GluedTokens glued = GluedTokens::read);

TagField<int32_t> kindFromWords(const TokenList& file, const TokenList& folders);
TagField<int32_t> instrumentFromWords(const TokenList& file, const TokenList& folders);
TagField<std::string> styleFromWords(const TokenList& file, const TokenList& folders);
TagField<std::string> genreFromWords(const TokenList& file, const TokenList& folders);

/** The letters of a glued token, as written and lowered ("Kick01" gives Kick and kick): a token
    that is, lower-cased, one run of the letters a to z with digits before it, after it or both,
    and that is no word of the kind, instrument, style or genre passes as a whole (808s, tb303 and
    2step keep their meaning). Empty for any other token. */
std::optional<Token> gluedLetters(const Token& token);

/** These two answer with source filename; the caller changes it for folder words. */
TagField<int32_t> tempoFromWords(const TokenList& words);
KeyGuess keyFromWords(const TokenList& words);

/** The number of a lower-case word such as "128bpm" or "bpm128". */
std::optional<int> tempoWord(std::string_view word);

/** A wheel code such as "8a" (A minor) or "12b" (E major), lower-case. */
KeyCandidate camelotKey(std::string_view word);

/** A note name with an optional accidental and chord suffix, as written: "Am", "Ebm", "Cmaj7", "F#". */
KeyCandidate noteKey(std::string_view word);

struct Accidental
{
    std::string accidental; // "#", "b" or empty
    std::string suffix;
};

/** Splits what follows a note letter: "#m" gives "#" and "m"; "bm" gives "b" and "m", but "ass"
    (of Bass) keeps its b as suffix text. */
Accidental splitAccidental(std::string_view rest);

/** True for an empty suffix or one of m, min, minor, maj, major, sus, dim, aug (digits aside). */
bool isChordSuffix(std::string_view suffix);

/** The suffix without its trailing digits, lower-cased. */
std::string suffixKey(std::string_view suffix);
} // namespace corvel::library
