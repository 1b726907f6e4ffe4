#pragma once
// Small text helpers the dry run's report and fake model share.

#include "corvel/ui/AiDryRun.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace corvel::ui::dryrun
{
/** The report's separator " \u00b7 ". */
inline const juce::String& dot()
{
    static const juce::String text = juce::String::fromUTF8(" \xc2\xb7 ");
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
} // namespace corvel::ui::dryrun
