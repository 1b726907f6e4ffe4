// CR LF conversion keeps every other byte as it was, whatever line ends the text came with.

#include "corvel/io/TextFiles.h"

#include <gtest/gtest.h>

namespace
{
TEST(LineEnds, EveryLineFeedGetsOneCarriageReturn)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "", "" },
        { "a\nb\n", "a\r\nb\r\n" },
        { "a\r\nb", "a\r\nb" },
        { "\n\n", "\r\n\r\n" },
        { "a\r\r\nb\rc", "a\r\r\nb\rc" }, // a lone CR is not a line end
        { "é\n—", "é\r\n—" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(corvel::io::toCrlf(juce::String::fromUTF8(c.in)), juce::String::fromUTF8(c.out)) << c.in;
        EXPECT_EQ(corvel::io::toCrlf(std::string_view(c.in)), std::string(c.out)) << c.in;
    }
}
} // namespace
