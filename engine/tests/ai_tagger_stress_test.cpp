#include "JuceLog.h"
#include "TaggerFixture.h"

#include "corvel/ai/AiTagger.h"
#include "corvel/library/TagLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiTagger;

class TaggerTeardown : public TaggerFixture
{
};

// The AI panel owns the tagger and may close in the middle of a run: the tagger's destructor must
// end 16 hanging calls without killing threads, and what it posted on its way out (the run's
// cancelled Result) must still run once it is gone, on copies of its own.
TEST_F(TaggerTeardown, DestroyingTheTaggerWhileSixteenCallsHangEndsQuicklyAndItsLastPostsNeedNoTagger)
{
    ScriptedReply silent;
    silent.silent = true;
    serve([silent](const RecordedRequest&, int) { return silent; });
    ui::TagLibrary library{ dir.appData() };
    auto results = std::make_shared<std::vector<AiTagger::Result>>();
    auto tagger = std::make_unique<AiTagger>();
    ASSERT_TRUE(tagger->start(
        wavFolder("Pack1020", 1020).getFullPathName(), settings, library.vocab, library, false,
        [](std::vector<library::SampleTags>, AiTagger::Progress) {},
        [](std::vector<library::SampleTags>, AiTagger::Progress) {}, [](AiTagger::Progress) {},
        [results](AiTagger::Result r) { results->push_back(std::move(r)); }));
    ASSERT_TRUE(waitUntil([this] { return server->requests().size() >= 16; }));

    {
        // The calls hang up rather than being waited out, and no thread is killed.
        const JuceLog juceLog;
        tagger.reset();
        EXPECT_FALSE(juceLog.killedAThread()) << juceLog.text();
    }
    EXPECT_TRUE(waitUntil([this] { return server->hangUps() == 16; })) << server->hangUps();
    ASSERT_TRUE(pumpUntil([&] { return ! results->empty(); }, 10000));
    ASSERT_TRUE(drainMessages());
    ASSERT_EQ(results->size(), 1u);
    EXPECT_TRUE(results->front().cancelled);
    EXPECT_EQ(results->front().rows.size(), 1020u);
}
