#pragma once
// The text of "vocabulary.txt": comment lines, then one line per instrument and per concept word,
// fields separated by blanks and list values by commas. Reading runs every entry through the same
// checks as a new one, so bad lines drop out and the rest still loads.

#include "corvel/library/UserVocab.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
/** The file text with LF line ends; the save turns them into CR LF. */
std::string formatVocabulary(const UserVocab& vocab);

/** The entries that pass the checks, first-seen first; accepts LF and CR LF. Never fails. */
UserVocab parseVocabulary(std::string_view text);

/** The value of the first field from the third on that begins with `key` and "=". */
std::optional<std::string> lineValue(const std::vector<std::string>& fields, std::string_view key);

/** The pieces between separator bytes, empty pieces dropped, nothing trimmed. */
std::vector<std::string> splitOn(std::string_view text, char separator);
} // namespace corvel::library
