// Outside texts cannot break or forge lines of the one-line log.
#include "corvel/io/LogText.h"

#include <gtest/gtest.h>

TEST(LogText, ControlCharactersBecomeBlanks)
{
    struct Case
    {
        juce::String in, out;
    };
    const Case cases[] = {
        { "verse", "verse" },
        { "chorus\n12:00:00  build: forged", "chorus 12:00:00  build: forged" },
        { "a\r\nb\tc", "a  b c" },
        { juce::String("esc") + juce::juce_wchar(0x1b) + "[31m", "esc [31m" },
        { juce::String("del") + juce::juce_wchar(0x7f) + juce::juce_wchar(0x85), "del  " },
        { juce::String("ls") + juce::juce_wchar(0x2028) + "ps" + juce::juce_wchar(0x2029), "ls ps " },
        { juce::String::fromUTF8("café — ok"), juce::String::fromUTF8("café — ok") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvel::diagnostics::withoutControls(c.in), c.out) << c.in;
}
