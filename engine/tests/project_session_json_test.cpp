#include "PlayerFieldEdits.h"

#include "corvel/project/JsonGetters.h"
#include "corvel/project/SessionJson.h"

#include <functional>
#include <gtest/gtest.h>

using corvel::PlayerSettings;
using corvel::SessionData;
namespace project = corvel::project;

namespace
{
juce::var parse(const char* json)
{
    auto v = juce::JSON::parse(juce::String::fromUTF8(json));
    EXPECT_TRUE(v.isObject()) << json;
    return v;
}

SessionData read(const char* json)
{
    SessionData s;
    juce::String error;
    EXPECT_TRUE(project::sessionFromJson(parse(json), s, error)) << json;
    EXPECT_TRUE(error.isEmpty());
    return s;
}
} // namespace

TEST(JsonGetters, FallBackOnlyWhenMissingOrVoid)
{
    const auto o = parse(R"({"i": 3, "d": 2.75, "t": true, "s": "12", "n": null, "big": 1e30, "neg": -2.9})");
    EXPECT_EQ(project::getInt(o, "i", 9), 3);
    EXPECT_EQ(project::getInt(o, "d", 9), 2);
    EXPECT_EQ(project::getInt(o, "neg", 9), -2);
    EXPECT_EQ(project::getInt(o, "t", 9), 1);
    EXPECT_EQ(project::getInt(o, "s", 9), 12);
    EXPECT_EQ(project::getInt(o, "n", 9), 9);
    EXPECT_EQ(project::getInt(o, "missing", 9), 9);
    EXPECT_EQ(project::getInt(o, "big", 9), std::numeric_limits<int>::max());
    EXPECT_EQ(project::getDouble(o, "d", 0.0), 2.75);
    EXPECT_EQ(project::getFloat(o, "i", 0.0f), 3.0f);
    EXPECT_TRUE(project::getBool(o, "t", false));
    EXPECT_FALSE(project::getBool(o, "missing", false));
    EXPECT_EQ(project::getInt(juce::var(5), "i", 9), 9); // not an object
    EXPECT_EQ(project::getInt(parse("[1]"), "i", 9), 9);
}

TEST(SessionJson, EmptyObjectReadsAsDefaultsOfAnOldFile)
{
    const auto s = read("{}");
    EXPECT_EQ(s.version, 0);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.bpm, 124.0);
    EXPECT_EQ(s.writtenRoot, -1);
    EXPECT_EQ(s.limitCeilingDb, -0.3f);
    EXPECT_TRUE(s.players.empty());
}

TEST(SessionJson, VersionRule)
{
    struct Case
    {
        const char* json;
        bool reads;
        int version;
    };
    const Case cases[] = {
        { R"({"version": 0})", true, 0 },     { R"({"version": 1})", true, 1 },
        { R"({"version": 1.9})", true, 1 },   { R"({"version": 2, "bpm": 90})", false, 0 },
        { R"({"version": 1e12})", false, 0 },
    };
    for (const auto& c : cases)
    {
        SessionData s;
        s.bpm = 77.0;
        s.players.resize(2);
        juce::String error = "untouched";
        EXPECT_EQ(project::sessionFromJson(parse(c.json), s, error), c.reads) << c.json;
        if (c.reads)
        {
            EXPECT_EQ(s.version, c.version);
            EXPECT_EQ(error, "untouched");
        }
        else
        {
            EXPECT_EQ(error, "this project was saved by a newer version of Corvel");
            EXPECT_EQ(s.bpm, 77.0);
            EXPECT_EQ(s.players.size(), 2u);
        }
    }
}

