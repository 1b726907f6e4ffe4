#include "TempAppData.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/ai/KeyStore.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/platform/DataProtection.h"

#include <gtest/gtest.h>

using namespace corvel::ui;

namespace
{
const juce::String kOpenAIKey = "sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789";
const juce::String kClaudeKey = "sk-ant-api03-ZyXwVuTsRqPoNmLkJiHgFeDcBa9876543210";
const juce::String kGeminiKey = "AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUvW";

class Settings : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("CORVEL_NO_KEYCHAIN"); }

    juce::File aiJson() const { return dir.appData().getChildFile("ai.json"); }

    void writeAiJson(const juce::String& text) const
    {
        dir.appData().createDirectory();
        aiJson().replaceWithText(text);
    }

    juce::var savedJson() const { return juce::JSON::parse(aiJson().loadFileAsString()); }

    /** Makes sealing fail until the returned function is called. */
    std::function<void()> breakKeyStore() const
    {
        juce::MemoryBlock blob;
        corvel::platform::protectData("x", 1, "e", blob); // make sure a master key exists
        const auto master = corvel::platform::masterKeyFile();
        const auto aside = master.getSiblingFile("aside");
        master.moveFileTo(aside);
        master.createDirectory();
        return [master, aside] {
            master.deleteRecursively();
            aside.moveFileTo(master);
        };
    }

    corvel::test::TempAppData dir;
};

juce::StringArray memberNames(const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add(p.name.toString());
    return names;
}
} // namespace

TEST(KeyText, PastedKeysAreCleaned)
{
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "  sk-abc\r\n", "sk-abc" },
        { "\"sk-abc\"", "sk-abc" },
        { "'`sk-abc\"'", "sk-abc" },
        { "\"", "\"" },
        { "\"\"", "" },
        { "'a'", "a" },
        { "sk-a…z", "sk-a...z" },
        { "sk\t-éx y", "sk-xy" },
        { "a\"b", "a\"b" },
        { "\"ab", "\"ab" },
        { "\xe2\x80", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cleanKeyText(in), out) << in;
    EXPECT_EQ(cleanKey(juce::String::fromUTF8("  \"sk-pasted\nkey\" ")), "sk-pastedkey");
}

TEST(KeyText, KeysOfAnotherProviderAndShortenedCopiesAreCaught)
{
    EXPECT_EQ(guessKeyProvider("sk-ant-xyz"), AiProvider::anthropic);
    EXPECT_EQ(guessKeyProvider("sk-proj-xyz"), AiProvider::openAI);
    EXPECT_EQ(guessKeyProvider("AIzaSy"), AiProvider::gemini);
    EXPECT_EQ(guessKeyProvider("xai-123"), std::nullopt);

    const auto wrong = keyProblem(AiProvider::anthropic, " " + kOpenAIKey);
    EXPECT_EQ(wrong, juce::String::fromUTF8("The Claude box holds a OpenAI key (sk-p…). Press OpenAI, or paste your "
                                            "Claude key (sk-ant-…)."));
    EXPECT_EQ(keyProblemForLog(AiProvider::anthropic, kOpenAIKey),
              juce::String::fromUTF8(
                  "The Claude box holds a OpenAI key. Press OpenAI, or paste your Claude key (sk-ant-…)."));

    const auto shortened = keyProblem(AiProvider::openAI, juce::String::fromUTF8("sk-proj-ab…yz"));
    EXPECT_TRUE(shortened.startsWith("The OpenAI key box holds the shortened copy a key page shows")) << shortened;
    EXPECT_TRUE(keyProblem(AiProvider::gemini, "AIza****abcd").isNotEmpty());
    EXPECT_EQ(keyProblem(AiProvider::openAI, kOpenAIKey), "");
    EXPECT_EQ(keyProblem(AiProvider::gemini, kGeminiKey), "");
    EXPECT_EQ(keyProblem(AiProvider::openAI, " \n"), "");
    EXPECT_EQ(keyProblem(AiProvider::openAI, kClaudeKey).contains("holds a Claude key"), true);
}

