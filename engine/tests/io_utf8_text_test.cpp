#include "corvel/io/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Text, EachBadSequenceCostsOneReplacementAndNothingElse)
{
    const std::string fffd = "\xef\xbf\xbd";
    struct Case
    {
        const char* what;
        std::string bytes, expected;
    };
    const Case cases[] = {
        { "well formed, up to four bytes", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb9" },
        { "a stray byte", "na\xc3\xafve \xff!", "na\xc3\xafve " + fffd + "!" },
        { "a lone continuation byte", "a\x80" "b", "a" + fffd + "b" },
        { "a sequence cut short mid-text", "a\xe2\x80" "b", "a" + fffd + "b" },
        { "a sequence cut short at the end", "ab\xf0\x9f\x8e", "ab" + fffd },
        { "an overlong slash", "\xc0\xaf", fffd + fffd },
        { "an overlong three-byte form", "\xe0\x80\xaf", fffd + fffd + fffd },
        { "a surrogate", "\xed\xa0\x80", fffd + fffd + fffd },
        { "past U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "a NUL byte", std::string("a\0b", 3), "a" + fffd + "b" },
        { "nothing", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto text = corvel::io::decodeUtf8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text.toStdString(), c.expected) << c.what;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
    }
}
