#pragma once
// Reading the musician's brief ("dark disco with a bass that leads") into what the library is
// asked for: tempo, key, up to two genres, style words, and the other words to look for in names.

#include "corvel/library/UserVocab.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
struct Target
{
    std::optional<int32_t> bpm;
    std::optional<std::string> genre;
    std::optional<std::string> genre2; // never equal to genre
    std::optional<std::string> root;
    std::optional<std::string> scale;
    std::vector<std::string> styleTags;                        // style words of kStyleWords, distinct, in brief order
    std::vector<std::string> styleWords;                       // the other words, lower-cased, distinct, in brief order
    std::optional<std::pair<std::string, std::string>> folder; // name and path prefix; the producer's
};

/** The brief's own words, without the musician's vocabulary. */
Target parseBriefWords(std::string_view brief);

/** The brief's words, then the genres, style words and tempo of the musician's concept words
    found in it. */
Target parseTarget(std::string_view brief, const UserVocab& vocab);

/** One of the words a brief's reader skips (lower-case). */
bool isBriefStopWord(std::string_view word);
} // namespace corvel::library
