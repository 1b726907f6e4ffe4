#include "TaggerFixture.h"

#include "corvel/ai/TaggerBench.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::test;

namespace
{
const juce::String kSep = juce::String::fromUTF8(" · ");

/** A reply giving files 1 .. n only a style word from the list. */
ScriptedReply styleAnswers(int n)
{
    juce::StringArray items;
    for (int k = 1; k <= n; ++k)
        items.add("{\"n\":" + juce::String(k) + ",\"s\":[\"dark\"]}");
    return modelText("[" + items.joinIntoString(",") + "]");
}

class TaggerBench : public TaggerFixture
{
};
} // namespace

TEST_F(TaggerBench, SeventyFiveFilesBenchTheFirstSixtyInOneLine)
{
    const auto reply = styleAnswers(60);
    serve([reply](const RecordedRequest&, int) { return reply; });
    const juce::String model = settings.model(ui::Job::tagger);
    const auto report = ui::benchTagger(wavFolder("Bench75", 75).getFullPathName(), settings, "  ", {});

    ASSERT_EQ(server->requests().size(), 1u);
    const auto body = server->requests()[0].body;
    EXPECT_TRUE(body.contains("f0059") && ! body.contains("f0060")) << "the first 60 in sorted order";
    const juce::String head = "bench OpenAI " + model + ": 60 files under Bench75" + kSep;
    ASSERT_TRUE(report.startsWith(head)) << report;
    juce::StringArray pieces;
    for (auto rest = report.fromFirstOccurrenceOf(head, false, false); rest.isNotEmpty();)
    {
        pieces.add(rest.upToFirstOccurrenceOf(kSep, false, false));
        rest = rest.fromFirstOccurrenceOf(kSep, false, false);
    }
    ASSERT_EQ(pieces.size(), 6) << report;
    EXPECT_TRUE(pieces[0].matchesWildcard("*.? s", false)) << pieces[0];
    EXPECT_TRUE(pieces[1].matchesWildcard("* reply chars (prompt * + system *)", false)) << pieces[1];
    EXPECT_EQ(pieces[2], "answered 60 of 60");
    EXPECT_EQ(pieces[3], "genre on 0");
    EXPECT_EQ(pieces[4], "style on 60");
    EXPECT_EQ(pieces[5], "corrected 0 draft fields");
    EXPECT_EQ(logLines("bench OpenAI"), juce::StringArray(report));
}

TEST_F(TaggerBench, AFailedCallReportsTheFirstLineOfItsErrorAndAnEmptyFolderCallsNothing)
{
    serve([](const RecordedRequest&, int) { return status(500, "{\"error\":{\"message\":\"down\"}}"); });
    const auto failed = ui::benchTagger(wavFolder("Bench75", 75).getFullPathName(), settings, "gpt-5-mini", {});
    EXPECT_TRUE(failed.startsWith("bench OpenAI gpt-5-mini: 60 files under Bench75" + kSep + "failed after "))
        << failed;
    EXPECT_TRUE(failed.fromFirstOccurrenceOf(" s: ", false, false).isNotEmpty()) << failed;
    EXPECT_FALSE(failed.containsAnyOf("\r\n")) << failed;

    const juce::File empty = wavFolder("Bench75", 75).getSiblingFile("BenchEmpty");
    empty.createDirectory();
    const auto none = ui::benchTagger(empty.getFullPathName(), settings, "gpt-5-mini", {});
    EXPECT_EQ(none, "bench OpenAI gpt-5-mini: 0 files under BenchEmpty" + kSep + "no audio files");
    EXPECT_EQ(server->requests().size(), 1u);
}