TEST(ModelCatalogue, DefaultModelsFollowTheCatalogue)
{
    struct Case
    {
        AiProvider provider;
        const char* tagger;
        const char* producer;
    };
    const Case cases[] = { { AiProvider::openAI, "gpt-4.1-mini", "gpt-4.1" },
                           { AiProvider::anthropic, "claude-haiku-4-5", "claude-sonnet-5" },
                           { AiProvider::gemini, "gemini-3.5-flash-lite", "gemini-3.6-flash" },
                           { (AiProvider) 3, "", "" } };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(defaultModel(c.provider, Job::tagger), c.tagger);
        EXPECT_STREQ(defaultModel(c.provider, Job::producer), c.producer);
    }
    EXPECT_EQ(modelCatalogue(AiProvider::openAI).size(), 5);
    EXPECT_TRUE(modelCatalogue(AiProvider::openAI)[0].needsIdCheck);
    EXPECT_EQ(modelSlot(AiProvider::gemini, Job::producer), 5);
}

TEST_F(Settings, AnOlderModelEntryBecomesTheTaggerModelAndIsWrittenUnderTheNewName)
{
    writeAiJson(R"({"openai_model":"gpt-4o","provider":"openai"})");
    AiSettings s;
    EXPECT_EQ(s.model(Job::tagger), "gpt-4o");
    EXPECT_EQ(s.model(Job::producer), "gpt-4.1");
    s.setAvoidRepeats(true);

    const auto text = aiJson().loadFileAsString();
    EXPECT_EQ(memberNames(savedJson()),
              juce::StringArray({ "provider", "openai_tagger_model", "openai_producer_model", "anthropic_tagger_model",
                                  "anthropic_producer_model", "gemini_tagger_model", "gemini_producer_model",
                                  "avoid_repeats" }));
    EXPECT_EQ(savedJson()["openai_tagger_model"].toString(), "gpt-4o");
    EXPECT_EQ(savedJson()["openai_producer_model"].toString(), "");
    EXPECT_TRUE((bool) savedJson()["avoid_repeats"]);
    EXPECT_EQ(text.replace("\r\n", "").containsChar('\n'), false) << "every line ends in CR LF";
    EXPECT_TRUE(text.contains("\r\n"));

    AiSettings again;
    EXPECT_EQ(again.model(Job::tagger), "gpt-4o");
    EXPECT_TRUE(again.avoidRepeats);
}

TEST_F(Settings, ProviderAndModelsReadBackAndBadFilesChangeNothing)
{
    writeAiJson(R"({"provider":"anthropic","anthropic_producer_model":" claude-opus-5 ","gemini_tagger_model":"x"})");
    AiSettings s;
    EXPECT_EQ(s.provider, AiProvider::anthropic);
    EXPECT_EQ(s.model(Job::producer), "claude-opus-5");
    EXPECT_EQ(s.models[3], " claude-opus-5 ") << "stored untrimmed";

    writeAiJson(R"({"provider":"Gemini"})");
    s.load();
    EXPECT_EQ(s.provider, AiProvider::anthropic) << "ids are matched exactly";

    for (auto* bad : { "[1,2]", "{not json", "" })
    {
        writeAiJson(bad);
        AiSettings fresh;
        EXPECT_EQ(fresh.provider, AiProvider::openAI);
        EXPECT_EQ(fresh.model(Job::tagger), "gpt-4.1-mini");
        s.load();
        EXPECT_EQ(s.provider, AiProvider::anthropic);
    }
}

TEST_F(Settings, DefaultModelsAreStoredAsEmptyAndUnusableIdsFallBack)
{
    AiSettings s;
    s.setProvider(AiProvider::gemini);
    s.setModel(Job::producer, " gemini-3.6-flash ");
    EXPECT_EQ(savedJson()["gemini_producer_model"].toString(), "");
    s.setModel(Job::producer, "gemini-3.8-flash");
    EXPECT_EQ(savedJson()["gemini_producer_model"].toString(), "gemini-3.8-flash");
    EXPECT_EQ(savedJson()["provider"].toString(), "gemini");

    s.models[(size_t) modelSlot(AiProvider::gemini, Job::tagger)] = "   ";
    EXPECT_EQ(s.model(Job::tagger), "gemini-3.5-flash-lite");
    s.models[(size_t) modelSlot(AiProvider::gemini, Job::tagger)] = "../../v1/files?x=1";
    EXPECT_EQ(s.model(Job::tagger), "gemini-3.5-flash-lite");
}

