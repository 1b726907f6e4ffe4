#include "corvel/library/Form.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
std::string block(const std::string& body) { return "# Sheet\r\n\r\n```form\r\n" + body + "```\r\n"; }

Form parse(const std::string& body) { return parseFormBlock(block(body)); }

constexpr int kIntro = 0, kVerse = 1, kBuildUp = 2, kChorus = 3, kPostChorus = 4, kBridge = 5;
} // namespace

TEST(SectionWords, FoldAndAliases)
{
    // clang-format off
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"intro", kIntro},          {"  Verse ", kVerse},       {"build-up", kBuildUp},
        {"BUILDUP", kBuildUp},      {"Pre-Chorus", kBuildUp},   {"pre chorus", kBuildUp},
        {"PRE_CHORUS", kBuildUp},   {"rise", kBuildUp},         {"drop", kChorus},
        {"Hook", kChorus},          {"refrain", kChorus},       {"post-chorus", kPostChorus},
        {"after chorus", kPostChorus}, {"groove", kPostChorus}, {"post", kPostChorus},
        {"bridge", kBridge},        {"break down", kBridge},    {"switch", kBridge},
        {"middle 8", kBridge},      {"outro", std::nullopt},    {"verse 2", std::nullopt},
        {"", std::nullopt},         {" - _ ", std::nullopt},    {"in\ttro", std::nullopt},
    };
    // clang-format on
    for (const auto& [word, kind] : cases)
        EXPECT_EQ(parseSectionKind(word), kind) << '"' << word << '"';

    EXPECT_EQ(foldSectionWord(" Middle_8 -x "), "middle8x");
    EXPECT_EQ(lowerTrimmed("\t Drop ZONE\r\n"), "drop zone");
    EXPECT_STREQ(sectionKindName(kPostChorus), "post-chorus");
    EXPECT_STREQ(sectionKindName(6), "?");
    EXPECT_STREQ(sectionKindName(-1), "?");
}

TEST(FormBlock, SectionsLine)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<FormSection> sections;
    };
    // clang-format off
    const Case cases[] = {
        {"repeat of a kind ignored", "sections: intro 8, verse 16, intro 4\r\n",
         {{kIntro, 8, ""}, {kVerse, 16, ""}}},
        {"blank inside the word", "sections: post chorus 8\r\n", {{kPostChorus, 8, ""}}},
        {"case of key and words", "Sections: Intro 8, Pre-Chorus 8\r\n", {{kIntro, 8, ""}, {kBuildUp, 8, ""}}},
        {"bad pieces dropped one by one", "sections: intro, verse\t16, , chorus 16x, outro 8, bridge 8,\r\n",
         {{kChorus, 16, ""}, {kBridge, 8, ""}}},
        {"several sections lines", "sections: intro 4\r\norder: intro\r\nsections: verse 8\r\n",
         {{kIntro, 4, ""}, {kVerse, 8, ""}}},
        {"comment and colonless lines skipped", "# sections: intro 8\r\nsections intro 8\r\nsections: verse 8\r\n",
         {{kVerse, 8, ""}}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.body).sections, c.sections) << c.name;
}

TEST(FormBlock, NoUsableSectionGivesTheEmptyForm)
{
    for (const std::string& text :
         { block("sections: intro 0, verse -4, chorus eight\r\norder: intro, verse\r\n"),
           block("order: intro\r\ntransitions: intro->verse fill\r\n"), std::string("```form\r\n"),
           std::string("sections: intro 8"), std::string("```form"), std::string("") })
        EXPECT_EQ(parseFormBlock(text), Form{}) << text;

    // A fence whose word only begins with "form" still opens the block.
    EXPECT_EQ(parseFormBlock("```formal\nsections: verse 8\n```").sections,
              (std::vector<FormSection>{ { kVerse, 8, "" } }));
}

TEST(FormBlock, OrderNamesAndTransitions)
{
    const Form form = parse("order: intro, drop, outro, , bridge, Chorus\r\n"
                            "names: chorus=Drop, intro=, outro=end, bridge=break, nothing, chorus = Big Drop \r\n"
                            "sections: intro 8, chorus 16\r\n"
                            "transitions: intro->verse fill, intro->chorus fill, intro→chorus Crash, "
                            "chorus→intro roll, chorus intro cut, chorus → intro cut, chorus-> fill, ->chorus cut\r\n");
    EXPECT_EQ(form.order, (std::vector<int>{ kIntro, kChorus, kChorus }));
    EXPECT_EQ(form.sections, (std::vector<FormSection>{ { kIntro, 8, "" }, { kChorus, 16, "big drop" } }));
    EXPECT_EQ(form.transitions,
              (std::vector<FormTransition>{
                  { kIntro, kChorus, kSeamFill }, { kIntro, kChorus, kSeamCrash }, { kChorus, kIntro, kSeamCut } }));
    EXPECT_EQ(form.transition(kIntro, kChorus), kSeamFill); // the first of a pair counts
    EXPECT_EQ(form.transition(kChorus, kIntro), kSeamCut);
    EXPECT_EQ(form.transition(kVerse, kChorus), std::nullopt);
}

