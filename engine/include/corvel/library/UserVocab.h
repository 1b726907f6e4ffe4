#pragma once
// The musician's own words: instruments that refine one of the eighteen, and concept words that
// stand for genres, style words and a tempo range. Every entry passes the same checks whether it
// comes from the editor or from "vocabulary.txt", so a hand-edited file cannot bring in a word the
// parser already reads, a repeat or an empty word. A plain value: no lock, copies are independent.

#include "corvel/library/SampleTags.h"
#include "corvel/library/Tokens.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
inline constexpr int kInstrumentName = 0; // the kind argument of the name checks
inline constexpr int kConceptWord = 1;

struct UserInstrument
{
    std::string name;    // a word key
    int32_t parent = -1; // 0 to 17 once stored
    std::vector<std::string> aliases;

    bool operator==(const UserInstrument& o) const
    {
        return name == o.name && parent == o.parent && aliases == o.aliases;
    }
};

struct UserWord
{
    std::string name; // a word key
    int32_t band = 0; // 0 filed as a genre word, 1 as a style word; limits nothing
    std::vector<std::string> aliases;
    std::optional<std::string> genre;
    std::optional<std::string> genre2;
    std::vector<std::string> style;
    std::optional<int32_t> bpmLow;
    std::optional<int32_t> bpmHigh;

    /** "house + techno + euphoric, 124-130 bpm", "funk, from 90 bpm", "up to 140 bpm". */
    std::string describe() const;

    /** True when the row has every genre, style word and tempo bound the word sets; a word that
        sets nothing matches no row. */
    bool matches(const SampleTags& row) const;

    bool operator==(const UserWord& o) const
    {
        return name == o.name && band == o.band && aliases == o.aliases && genre == o.genre && genre2 == o.genre2
               && style == o.style && bpmLow == o.bpmLow && bpmHigh == o.bpmHigh;
    }
};

/** Only the ASCII letters and digits of a word, A to Z lowered: "Juno-106" gives "juno106". */
std::string wordKey(std::string_view word);

/** What the words parser already reads the key as, as a message for the musician, or null.
    Style words count only against concept words. */
const char* parserConflict(std::string_view key, int kind);

std::vector<std::string> entryWords(const UserInstrument& entry);
std::vector<std::string> entryWords(const UserWord& entry);

struct WordHit
{
    bool found = false;
    TagSource source = TagSource::none; // filename or folder
    float confidence = 0.0f;
};

/** Where any of the words stands in a path: the file name beats the folders. */
WordHit locateWords(const PathTokens& tokens, const std::vector<std::string>& words);

/** locateWords of the entry's name and aliases, without copying them. */
WordHit locateEntry(const PathTokens& tokens, const UserInstrument& entry);
WordHit locateEntry(const PathTokens& tokens, const UserWord& entry);

struct UserVocab
{
    std::vector<UserInstrument> instruments; // in the order added
    std::vector<UserWord> words;

    bool empty() const { return instruments.empty() && words.empty(); }

    /** The refusal for a new name, or empty when the name is free. */
    std::string checkName(std::string_view word, int kind) const;

    /** Appends the entry and returns empty, or returns the refusal and changes nothing. */
    std::string addInstrument(UserInstrument entry);
    std::string addWord(UserWord entry);

    /** The aliases worth keeping, as word keys: no empty, repeated, taken or parser words. */
    std::vector<std::string> cleanAliases(const std::vector<std::string>& aliases, std::string_view name,
                                          int kind) const;

    /** Erases every entry named so (aliases are not searched); true when one went. */
    bool remove(std::string_view word);

    const UserInstrument* findInstrument(std::string_view name) const;
    const UserWord* findWord(std::string_view name) const;

    /** The first entry whose name or alias is exactly `word` (pass word keys). */
    const UserInstrument* matchInstrument(std::string_view word) const;
    const UserWord* matchWord(std::string_view word) const;

    std::vector<const UserInstrument*> instrumentsUnder(int instrument) const;

    bool operator==(const UserVocab& o) const { return instruments == o.instruments && words == o.words; }
};
} // namespace corvel::library
