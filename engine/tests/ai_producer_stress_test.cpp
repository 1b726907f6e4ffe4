// Builds back to back on one producer, cancelled at varying moments, and producers destroyed in
// the middle of their builds: every build that started ends with exactly one done, and nothing
// outlives its producer (run under ThreadSanitizer too).
#include "WaitUntil.h"

#include "corvel/ai/AiProducer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace corvel::ui;

namespace
{
const char* const kPlan
    = R"({"tempo": 120, "hero": 1, "hero2": 2, "slots": [{"instrument": "kick"}, {"instrument": "bass"},
  {"instrument": "chords"}, {"instrument": "leads"}, {"instrument": "fx"}, {"instrument": "hihat"}]})";

void useFake(AiProducer& producer, std::atomic<int>& calls)
{
    producer.fakeModel = [&calls](const juce::String& label, const juce::String&, const juce::String&,
                                  juce::String& reply, juce::String&) {
        const int n = ++calls;
        juce::Thread::sleep(n % 3); // let cancels land at different moments
        reply = label == "producer"
                    ? juce::String(kPlan)
                    : R"({"slots": [{"slot": 0, "grid": "x...x...x...x..."}, {"slot": 1, "grid": "0 . 7 ."}]})";
        return true;
    };
}

} // namespace

TEST(ProducerStress, EveryBuildEndsOnceWhateverMomentItIsCancelled)
{
    std::atomic<int> calls{ 0 };
    AiProducer producer;
    useFake(producer, calls);
    for (int build = 0; build < 30; ++build)
    {
        SCOPED_TRACE(build);
        int done = 0;
        int sections = 0;
        AiProducer::Callbacks callbacks;
        callbacks.section = [&](const AiProducer::SectionResult&) { ++sections; };
        callbacks.done = [&] { ++done; };
        ASSERT_TRUE(producer.begin({}, callbacks));
        if (build % 2 == 1)
        {
            juce::Thread::sleep(build % 5);
            producer.cancel();
        }
        corvel::test::pumpUntil([&] { return done > 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5); // a second done would show
        EXPECT_EQ(done, 1);
        EXPECT_LE(sections, 5);
        if (build % 2 == 0)
        {
            EXPECT_EQ(sections, 5);
        }
    }
}

TEST(ProducerStress, DestroyingAProducerMidBuildLeavesNothingRunning)
{
    std::atomic<int> calls{ 0 };
    for (int round = 0; round < 20; ++round)
    {
        auto producer = std::make_unique<AiProducer>();
        useFake(*producer, calls);
        ASSERT_TRUE(producer->begin({}, {}));
        juce::Thread::sleep(round % 6);
        producer.reset();
    }
    // Posted results hold copies, not the producers: running them now is safe.
    EXPECT_TRUE(corvel::test::drainMessages());
}
