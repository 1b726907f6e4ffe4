#pragma once
// Turning written words into the library's canonical spellings. None of these fail: "none" is an
// empty string, -1 or false. They keep no state, so any thread may call them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
/** Drops every blank, "&", "-" and "_" and lower-cases the rest: "Drum & Bass" gives "drumbass". */
std::string normaliseWord(std::string_view text);

/** The entry of `list` whose folded form equals the text's, as the list spells it, or empty. */
std::string matchListed(const std::string_view* list, size_t count, std::string_view text);

template <size_t N>
std::string matchListed(const std::string_view (&list)[N], std::string_view text)
{
    return matchListed(list, N, text);
}

/** The genre whose alias equals an already folded key, or empty. */
std::string genreAlias(std::string_view foldedKey);

/** One of the genres of kGenres for a word or phrase ("deep house" gives house), or empty. */
std::string canonicalGenre(std::string_view text);

/** One of the style words of kStyleWords for one word, through the synonyms, or empty. */
std::string canonicalStyle(std::string_view word);

/** canonicalGenre and canonicalStyle of a token's lower-cased form (Tokens.h), which holds no
    separator and so is already folded: nothing is copied, and most words are turned away before
    any hashing. The views point into the built-in tables. */
std::string_view genreOfToken(const std::string& lowered);
std::string_view styleOfToken(const std::string& lowered);

/** At most five distinct style words of `words`, in their order, joined by single blanks. */
std::string styleText(const std::vector<std::string>& words);

/** The pieces of a text between any of the `separators`, empty pieces skipped. */
std::vector<std::string> splitAtAny(std::string_view text, std::string_view separators);

/** The blank-separated words of a text, empty pieces skipped. */
std::vector<std::string> splitWords(std::string_view text);

/** 0 to 17 for an instrument name as the AI tagger writes it back ("Keys/Piano", "top loops"), or -1. */
int instrumentIndex(std::string_view name);

/** "major" for exactly "major" or "mixolydian", "minor" for anything else. */
std::string_view scaleFamily(std::string_view scale);

/** 0 to 11 for a note name such as "C", "f#" or "Bb"; -1 when it is none. */
int pitchClass(std::string_view note);

/** "one-shot" for a non-zero kind, else "loop". */
std::string_view kindName(int kind);
} // namespace corvel::library
