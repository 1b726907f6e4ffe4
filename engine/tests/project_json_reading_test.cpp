#include "FileBytes.h"
#include "TempAppData.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/midi/InputMatrix.h"
#include "corvel/midi/MidiMatrix.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"
#include "corvel/project/ProjectFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace project = corvel::project;

namespace
{
juce::String repeated(const char* piece, int times) { return juce::String::repeatedString(piece, times); }

juce::String nested(int depth) { return repeated("[", depth) + repeated("]", depth); }

juce::var parsed(const juce::String& text)
{
    juce::var v;
    const auto r = project::parseJson(text, v, project::kMaxTableBytes);
    EXPECT_TRUE(r.wasOk()) << text << ": " << r.getErrorMessage();
    return v;
}
} // namespace

TEST(JsonReading, RefusesNestingDeeperThanTheLimitBeforeJuceRecurses)
{
    juce::var v;
    EXPECT_TRUE(project::parseJson(nested(project::kMaxJsonDepth), v, project::kMaxTableBytes).wasOk());
    EXPECT_TRUE(v.isArray());

    // About 52 KB of "[" used to end the process in JUCE's parser.
    for (const auto& deep :
         { nested(project::kMaxJsonDepth + 1), repeated("[", 200000), "{\"a\":" + repeated("{\"b\":[", 200) + "1" })
    {
        const auto r = project::parseJson(deep, v, project::kMaxTableBytes);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(r.getErrorMessage().contains("nested deeper than 256")) << r.getErrorMessage();
        EXPECT_TRUE(v.isVoid());
    }

    // Brackets inside strings are text, whichever quote JUCE's parser takes.
    const auto inString = parsed("{\"a\":\"" + repeated("[{", 1000) + "\",\"b\":['" + repeated("[", 1000) + "']}");
    EXPECT_EQ(inString["a"].toString().length(), 2000);
    EXPECT_EQ(inString["b"][0].toString().length(), 1000);
}

TEST(JsonReading, EscapedSurrogatePairsBecomeOneCharacter)
{
    const auto note = juce::String::fromUTF8("🎵"); // U+1F3B5
    const auto replacement = juce::String::fromUTF8("�");
    struct Case
    {
        const char* json;
        juce::String expected;
    };
    const Case cases[] = {
        { R"({"n":"\ud83c\udfb5"})", note },
        { R"({"n":"a\uD83C\uDFB5b"})", "a" + note + "b" },
        { R"({"n":"\ud83c"})", replacement },                                    // high half alone
        { R"({"n":"\udfb5x"})", replacement + "x" },                             // low half alone
        { R"({"n":"\ud83c\u0041"})", replacement + "A" },                        // high half before a plain escape
        { R"({"n":"\u00e9\\ud83c"})", juce::String::fromUTF8("é") + "\\ud83c" }, // an escaped backslash
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.json)["n"].toString(), c.expected) << c.json;

    // JUCE writes such a character as a pair; it must come back as itself.
    auto* o = new juce::DynamicObject();
    o->setProperty("name", "Kick " + note);
    const auto text = juce::JSON::toString(juce::var(o));
    ASSERT_TRUE(text.contains("\\ud83c\\udfb5")) << text;
    EXPECT_EQ(parsed(text)["name"].toString(), "Kick " + note);
}

TEST(JsonReading, NumbersTooLargeForJuceReadClamped)
{
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* number;
        int asInt;
        double asDouble;
    };
    const Case cases[] = {
        { "12", 12, 12.0 },
        { "- 12", -12, -12.0 },
        { "4294967297", kMax, 4294967297.0 }, // an int64 var: no wrap to 1
        { "-4294967297", kMin, -4294967297.0 },
        { "123456789012345678901234567890", kMax, 1.2345678901234568e29 },
        { "-123456789012345678901234567890.5e-10", kMin, -1.2345678901234568e19 },
        { "0000000000000000000000000000042", 42, 42.0 },
        { "1e99999999999999", kMax, inf },
        { "-2.5E+0000000000000000000001", -25, -25.0 },
        { "1e-99999999999999", 0, 0.0 },
        { "1e300", kMax, 1e300 },
    };
    for (const auto& c : cases)
    {
        const auto v = parsed(juce::String("{\"n\":") + c.number + ",\"f\":" + c.number + "}");
        EXPECT_EQ(project::getInt(v, "n", 7), c.asInt) << c.number;
        EXPECT_DOUBLE_EQ(project::getDouble(v, "n", 7.0), c.asDouble) << c.number;
        if (std::isfinite(c.asDouble))
        {
            EXPECT_FLOAT_EQ(project::getFloat(v, "f", 7.0f), (float) std::min(c.asDouble, 3.4028234663852886e38))
                << c.number;
        }
    }

    // JUCE would take the character after a bare minus sign as a digit and make a number of it.
    juce::var v;
    EXPECT_TRUE(project::parseJson("[-x]", v, project::kMaxTableBytes).failed());
    EXPECT_TRUE(project::parseJson("{\"a\":\"-x\",\"b\":-1}", v, project::kMaxTableBytes).wasOk());
}

