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

/** A fresh row for the path with every field its words give. */
SampleTags parseSampleName(const std::string& path);

TagField<int32_t> kindFromWords(const TokenList& file, const TokenList& folders);
TagField<int32_t> instrumentFromWords(const TokenList& file, const TokenList& folders);
TagField<std::string> styleFromWords(const TokenList& file, const TokenList& folders);
TagField<std::string> genreFromWords(const TokenList& file, const TokenList& folders);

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
