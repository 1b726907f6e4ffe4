// The settings and routing tables as outside files: one that cannot be used leaves one log line
// naming it and the reason, and a value of the wrong JSON type is ignored with a log line, never
// kept as its printed form.

#include "SpecialFiles.h"
#include "TempAppData.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/ai/KeyStore.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/midi/InputMatrix.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel;

class SettingsTables : public ::testing::Test
{
protected:
    test::TempAppData dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.appData().createDirectory());
        setenv("CORVEL_NO_KEYCHAIN", "1", 1);
    }
    void TearDown() override { unsetenv("CORVEL_NO_KEYCHAIN"); }

    juce::String log() const { return diagnostics::logFile().loadFileAsString(); }

    juce::StringArray logLinesWith(const juce::String& text) const
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines(log()))
            if (line.contains(text))
                found.add(line);
        return found;
    }
};

/** Each table's reader, run once on whatever its file holds. */
struct Table
{
    const char* name;
    std::function<void()> read;
};

std::vector<Table> tables()
{
    return {
        { "general.json",
          [] {
              GeneralSettings s;
              s.load();
          } },
        { "ai.json", [] { ui::AiSettings s; } },
        { "inputs.json",
          [] {
              ui::InputMatrix m;
              m.load();
          } },
        { "midi-routing.json",
          [] {
              ui::MidiMatrix m;
              m.load();
          } },
        { "midi-map.json",
          [] {
              ui::MidiMap m;
              m.load();
          } },
    };
}
} // namespace

TEST_F(SettingsTables, ARefusedTableLeavesOneLineNamingItAndTheReason)
{
    struct Fault
    {
        std::string bytes;
        juce::String reason;
    };
    // clang-format off
    const Fault faults[] = {
        { "{ \"a\": ", "" }, // the parser's own words
        { std::string(300, '[') + std::string(300, ']'), "nested deeper than 256 levels" },
        { "{ \"pad\": \"" + std::string(2 * 1024 * 1024, 'x') + "\" }", "larger than 1 MB" },
        { "[ 1, 2 ]", "it holds a list, not a JSON object" },
        { "", "no JSON in it" },
    };
    // clang-format on
    for (const auto& table : tables())
    {
        SCOPED_TRACE(table.name);
        const auto file = dir.appData().getChildFile(table.name);
        for (const auto& fault : faults)
        {
            // (replaceWithData deletes the file for no bytes)
            ASSERT_TRUE(fault.bytes.empty() ? file.create().wasOk()
                                            : file.replaceWithData(fault.bytes.data(), fault.bytes.size()));
            table.read();
            table.read(); // read again, as ai.json is at every save: still one line
            const auto lines = logLinesWith("settings: " + file.getFullPathName() + " not read: ");
            ASSERT_EQ(lines.size(), 1) << log();
            EXPECT_TRUE(lines[0].endsWith(fault.reason)) << lines[0];
            EXPECT_FALSE(lines[0].endsWith("not read: ")) << "a reason is always given";
            file.deleteFile();
            diagnostics::logFile().deleteFile();
        }
        for (const auto kind : test::allSpecials())
        {
            ASSERT_TRUE(test::makeSpecial(file, kind));
            test::expectReturns(file, table.read, test::specialName(kind));
            ::unlink(file.getFullPathName().toRawUTF8());
        }
        // A pipe, a socket and (twice, said once) a device.
        EXPECT_EQ(logLinesWith("settings: " + file.getFullPathName() + " not read: ").size(), 3) << log();
        diagnostics::logFile().deleteFile();
    }
    // A missing table is the first run: nothing to say.
    for (const auto& table : tables())
        table.read();
    EXPECT_FALSE(log().contains("settings: ")) << log();
}

