#pragma once
// Bytes from outside (a web answer, a file of unknown making) read as UTF-8 without letting one bad
// byte spoil the rest of the text.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvel::io
{
/** The bytes decoded as UTF-8. Each ill-formed sequence (a stray byte, a sequence cut short, an
    overlong form, a surrogate, a value past U+10FFFF) becomes one U+FFFD, as does a NUL byte, which
    a juce::String cannot hold; everything else is kept as it was. */
juce::String decodeUtf8(const char* data, size_t size);

/** A file's bytes as text: UTF-16 after its byte-order mark as JUCE reads it, otherwise UTF-8 as
    decodeUtf8 reads it, without a leading byte-order mark. */
juce::String decodeText(const void* data, size_t size);
} // namespace corvel::io
