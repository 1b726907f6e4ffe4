#include "TaggerFixture.h"

#include "corvel/ai/AiTagger.h"
#include "corvel/library/TagLibrary.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiTagger;

class TaggerTeardown : public TaggerFixture
{
};

// The AI panel owns the tagger and may close in the middle of a run: its callbacks must not run
// once it is gone, and the tagger's destructor must end 16 hanging calls without killing threads.
TEST_F(TaggerTeardown, DestroyingTheTaggerWhileSixteenCallsHangEndsQuicklyAndCallsNoGoneReceiver)
{
    ScriptedReply silent;
    silent.silent = true;
    serve([silent](const RecordedRequest&, int) { return silent; });
    ui::TagLibrary library{ dir.appData() };
    auto receiver = std::make_unique<juce::Component>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto tagger = std::make_unique<AiTagger>();
    ASSERT_TRUE(tagger->start(
        wavFolder("Pack1020", 1020).getFullPathName(), settings, library.vocab, library, false, receiver.get(),
        [calls](std::vector<library::SampleTags>, AiTagger::Progress) { ++*calls; },
        [calls](std::vector<library::SampleTags>, AiTagger::Progress) { ++*calls; },
        [calls](AiTagger::Progress) { ++*calls; }, [calls](AiTagger::Result) { ++*calls; }));
    ASSERT_TRUE(waitFor([this] { return server->requests().size() >= 16; }, 30000));

    receiver.reset();
    const int before = calls->load();
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    tagger.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - t0, 6000.0);
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(calls->load(), before);
}
