#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
/** A "sheet" or "pattern" block of a document: its key lines in block order, duplicates kept. */
struct FencedBlock
{
    std::string kind;
    std::vector<std::pair<std::string, std::string>> entries;

    /** The first entry with this key read as a base-10 integer; nothing when that entry's value
        is empty or starts with no number. Later entries of the same key are never consulted. */
    std::optional<int> intValue(std::string_view key) const;
};

/** What a genre sheet's "sheet" block says about the genre. */
struct SheetBlock
{
    std::string genre;
    std::string appGenre; // the app_genre value up to its first blank
    std::string scale;
    int tempo = 0;
    int swing = 50;
};

/** One example part from a genre sheet's "pattern" block. */
struct SheetPattern
{
    std::string name;
    std::string instrument;
    int bars = 1;
    std::optional<int> swing;
    std::optional<int> tempo;
    std::vector<std::pair<std::string, std::string>> lanes; // every other key, in block order
};

/** The "sheet" and "pattern" blocks of a text, in text order. Blocks of other kinds are skipped;
    an unclosed fence ends the scan and drops that block. */
std::vector<FencedBlock> parseFencedBlocks(std::string_view text);

/** The first "sheet" block of a genre sheet, or the defaults (tempo 0, swing 50) without one. */
SheetBlock parseSheetBlock(std::string_view sheet);

/** Every "pattern" block of a genre sheet, in text order. */
std::vector<SheetPattern> parseSheetPatterns(std::string_view sheet);
} // namespace corvel::library