TEST(SessionJson, LenientReads)
{
    using Check = std::function<void(const SessionData&)>;
    const std::pair<const char*, Check> cases[] = {
        { R"({"minor": true})", [](auto& s) { EXPECT_EQ(s.mode, 0); } },
        { R"({"minor": false})", [](auto& s) { EXPECT_EQ(s.mode, 1); } },
        { R"({"minor": true, "mode": 3})",
          [](auto& s) {
              EXPECT_TRUE(s.minor);
              EXPECT_EQ(s.mode, 3);
          } },
        { R"({"bpm": "96.5", "delaySync": 0})",
          [](auto& s) {
              EXPECT_EQ(s.bpm, 96.5);
              EXPECT_FALSE(s.delaySync);
          } },
        { R"({"players": 5})", [](auto& s) { EXPECT_TRUE(s.players.empty()); } },
        { R"({"players": [{}, 7, {"volume": 0.5}]})",
          [](auto& s) {
              ASSERT_EQ(s.players.size(), 3u);
              EXPECT_EQ(s.players[1].volume, 0.85f);
              EXPECT_EQ(s.players[2].volume, 0.5f);
          } },
        { R"({"players": [{"loopLengthBarsX100": 200}, {"loopLengthBarsX100": -1}, {"loopLengthBarsX100": 200, "seqLengthBarsX100": 50}]})",
          [](auto& s) {
              EXPECT_EQ(s.players[0].loopLengthBarsX100, 200);
              EXPECT_EQ(s.players[0].seqLengthBarsX100, 200);
              EXPECT_EQ(s.players[1].seqLengthBarsX100, 0);
              EXPECT_EQ(s.players[2].seqLengthBarsX100, 50);
          } },
        { R"({"players": [{"sliceManual": [0.5, "x", true, 1.5, -3, 4000000000, [1], {}]}]})",
          [](auto& s) {
              EXPECT_EQ(s.players[0].sliceManual, (std::vector<float>{ 0.5f, 1.0f, 0.0f }));
          } },
        { R"({"players": [{"notes": [{}, {"start": 2, "len": 1, "semi": 7, "vel": 0.25}], "fill": "no"}]})",
          [](auto& s) {
              EXPECT_TRUE(
                  corvel::notes::sameNotes(s.players[0].notes, { { 0.0, 0.25, 0, 0.8f }, { 2.0, 1.0, 7, 0.25f } }));
              EXPECT_TRUE(s.players[0].fill.empty());
          } },
        { R"({"players": [{"samplePath": "C:\\Loops\\K\u00f6ln.wav"}, {"samplePath": 12}]})",
          [](auto& s) {
              EXPECT_EQ(s.players[0].samplePath, "C:\\Loops\\Köln.wav");
              EXPECT_EQ(s.players[1].samplePath, "12");
          } },
        // Values the engine indexes tables or sizes buffers by are kept in range.
        { R"({"root": 40, "writtenRoot": -7, "mode": 9, "delayFeel": -1})",
          [](auto& s) {
              EXPECT_EQ(s.root, 11);
              EXPECT_EQ(s.writtenRoot, -1);
              EXPECT_EQ(s.mode, 4);
              EXPECT_EQ(s.delayFeel, 0);
          } },
        { R"({"players": [{"mode": 7, "sliceType": -2, "engine": 12, "family": 30, "instrument": 99,
                           "sigBlock": 2000000000, "sigInterval": 99999999}, {"sigBlock": 0, "instrument": 17}]})",
          [](auto& s) {
              const auto& p = s.players[0];
              EXPECT_EQ(p.mode, 2);
              EXPECT_EQ(p.sliceType, 0);
              EXPECT_EQ(p.engine, 3);
              EXPECT_EQ(p.family, 7);
              EXPECT_EQ(p.instrument, -1);
              EXPECT_EQ(p.sigBlock, 16384);
              EXPECT_EQ(p.sigInterval, 4096);
              EXPECT_EQ(s.players[1].sigBlock, 0); // 0 still asks for the automatic block
              EXPECT_EQ(s.players[1].instrument, 17);
          } },
        // Everything else is taken as it stands.
        { R"({"bpm": 9999, "players": [{"pitchSemitones": 500, "seqLengthBarsX100": -5, "notes": [{"start": -3}]}]})",
          [](auto& s) {
              EXPECT_EQ(s.bpm, 9999.0);
              EXPECT_EQ(s.players[0].pitchSemitones, 500.0f);
              EXPECT_EQ(s.players[0].seqLengthBarsX100, -5);
              EXPECT_EQ(s.players[0].notes[0].start, -3.0);
          } },
    };
    for (const auto& [json, check] : cases)
    {
        SCOPED_TRACE(json);
        check(read(json));
    }
}