TEST(JsonReading, RefusesMoreValuesThanAskedBeforeJuceMakesThem)
{
    // A project of nothing but "0," made gigabytes of values from a file of megabytes.
    const auto zeros = "[" + juce::String::repeatedString("0,", 999) + "0]";
    juce::var out;
    EXPECT_TRUE(project::parseJson(zeros, out, 1 << 20, project::kMaxJsonDepth, 1000).wasOk());
    EXPECT_EQ(out.size(), 1000);
    const auto refused = project::parseJson(zeros, out, 1 << 20, project::kMaxJsonDepth, 999);
    EXPECT_EQ(refused.getErrorMessage(), "more than 999 values");
    EXPECT_TRUE(out.isVoid());
    // Commas inside strings are no values.
    EXPECT_TRUE(project::parseJson("{\"a\": \",,,,,,\"}", out, 1 << 20, project::kMaxJsonDepth, 1).wasOk());
}

TEST(JsonReading, RefusesTextAndFilesAboveTheirSize)
{
    const auto big = "{\"a\":\"" + repeated("x", 2000) + "\"}";
    juce::var v;
    EXPECT_TRUE(project::parseJson(big, v, 2100).wasOk());
    const auto refused = project::parseJson(big, v, 1000);
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.getErrorMessage(), "larger than 1000 bytes");

    corvel::test::TempAppData dir;
    dir.appData().createDirectory();
    const auto file = dir.appData().getChildFile("big.json");
    ASSERT_TRUE(file.replaceWithText(big));
    EXPECT_TRUE(project::readJsonFile(file, v, 1000).failed());
    EXPECT_TRUE(project::readJsonFile(file, v, 4000).wasOk());
    EXPECT_EQ(v["a"].toString().length(), 2000);
    EXPECT_TRUE(project::readJsonFile(dir.appData().getChildFile("missing.json"), v, 4000).failed());
}

// Every reader of outside JSON goes through the helper: a refused file gives that reader's usual
// failure and stays on disk byte for byte.
TEST(JsonReading, EveryReaderRefusesDeepFilesAndKeepsThem)
{
    corvel::test::TempAppData dir;
    dir.appData().createDirectory();
    const auto deep = "{\"gridIndex\":4,\"provider\":\"gemini\",\"defaultFirst\":3,\"x\":" + repeated("[", 60000);

    struct Reader
    {
        const char* file;
        std::function<bool()> readAsRefused;
    };
    const Reader readers[] = {
        { "general.json",
          [] {
              corvel::GeneralSettings s;
              s.load();
              return s.gridIndex == corvel::GeneralSettings{}.gridIndex;
          } },
        { "ai.json",
          [] {
              corvel::ui::AiSettings s;
              return s.provider == corvel::ui::AiProvider::openAI;
          } },
        { "inputs.json",
          [] {
              corvel::ui::InputMatrix m;
              m.load();
              return ! m.wasLoaded();
          } },
        { "midi-routing.json",
          [] {
              corvel::ui::MidiMatrix m;
              m.load();
              return ! m.wasLoaded();
          } },
    };
    for (const auto& r : readers)
    {
        const auto file = dir.appData().getChildFile(r.file);
        ASSERT_TRUE(file.replaceWithText(deep));
        EXPECT_TRUE(r.readAsRefused()) << r.file;
        EXPECT_EQ(corvel::test::bytesOf(file), deep) << r.file;
    }

    const auto projectFile = dir.appData().getChildFile("deep.corvel");
    ASSERT_TRUE(projectFile.replaceWithText(deep));
    corvel::SessionData session;
    juce::String error;
    EXPECT_FALSE(project::load(projectFile, session, error, nullptr));
    EXPECT_EQ(error, "not a project file: nested deeper than 256 levels");
    EXPECT_EQ(corvel::test::bytesOf(projectFile), deep);
}