TEST_F(Settings, AKeyIsNeverTakenForAModel)
{
    // An earlier version stored a key typed into TAG MODEL: it is read as none and leaves the file.
    writeAiJson("{\"provider\":\"gemini\",\"gemini_tagger_model\":\"" + kGeminiKey + "\",\"openai_model\":\"  "
                + kOpenAIKey + "\",\"anthropic_producer_model\":\"claude-opus-5\"}");
    AiSettings s;
    EXPECT_EQ(s.model(Job::tagger), "gemini-3.5-flash-lite");
    EXPECT_FALSE(aiJson().loadFileAsString().contains(kGeminiKey.substring(4, 20)));
    EXPECT_FALSE(aiJson().loadFileAsString().contains(kOpenAIKey.substring(8, 24)));
    EXPECT_EQ(savedJson()["anthropic_producer_model"].toString(), "claude-opus-5") << "the rest is kept";
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("ai settings: a model name that was an API key"));
    EXPECT_FALSE(corvel::diagnostics::readAll().contains(kGeminiKey.substring(4, 20)));

    // Typed now, it is refused and nothing is written; every provider's prefix counts.
    s.setModel(Job::producer, "gemini-3.8-flash");
    const auto before = aiJson().loadFileAsString();
    for (const auto& key : { kGeminiKey, " " + kOpenAIKey, kClaudeKey, "\"" + kClaudeKey + "\"\n" })
    {
        EXPECT_FALSE(s.setModel(Job::producer, key));
        EXPECT_FALSE(s.setModel(Job::tagger, key));
        EXPECT_EQ(s.model(Job::producer), "gemini-3.8-flash");
        s.models[(size_t) modelSlot(AiProvider::gemini, Job::tagger)] = key;
        EXPECT_EQ(s.model(Job::tagger), "gemini-3.5-flash-lite") << "a key stored some other way is never used";
    }
    EXPECT_EQ(aiJson().loadFileAsString(), before);
    EXPECT_TRUE(s.setModel(Job::producer, "skyline-1")) << "only a key's prefix is refused";
}

TEST_F(Settings, KeysAreCleanedStoredAndNotRewrittenWhenUnchanged)
{
    AiSettings s;
    EXPECT_FALSE(s.hasKey());
    EXPECT_TRUE(s.setKey(AiProvider::openAI, "  \"" + kOpenAIKey + "\"\n"));
    EXPECT_EQ(s.key(AiProvider::openAI), kOpenAIKey);
    EXPECT_TRUE(s.hasKey());
    EXPECT_EQ(readKey("openai"), kOpenAIKey);

    keyFile("openai").deleteFile();
    aiJson().deleteFile();
    EXPECT_TRUE(s.setKey(AiProvider::openAI, kOpenAIKey));
    EXPECT_FALSE(keyFile("openai").exists()) << "the same key twice writes nothing";
    EXPECT_FALSE(aiJson().exists());

    AiSettings fresh;
    EXPECT_EQ(fresh.key(AiProvider::openAI), "");
    EXPECT_TRUE(fresh.setKey(AiProvider::openAI, ""));
    EXPECT_FALSE(fresh.hasKey());

    const auto restore = breakKeyStore();
    EXPECT_FALSE(fresh.setKey(AiProvider::gemini, kGeminiKey));
    EXPECT_EQ(fresh.key(AiProvider::gemini), kGeminiKey) << "serves this run from memory";
    restore();
}

TEST_F(Settings, StartUpMovesOlderPlainKeysIntoTheKeyStore)
{
    writeAiJson("{\"provider\":\"anthropic\",\"anthropic_key\":\" " + kClaudeKey + " \",\"openai_key\":\"  \"}");
    migrateLegacyKeys();
    EXPECT_EQ(readKey("anthropic"), kClaudeKey);
    EXPECT_FALSE(aiJson().loadFileAsString().contains("_key"));
    EXPECT_EQ(savedJson()["provider"].toString(), "anthropic");
    EXPECT_EQ(AiSettings().key(AiProvider::anthropic), kClaudeKey);
}

