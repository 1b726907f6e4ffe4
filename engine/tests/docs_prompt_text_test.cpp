#include "corvel/library/BuiltInDocs.h"

#include <gtest/gtest.h>

using namespace corvel::library;

TEST(PromptBody, CutsBelowTheFirstRule)
{
    struct Case
    {
        const char* name;
        std::string_view doc;
        std::string_view body;
    };
    const Case cases[] = {
        { "rule with CR LF", "# Title\r\nfor humans\r\n---\r\nline one\r\nline two\r\n", "line one\r\nline two" },
        { "indented rule", "# T\n   ---  \n body \n", "body" },
        { "four hyphens are no rule", "# T\n----\nbody\n---\nbelow\n", "below" },
        { "only the first rule cuts", "a\n---\nb\n---\nc", "b\n---\nc" },
        { "no rule: the whole text trimmed", "  \r\n# T\r\nbody\r\n\r\n", "# T\r\nbody" },
        { "rule on the last line", "# T\nabove\n---", "" },
        { "rule then only blanks", "# T\n---\n  \r\n", "" },
        { "hyphens inside a line", "a --- b\nc", "a --- b\nc" },
        { "empty text", "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(promptBody(c.doc), c.body) << c.name;
}

TEST(FillTemplate, ReplacesEachFieldInTurn)
{
    struct Case
    {
        const char* name;
        std::string text;
        TemplateFields fields;
        std::string expected;
    };
    const Case cases[] = {
        { "every occurrence", "A [{styles}] B {styles}.", { { "styles", "x, y" } }, "A [x, y] B x, y." },
        { "value holding its own token is not expanded again",
          "{styles}|{styles}",
          { { "styles", "<{styles}>" } },
          "<{styles}>|<{styles}>" },
        { "later field expands a placeholder an earlier value brought in",
          "{role}",
          { { "role", "the {who}" }, { "who", "bass player" } },
          "the bass player" },
        { "earlier field does not see a later value", "{b}", { { "a", "1" }, { "b", "{a}" } }, "{a}" },
        { "unnamed placeholder stays", "{role} {octave_policy}", { { "role", "r" } }, "r {octave_policy}" },
        { "empty value removes its placeholder", "a{own_words}b", { { "own_words", "" } }, "ab" },
        { "JSON braces untouched",
          R"({"slots": [{"slot": 0}]} {styles})",
          { { "styles", "s" } },
          R"({"slots": [{"slot": 0}]} s)" },
        { "adjacent tokens", "{x}{x}{x}", { { "x", "xx" } }, "xxxxxx" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillTemplate(c.text, c.fields), c.expected) << c.name;
}
