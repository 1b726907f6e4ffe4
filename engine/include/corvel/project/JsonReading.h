#pragma once
// The one way Corvel reads JSON that came from outside: project files, settings and routing
// tables, model replies. JUCE's parser recurses once per nesting level, overflows on long
// integers and keeps escaped surrogate pairs as invalid UTF-8, so the text is checked and
// mended before JUCE sees it.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvel::project
{
/** Deeper nesting is refused: JUCE's parser would need a stack frame per level. */
inline constexpr int kMaxJsonDepth = 256;

/** The largest project Corvel writes is about 9 MB; a copied one may be bigger, not this big. */
inline constexpr int64_t kMaxProjectBytes = 64 * 1024 * 1024;

/** Settings and routing tables are kilobytes. */
inline constexpr int64_t kMaxTableBytes = 1024 * 1024;

/** A model's reply envelope. */
inline constexpr int64_t kMaxReplyBytes = 16 * 1024 * 1024;

/** Parses an object or array as juce::JSON::parse does, after refusing text longer than
    `maxBytes` (UTF-8) or nested deeper than `maxDepth`. Escaped surrogate pairs become the
    one character they stand for (a lone one becomes U+FFFD), and a number too large for JUCE's
    integer reading is handed over as the double it means, so it reads back clamped. On failure
    `out` is void and the result says why in one line. */
juce::Result parseJson(const juce::String& text, juce::var& out, int64_t maxBytes, int maxDepth = kMaxJsonDepth);

/** A model reply's JSON through parseJson (up to kMaxReplyBytes); void when refused or malformed. */
juce::var parseReplyJson(const juce::String& text, int maxDepth = kMaxJsonDepth);

/** The same for a whole file, which is refused unread when it is larger than `maxBytes`. The
    file is only read, never changed. */
juce::Result readJsonFile(const juce::File& file, juce::var& out, int64_t maxBytes);

/** The text as parseJson hands it to JUCE, or a failed result. Exposed for tests. */
juce::Result mendJsonText(const juce::String& text, juce::String& mended, int64_t maxBytes,
                          int maxDepth = kMaxJsonDepth);
} // namespace corvel::project
