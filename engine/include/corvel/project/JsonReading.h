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

/** The largest project the window makes, 24 players at the note cap (4096 notes, the most a
    take records) in the session and in every cell of the 5 x 5 grid, prints as 531 MB: this
    leaves room for its fills, variants and slice points. Saves refuse anything longer. */
inline constexpr int64_t kMaxProjectBytes = 640 * 1024 * 1024;

/** That project holds about 10 million values (commas and containers); JUCE's parser takes some
    50 bytes for each, so a file of nothing but "0," would take gigabytes more than its size. */
inline constexpr int64_t kMaxProjectValues = 32 * 1000 * 1000;

/** Settings and routing tables are kilobytes. */
inline constexpr int64_t kMaxTableBytes = 1024 * 1024;

/** A model's reply envelope. */
inline constexpr int64_t kMaxReplyBytes = 16 * 1024 * 1024;

/** Parses an object or array as juce::JSON::parse does, after refusing text longer than
    `maxBytes` (UTF-8), nested deeper than `maxDepth` or with more than `maxValues` values
    (negative: no count). Escaped surrogate pairs become the
    one character they stand for (a lone one becomes U+FFFD), and a number too large for JUCE's
    integer reading is handed over as the double it means, so it reads back clamped. On failure
    `out` is void and the result says why in one line. */
juce::Result parseJson(const juce::String& text, juce::var& out, int64_t maxBytes, int maxDepth = kMaxJsonDepth,
                       int64_t maxValues = -1);

/** A model reply's JSON through parseJson (up to kMaxReplyBytes); void when refused or malformed. */
juce::var parseReplyJson(const juce::String& text, int maxDepth = kMaxJsonDepth);

/** The same for a whole file, which is refused unread when it is larger than `maxBytes`. The
    file is only read, never changed. */
juce::Result readJsonFile(const juce::File& file, juce::var& out, int64_t maxBytes, int64_t maxValues = -1);

/** The text as parseJson hands it to JUCE, or a failed result. Exposed for tests. */
juce::Result mendJsonText(const juce::String& text, juce::String& mended, int64_t maxBytes,
                          int maxDepth = kMaxJsonDepth, int64_t maxValues = -1);
} // namespace corvel::project
