#pragma once
// Bytes from outside (a web answer, a file of unknown making, a name another program gave a file)
// read as UTF-8 without letting one bad byte spoil the rest of the text. Every conversion of such
// bytes to a juce::String goes through decodeUtf8: juce::String::fromUTF8 of a C string sizes its
// buffer by the characters it decodes and then copies the bytes, so a byte such as 0xE0 before
// an ASCII letter writes past the end of the heap block.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

namespace corvel::io
{
/** The bytes decoded as UTF-8. Each ill-formed sequence (a stray byte, a sequence cut short, an
    overlong form, a surrogate, a value past U+10FFFF) becomes one U+FFFD, as does a NUL byte, which
    a juce::String cannot hold; everything else is kept as it was. `valid`, when given, tells
    whether nothing had to be replaced: then the text's UTF-8 is exactly the bytes. */
juce::String decodeUtf8(const char* data, size_t size, bool* valid = nullptr);

/** The same for bytes in a string or a view. */
juce::String decodeUtf8(std::string_view bytes, bool* valid = nullptr);

/** Whether decodeUtf8 would keep the bytes exactly: well-formed UTF-8 without a NUL. A path that
    is not cannot be named through JUCE, which would open some other file or none. */
bool isValidUtf8(std::string_view bytes);

/** A file's bytes as text: UTF-16 after its byte-order mark as JUCE reads it, otherwise UTF-8 as
    decodeUtf8 reads it, without a leading byte-order mark. */
juce::String decodeText(const void* data, size_t size);
} // namespace corvel::io
