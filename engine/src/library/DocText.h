#pragma once

// Small text scanning helpers shared by the readers of the built-in documents.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library::doctext
{
bool isSpace(char c);

/** The view without white space (CR and LF included) at either end. */
std::string_view trim(std::string_view text);

/** ASCII letters lowered; every other byte unchanged. */
std::string lowerAscii(std::string_view text);

/** Pieces between separators; empty pieces are kept ("a,,b," gives a, "", b, ""). */
std::vector<std::string_view> split(std::string_view text, char separator);

/** The key lines of a block body, in order: each line trimmed, blank lines, lines starting with
    '#' and lines without ':' skipped; key before the first ':' and value after it, both trimmed. */
std::vector<std::pair<std::string_view, std::string_view>> keyLines(std::string_view body);

/** A leading base-10 integer: white space, an optional sign, then digits up to the first other byte.
    Nothing when no digit was read. Values beyond int are clamped rather than wrapped. */
std::optional<int> readLeadingInt(std::string_view text);
} // namespace corvel::library::doctext
