#include "corvel/io/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Text, EachBadSequenceCostsOneReplacementAndNothingElse)
{
    const std::string fffd = "�";
    struct Case
    {
        const char* what;
        std::string bytes, expected;
    };
    const Case cases[] = {
        { "well formed, up to four bytes", "café — 🎹", "café — 🎹" },
        { "a stray byte", "naïve \xff!", "naïve " + fffd + "!" },
        { "a lone continuation byte",
          "a\x80"
          "b",
          "a" + fffd + "b" },
        { "a sequence cut short mid-text",
          "a\xe2\x80"
          "b",
          "a" + fffd + "b" },
        { "a sequence cut short at the end", "ab\xf0\x9f\x8e", "ab" + fffd },
        { "an overlong slash", "\xc0\xaf", fffd + fffd },
        { "an overlong three-byte form", "\xe0\x80\xaf", fffd + fffd + fffd },
        { "a surrogate", "\xed\xa0\x80", fffd + fffd + fffd },
        { "past U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "a NUL byte", std::string("a\0b", 3), "a" + fffd + "b" },
        // A folder name another program wrote in Latin-1: JUCE's unsized conversion overflowed on it.
        { "Latin-1", "/Musique \xe0 danser/a.wav", "/Musique " + fffd + " danser/a.wav" },
        { "nothing", "", "" },
    };
    for (const auto& c : cases)
    {
        bool valid = false;
        const auto text = corvel::io::decodeUtf8(c.bytes, &valid);
        EXPECT_EQ(text.toStdString(), c.expected) << c.what;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
        // Valid exactly when nothing was replaced, and the check alone says the same.
        EXPECT_EQ(valid, c.bytes == c.expected) << c.what;
        EXPECT_EQ(corvel::io::isValidUtf8(c.bytes), valid) << c.what;
    }
}
