// Starting a build from the musician's library: the prompts are made of what the library held
// when the build started, and the settings' key and model go with it.
#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/ai/AiProducer.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagLibrary.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::ui;

TEST(ProducerStart, PromptsCarryTheLibraryAsItWasAtTheStart)
{
    corvel::test::TempAppData appData;
    appData.appData().createDirectory();
    TagLibrary library(appData.appData());
    library.upsert({ library::parseSampleName("/music/Disco Pack/Dark Kick 124bpm.wav"),
                     library::parseSampleName("/music/Disco Pack/Funky Bass Am.wav") });
    AiSettings settings;

    std::mutex lock;
    juce::StringArray labels, users;
    AiProducer producer;
    producer.fakeModel = [&](const juce::String& label, const juce::String&, const juce::String& user,
                             juce::String& reply, juce::String&) {
        {
            const std::lock_guard<std::mutex> l(lock);
            labels.add(label);
            users.add(user);
        }
        reply = label == "producer" ? R"({"tempo": 120, "slots": [{"instrument": "kick"}]})"
                                    : R"({"slots": [{"slot": 0, "grid": "x...x...x...x..."}]})";
        return true;
    };
    bool done = false;
    AiProducer::Callbacks callbacks;
    callbacks.done = [&] { done = true; };
    ASSERT_TRUE(producer.start("dark disco", library, settings, {}, {}, library.vocab, { "/music" }, callbacks));
    library.clear(); // the build works on its copies
    EXPECT_FALSE(producer.start("again", library, settings, {}, {}, library.vocab, {}, {}));

    ASSERT_TRUE(corvel::test::pumpUntil([&] { return done; }));

    const std::lock_guard<std::mutex> l(lock);
    ASSERT_EQ(labels, juce::StringArray("producer", "writer:drums wave 1"));
    EXPECT_TRUE(users[0].contains("dark disco"));
    EXPECT_TRUE(producer.apiKey.isEmpty()) << "no key is fetched for a fake model";
    EXPECT_EQ(producer.model, settings.model(Job::producer));
    EXPECT_TRUE(producer.folderDigest.contains("Disco Pack: 2")) << producer.folderDigest;
    EXPECT_FALSE(producer.crateSheets[0].isEmpty());
    EXPECT_TRUE(users[1].contains(producer.crateSheets[0] + "\n")) << "the kick's crate sheet";
}