TEST_F(SettingsTables, WrongTypesAreIgnoredWithALineAndNeverKeptAsText)
{
    dir.appData()
        .getChildFile("general.json")
        .replaceWithText(
            R"({ "editRowOpen": "yes", "gridIndex": [ 4 ], "bounceMp3": true, "bounceFolder": { "a": 1 } })");
    GeneralSettings general;
    general.load();
    EXPECT_FALSE(general.editRowOpen);
    EXPECT_EQ(general.gridIndex, 2);
    EXPECT_TRUE(general.bounceMp3);
    EXPECT_EQ(general.bounceFolder, "");
    EXPECT_EQ(logLinesWith("general.json: ignored editRowOpen (a text where true or false belongs), gridIndex (a "
                           "list where a number belongs), bounceFolder (an object where a text belongs)")
                  .size(),
              1)
        << log();

    // An object as a key once reached the key store as "Object 0x…", a heap address sealed as
    // the musician's key; an array as a model was sent to the provider as "[Array]".
    dir.appData().getChildFile("ai.json").replaceWithText(
        R"({ "provider": [ "anthropic" ], "openai_tagger_model": [ "gpt-4.1" ], "anthropic_producer_model": 7,
             "avoid_repeats": "on", "openai_key": { "k": "v" }, "gemini_key": [ 1 ] })");
    unsetenv("CORVEL_NO_KEYCHAIN");
    ui::migrateLegacyKeys();
    ui::AiSettings ai;
    EXPECT_EQ(ai.provider, ui::AiProvider::openAI);
    EXPECT_EQ(ai.model(ui::Job::tagger), ui::defaultModel(ui::AiProvider::openAI, ui::Job::tagger));
    EXPECT_EQ(ai.models[(size_t) ui::modelSlot(ui::AiProvider::anthropic, ui::Job::producer)], "");
    EXPECT_FALSE(ai.avoidRepeats);
    EXPECT_EQ(ai.key(ui::AiProvider::openAI), "");
    EXPECT_EQ(ai.key(ui::AiProvider::gemini), "");
    EXPECT_FALSE(ui::keyFile("openai").exists());
    EXPECT_FALSE(ui::keyFile("gemini").exists());
    EXPECT_EQ(logLinesWith("ai.json: ignored provider (a list where a text belongs)").size(), 1) << log();
    EXPECT_EQ(logLinesWith("openai_key (an object where a text belongs)").size(), 1) << log();
    EXPECT_FALSE(log().contains("Object 0x")) << log();
    setenv("CORVEL_NO_KEYCHAIN", "1", 1);

    dir.appData()
        .getChildFile("midi-routing.json")
        .replaceWithText(
            R"({ "defaultDevice": { "x": 1 }, "devices": [ "Keys", [ 1 ], 5 ],
             "links": [ { "player": 2, "device": [ "Pads" ], "channel": "10" } ] })");
    ui::MidiMatrix midi;
    midi.load();
    EXPECT_EQ(midi.defaultDevice(), "");
    EXPECT_EQ(midi.devices(), std::vector<std::string>{ "Keys" });
    EXPECT_TRUE(midi.isOn(2));
    EXPECT_EQ(midi.device(2), "");
    EXPECT_EQ(midi.channel(2), 0);
    EXPECT_EQ(logLinesWith("midi-routing.json: ignored defaultDevice (an object where a text belongs), devices[1] (a "
                           "list where a text belongs), devices[2] (a number where a text belongs), links[0].device "
                           "(a list where a text belongs), links[0].channel (a text where a number belongs)")
                  .size(),
              1)
        << log();

    dir.appData()
        .getChildFile("inputs.json")
        .replaceWithText(
            R"({ "defaultFirst": "3", "defaultStereo": true, "links": [ { "player": 1, "follows": false, "first": [ 2 ] } ] })");
    ui::InputMatrix inputs;
    inputs.load();
    EXPECT_EQ(inputs.link(1).first, -1);
    EXPECT_FALSE(inputs.followsDefault(1));
    EXPECT_EQ(logLinesWith("inputs.json: ignored defaultFirst (a text where a number belongs), links[0].first (a "
                           "list where a number belongs)")
                  .size(),
              1)
        << log();

    dir.appData()
        .getChildFile("midi-map.json")
        .replaceWithText(
            R"({ "takeover": [ "jump" ], "padRows": "6", "bindings": [ { "target": { "id": 1 } },
             { "target": "master.volume", "type": 1, "number": 7, "step": "big" } ] })");
    ui::MidiMap map;
    map.load();
    EXPECT_EQ(map.padRows(), 4);
    ASSERT_EQ(map.bindings().size(), 1u);
    EXPECT_EQ(map.bindings()[0].target, "master.volume");
    EXPECT_EQ(map.bindings()[0].type, ui::MidiMapType::Cc);
    EXPECT_EQ(logLinesWith("midi-map.json: ignored takeover (a list where a text belongs), padRows (a text where a "
                           "number belongs), bindings[0].target (an object where a text belongs), bindings[1].type "
                           "(a number where a text belongs), bindings[1].step (a text where a number belongs)")
                  .size(),
              1)
        << log();
}