TEST(SessionJson, WritesEveryKeyInOrderAndFillOnlyWhenPresent)
{
    SessionData s;
    s.players.resize(2);
    s.players[1].fill = { { 0.0, 0.5, 1, 1.0f } };
    const auto v = project::sessionToJson(s);
    const auto& props = v.getDynamicObject()->getProperties();
    ASSERT_EQ(props.size(), 39);
    EXPECT_EQ(props.getName(0).toString(), "version");
    EXPECT_EQ(props.getName(5).toString(), "mode");
    EXPECT_EQ(props.getName(37).toString(), "limitReleaseMs");
    EXPECT_EQ(props.getName(38).toString(), "players");
    EXPECT_EQ((int) v["version"], 1);

    const auto& p0 = v["players"][0];
    const auto& names = p0.getDynamicObject()->getProperties();
    EXPECT_EQ(names.getName(0).toString(), "samplePath");
    EXPECT_EQ(names.getName(1).toString(), "mode");
    EXPECT_FALSE(p0.hasProperty("fill"));
    EXPECT_TRUE(p0["notes"].isArray() && p0["notes"].getArray()->isEmpty());
    EXPECT_TRUE(p0["sliceManual"].isArray());
    EXPECT_EQ(names.getName(names.size() - 1).toString(), "sliceManual");
    EXPECT_EQ(names.getName(names.size() - 5).toString(), "notes");
    EXPECT_TRUE(v["players"][1]["fill"].isArray());
    EXPECT_EQ(v["players"][1].getDynamicObject()->getProperties().getName(names.size() - 4).toString(), "fill");
}

TEST(SessionJson, APlayerObjectKeepsTheKeyOrderOfSavedProjects)
{
    // The writer follows the rows of the player table: reordering them would change the text of
    // every project on its next save.
    SessionData s;
    s.players.resize(1);
    s.players[0].fill = { { 0.0, 0.5, 1, 1.0f } };
    const auto& props = project::sessionToJson(s)["players"][0].getDynamicObject()->getProperties();
    juce::StringArray keys;
    for (const auto& property : props)
        keys.add(property.name.toString());
    EXPECT_EQ(
        keys.joinIntoString(" "),
        "samplePath mode markerL markerS markerE linkSL loopLengthBarsX100 seqLengthBarsX100 loopStartBarsX100 "
        "loopFollowsRoll sampleBpm bpmManual pitchSemitones detuneCents fadeInMs fadeOutMs gateOn gateReleaseMs "
        "volume delaySend reverbSend sidechainAmount isSidechainSource eqHpFreq eqHpRes eqLpFreq eqLpRes eqMidFreq "
        "eqMidGainDb eqLowGainDb eqHighGainDb drive engine pitchMode poly sigBlock sigInterval sigTonality "
        "sigFormant sigFormantComp sigFormantBase bungeeHop rbEngine rbWindow rbTransients rbDetector rbPhase "
        "rbPitchQuality rbSmoothing rbStereoTog rbFormantOn rbFormantScale family instrument notes fill sliceType "
        "sliceGridDiv32 transientAmount sliceManual");
}

TEST(SessionJson, EachPlayerFieldHasAKeyOfItsOwnAndReadsBack)
{
    const auto written = [](const PlayerSettings& p) {
        SessionData s;
        s.players = { p };
        return project::sessionToJson(s);
    };
    const auto text = [](const juce::var& v) { return juce::JSON::toString(v, true); };

    const PlayerSettings base;
    const juce::var before = written(base)["players"][0];
    for (const auto& field : corvel::playerfields::kFields)
    {
        SCOPED_TRACE(field.key);
        const juce::var session = written(corvel::test::withFieldChanged(base, field));
        const juce::var after = session["players"][0];
        for (auto* object : { before.getDynamicObject(), after.getDynamicObject() })
            for (const auto& property : object->getProperties())
                EXPECT_EQ(text(before[property.name]) != text(after[property.name]),
                          property.name.toString() == field.key)
                    << property.name.toString();

        SessionData back;
        juce::String error;
        ASSERT_TRUE(project::sessionFromJson(session, back, error)) << error;
        ASSERT_EQ(back.players.size(), 1u);
        EXPECT_EQ(text(written(back.players[0])["players"][0]), text(after));
    }
}