TEST(FormBlock, TransitionSpellings)
{
    const Form form
        = parse("sections: intro 8, verse 16, chorus 16\r\n"
                "transitions: intro->verse fill, verse→chorus Crash, chorus→verse roll, verse chorus cut\r\n");
    EXPECT_EQ(form.transitions,
              (std::vector<FormTransition>{ { kIntro, kVerse, kSeamFill }, { kVerse, kChorus, kSeamCrash } }));
    EXPECT_EQ(parse("sections: intro 8, verse 16\r\ntransitions: intro → verse fill\r\n").transitions,
              (std::vector<FormTransition>{ { kIntro, kVerse, kSeamFill } }));
}

TEST(FormBlock, BlockBoundaries)
{
    // Read to the end of an unclosed block; only the first of two blocks counts.
    EXPECT_EQ(parseFormBlock("```form extra words\nsections: intro 8\nnames: intro=start").sections,
              (std::vector<FormSection>{ { kIntro, 8, "start" } }));
    EXPECT_EQ(
        parseFormBlock("```form\nsections: intro 8\n```\nsections: verse 8\n```form\nsections: bridge 8\n```").sections,
        (std::vector<FormSection>{ { kIntro, 8, "" } }));
}

TEST(FormLookups, DefaultsAndOverrides)
{
    const Form empty;
    EXPECT_EQ(empty.barsFor(kVerse), 16);
    EXPECT_EQ(empty.barsFor(kChorus), 16);
    EXPECT_EQ(empty.barsFor(kBuildUp), 8);
    EXPECT_EQ(empty.barsFor(9), 8);
    EXPECT_EQ(empty.sectionName(9), "?");
    EXPECT_EQ(empty.sectionName(kBuildUp), "build-up");
    EXPECT_EQ(empty.find(kIntro), nullptr);
    EXPECT_EQ(empty.transition(kVerse, kChorus), std::nullopt);

    const int energies[] = { 1, 2, 4, 5, 3, 2 };
    for (int kind = 0; kind < kSectionKindCount; ++kind)
        EXPECT_EQ(defaultEnergy(kind), energies[kind]) << kind;
    EXPECT_EQ(defaultEnergy(-1), 3);
    EXPECT_EQ(defaultEnergy(6), 3);

    Form form;
    form.sections = { { kVerse, 0, "the verse" }, { kChorus, 12, "" }, { kChorus, 4, "dup" } };
    EXPECT_EQ(form.barsFor(kVerse), 16); // bars not above 0 fall back to the default
    EXPECT_EQ(form.barsFor(kChorus), 12);
    EXPECT_EQ(form.sectionName(kChorus), "chorus"); // the first section of a kind decides
    EXPECT_EQ(form.sectionName(kVerse), "the verse");
    EXPECT_EQ(form.find(kChorus), &form.sections[1]);
}

TEST(FormRender, WritesTheGrammarTheReaderReads)
{
    Form form;
    form.sections = { { kIntro, 8, "" }, { kChorus, 16, "" } };
    form.order = { kIntro, kChorus, kChorus };
    form.transitions = { { kIntro, kChorus, kSeamCut } };
    EXPECT_EQ(formatFormBlock(form),
              "sections: intro 8, chorus 16\norder: intro, chorus, chorus\ntransitions: intro→chorus cut");
    EXPECT_EQ(formatFormBlock(Form{}), "");

    Form odd;
    odd.sections = { { 7, -3, "" } };
    odd.transitions = { { 7, 7, 9 } };
    EXPECT_EQ(formatFormBlock(odd), "sections: ? -3\ntransitions: ?→? crash");
}

TEST(FormRender, RoundTripsInNormalForm)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string normal;
    };
    // clang-format off
    const Case cases[] = {
        {"already normal",
         "sections: intro 4, verse 8, chorus 8, bridge 4\r\n"
         "order: intro, verse, chorus, verse, chorus, bridge, chorus\r\n"
         "names: chorus=hook, bridge=switch\r\n"
         "transitions: intro→verse fill, verse→chorus fill, chorus→verse cut, chorus→bridge cut, bridge→chorus fill\r\n",
         "sections: intro 4, verse 8, chorus 8, bridge 4\n"
         "order: intro, verse, chorus, verse, chorus, bridge, chorus\n"
         "names: chorus=hook, bridge=switch\n"
         "transitions: intro→verse fill, verse→chorus fill, chorus→verse cut, chorus→bridge cut, bridge→chorus fill"},
        {"aliases, case, ASCII arrows and dropped pieces",
         "transitions: Pre-Chorus->Drop Fill, drop -> break crash, drop->outro cut\n"
         "names: bridge=Breakdown, chorus=DROP, build-up=rise\n"
         "SECTIONS: pre chorus 8, drop 16, drop 8, middle 8 16, outro 4\n"
         "order: rise, hook, outro, breakdown\n",
         "sections: build-up 8, chorus 16, bridge 16\n"
         "order: build-up, chorus, bridge\n"
         "names: build-up=rise, chorus=drop, bridge=breakdown\n"
         "transitions: build-up→chorus fill, chorus→bridge crash"},
        {"sections only", "sections: verse 32\n", "sections: verse 32"},
        {"names with odd bytes", "sections: verse 8\nnames: verse=a=b ünï\n", "sections: verse 8\nnames: verse=a=b ünï"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const Form form = parse(c.body);
        const std::string text = formatFormBlock(form);
        EXPECT_EQ(text, c.normal) << c.name;
        EXPECT_EQ(parseFormBlock("```form\n" + text + "\n```"), form) << c.name;
        EXPECT_EQ(parseFormBlock("```form\r\n" + text), form) << c.name; // unclosed, no final line end
    }
}
