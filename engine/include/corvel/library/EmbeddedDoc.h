#pragma once

#include <cstddef>

namespace corvel::library
{
/** One built-in Markdown document, compiled into the program (see Sheets.h). */
struct EmbeddedDoc
{
    const char* path; // relative, '/' between parts, NUL-terminated
    const char* text; // the file's exact bytes (UTF-8, CR LF line ends), followed by a NUL
    std::size_t size; // bytes of text without the NUL
};
} // namespace corvel::library