TEST_F(Settings, AnOlderKeyIsDroppedWhenTheStoreAlreadyHoldsOne)
{
    ASSERT_TRUE(writeKey("anthropic", kClaudeKey));
    writeAiJson(R"({"anthropic_key":"sk-ant-old-plain-key-0000"})");
    AiSettings s;
    EXPECT_EQ(s.key(AiProvider::anthropic), kClaudeKey);
    s.setAvoidRepeats(false);
    EXPECT_FALSE(aiJson().loadFileAsString().contains("sk-ant-old"));

    writeAiJson(R"({"anthropic_key":"sk-ant-old-plain-key-0000"})");
    migrateLegacyKeys();
    EXPECT_FALSE(aiJson().loadFileAsString().contains("sk-ant-old")) << "gone at start-up, even unused";
    EXPECT_EQ(readKey("anthropic"), kClaudeKey);
}

TEST_F(Settings, AnOlderKeyTheStoreRefusesIsKeptUntilItMoves)
{
    writeAiJson("{\"gemini_key\":\"" + kGeminiKey + "\",\"openai_key\":\"" + kOpenAIKey + "\"}");
    auto restore = breakKeyStore();
    migrateLegacyKeys();
    // The log says which keys stayed, never what they are.
    const auto log = dir.appData().getChildFile("diagnostics.log").loadFileAsString();
    EXPECT_TRUE(log.contains("the OpenAI key in ai.json could not be sealed")) << log;
    EXPECT_TRUE(log.contains("the Gemini key in ai.json could not be sealed")) << log;
    EXPECT_FALSE(log.contains("Claude"));
    EXPECT_FALSE(log.contains(kGeminiKey.substring(8, 24)));
    EXPECT_FALSE(log.contains(kOpenAIKey.substring(8, 24)));
    {
        AiSettings s;
        EXPECT_EQ(s.key(AiProvider::gemini), kGeminiKey);
        s.setModel(Job::tagger, "gpt-4.1");
        s.setAvoidRepeats(true);
        EXPECT_EQ(savedJson()["gemini_key"].toString(), kGeminiKey) << "not lost at the next save";
        EXPECT_EQ(savedJson()["openai_key"].toString(), kOpenAIKey);
        EXPECT_EQ(memberNames(savedJson())[8], "openai_key") << "carried keys come last, in provider order";
    }
    restore();

    migrateLegacyKeys();
    EXPECT_EQ(readKey("gemini"), kGeminiKey);
    EXPECT_EQ(readKey("openai"), kOpenAIKey);
    EXPECT_FALSE(aiJson().loadFileAsString().contains("_key"));
    AiSettings after;
    EXPECT_EQ(after.model(Job::tagger), "gpt-4.1");
    EXPECT_TRUE(after.avoidRepeats);
}

TEST_F(Settings, NoKeyIsLeftInTheClearAnywhere)
{
    writeAiJson("{\"anthropic_key\":\"" + kClaudeKey + "\"}");
    migrateLegacyKeys();
    {
        AiSettings s;
        s.setKey(AiProvider::openAI, kOpenAIKey);
        s.setKey(AiProvider::gemini, kGeminiKey);
        s.setProvider(AiProvider::gemini);
        setenv("CORVEL_NO_KEYCHAIN", "1", 1);
        AiSettings hidden;
        hidden.setKey(AiProvider::openAI, kOpenAIKey + "x");
        unsetenv("CORVEL_NO_KEYCHAIN");
        corvel::diagnostics::log("a line so that the log exists");
    }
    const auto roots = { dir.appData(), dir.dataHome() };
    int files = 0;
    for (const auto& root : roots)
        for (const auto& f : root.findChildFiles(juce::File::findFiles, true, "*"))
        {
            ++files;
            juce::MemoryBlock bytes;
            f.loadFileAsData(bytes);
            const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
            for (const auto& key : { kOpenAIKey, kClaudeKey, kGeminiKey })
                EXPECT_EQ(text.find(key.substring(8, 24).toStdString()), std::string::npos) << f.getFullPathName();
        }
    EXPECT_GE(files, 5) << "ai.json, the log, three key files and the master key were searched";
}
