#pragma once
// Small text helpers the dry run's report and fake model share.

#include "corvel/ai/AiDryRun.h"

#include <juce_core/juce_core.h>

#include "corvel/io/Utf8Text.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvel::ui::dryrun
{
/** The report's separator " \u00b7 ". */
inline const juce::String& dot()
{
    static const juce::String text = juce::String::fromUTF8(" · ");
    return text;
}

/** A prompt's lines, cut at "\n", "\r\n" and "\r". */
inline juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    return lines;
}

/** The leading integer after leading blanks; 0 without digits. */
inline int leadingInt(const juce::String& text)
{
    const juce::String t = text.trimStart();
    const bool negative = t.startsWithChar('-');
    long long value = 0;
    for (int i = negative ? 1 : 0; i < t.length() && juce::CharacterFunctions::isDigit(t[i]); ++i)
        value = std::min<long long>(value * 10 + (t[i] - '0'), 1000000000LL);
    return int(negative ? -value : value);
}

inline juce::String jsonText(const juce::String& text) { return AiDryRun::jsonQuote(text); }

inline juce::String utf8(const std::string& text) { return corvel::io::decodeUtf8(text); }

/** The instrument's name, or "?" for none. */
inline juce::String instrumentName(int instrument)
{
    return instrument >= 0 && instrument < library::kInstrumentCount
               ? utf8(std::string(library::kInstruments[instrument].name))
               : juce::String("?");
}

/** A part's bars: its length in beats over 4, rounded. */
inline int barsOf(const Pattern& part) { return int(std::lround(part.lengthBeats / 4.0)); }

inline int keyRootOf(const AiProducer::Sheet& sheet)
{
    return sheet.target.root ? library::pitchClass(*sheet.target.root) : -1;
}

/** "(groove)", or the part as a drum lane or a note list over its bars. */
juce::String partText(const Pattern& part, int instrument, int keyRoot);
} // namespace corvel::ui::dryrun
