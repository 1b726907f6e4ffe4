#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
/** The text of the built-in document with exactly this path ("genres/disco.md"), or an empty view
    (null data) when there is none. Paths are compared byte for byte: no case folding or trimming. */
std::string_view findDoc(std::string_view path);

/** The genre sheet "genres/<genre>.md", or an empty view. */
std::string_view genreSheet(std::string_view genre);

/** The names of all genre sheets ("disco", "drum-and-bass" ...), sorted by byte order. */
std::vector<std::string> genreSheetNames();

/** The role file "prompts/roles/<role>.md", or an empty view. */
std::string_view roleFile(std::string_view role);

/** The part of a prompt or role document below its "---" rule line, trimmed; the whole document
    trimmed when it has no rule. Line ends inside the result stay as stored (CR LF). */
std::string promptBody(std::string_view doc);

/** Fields for fillTemplate: placeholder name without braces, and its value. */
using TemplateFields = std::vector<std::pair<std::string, std::string>>;

/** Replaces every "{name}" of each field in turn. A value is never searched by its own field, but
    later fields do see values inserted by earlier ones. Unnamed placeholders stay as written. */
std::string fillTemplate(std::string text, const TemplateFields& fields);
} // namespace corvel::library
