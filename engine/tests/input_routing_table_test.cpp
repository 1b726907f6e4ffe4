#include "FileBytes.h"
#include "TempAppData.h"
#include "corvel/midi/InputMatrix.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using corvel::ui::ChannelPair;
using corvel::ui::InputMatrix;

using corvel::test::bytesOf;

namespace
{
void writeTable(const corvel::test::TempAppData& dir, const juce::String& text)
{
    dir.appData().createDirectory();
    dir.appData().getChildFile("inputs.json").replaceWithText(text);
}
} // namespace

TEST(InputMatrix, LinksResolveOnlyToChannelsTheDeviceHas)
{
    struct Case
    {
        int channels;
        ChannelPair link;
        ChannelPair route;
        uint64_t used;
    };
    for (const auto c : {
             Case{ 2, { 0, true }, { 0, true }, 0b11 },
             Case{ 2, { 1, false }, { 1, false }, 0b10 },
             Case{ 2, { 1, true }, {}, 0 }, // a pair on the last input has no second channel
             Case{ 4, { 2, true }, { 2, true }, 0b1100 },
             Case{ 8, { -1, false }, {}, 0 },
             Case{ 64, { 63, false }, { 63, false }, uint64_t(1) << 63 },
             Case{ 64, { 63, true }, {}, 0 },
             Case{ 64, { 64, false }, {}, 0 },
             Case{ 0, { 0, false }, {}, 0 },
         })
    {
        SCOPED_TRACE(::testing::Message()
                     << c.channels << " inputs, link " << c.link.first << (c.link.stereo ? " stereo" : ""));
        InputMatrix m;
        m.setChannelCount(c.channels);
        m.setDefault({}); // only the glued player below may use a channel
        m.setLink(5, c.link);
        EXPECT_EQ(m.route(5), c.route);
        EXPECT_EQ(m.link(5), c.link); // stored as given even when it does not resolve
        EXPECT_FALSE(m.followsDefault(5));
        EXPECT_EQ(m.usedChannels(), c.used);
    }
}

TEST(InputMatrix, FirstRunPicksADefaultThatFollowersTrackAndGluedPlayersIgnore)
{
    corvel::test::TempAppData dir;
    struct Case
    {
        const char* file; // nullptr: first run
        int channels;
        ChannelPair expected;
    };
    for (const auto c : {
             Case{ nullptr, 2, { 0, true } },
             Case{ nullptr, 1, { 0, false } },
             Case{ nullptr, 0, {} },
             Case{ R"({"defaultFirst": -1})", 2, {} },
             Case{ R"({"defaultFirst": 1, "defaultStereo": true})", 4, { 1, true } },
         })
    {
        SCOPED_TRACE(c.file != nullptr ? c.file : "first run");
        InputMatrix::file().deleteFile();
        if (c.file != nullptr)
            writeTable(dir, c.file);
        InputMatrix m;
        m.load();
        m.setChannelCount(c.channels);
        EXPECT_EQ(m.defaultInput(), c.expected);
        EXPECT_EQ(m.route(0), c.expected);
    }

    InputMatrix::file().deleteFile();
    InputMatrix m;
    m.setChannelCount(4);
    m.setLink(1, { 3, false });
    m.setDefault({ 2, true });
    EXPECT_EQ(m.route(0), (ChannelPair{ 2, true }));
    EXPECT_EQ(m.route(1), (ChannelPair{ 3, false }));
    m.setFollowsDefault(1);
    EXPECT_EQ(m.route(1), (ChannelPair{ 2, true }));
    EXPECT_EQ(m.link(1), (ChannelPair{ 3, false })); // the own pair is kept for later
}

TEST(InputMatrix, RebuildsOnlyOnRealChangesAndANewInputCountSilencesMonitoring)
{
    InputMatrix m;
    int changes = 0;
    m.onChange = [&] { ++changes; };
    m.setChannelCount(2);
    EXPECT_EQ(changes, 1);
    m.setHear(3, true);
    m.setHear(7, true);
    EXPECT_TRUE(m.anyHeard());

    m.setChannelCount(2);      // same count: nothing happens
    m.setDefault({ 0, true }); // the default it already has
    m.setFollowsDefault(3);    // already following
    m.setHear(30, true);       // outside the players
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m.isHeard(3));
    EXPECT_FALSE(m.isHeard(30));

    m.setChannelCount(200); // limited to 64
    EXPECT_EQ(m.channelCount(), 64);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(m.isHeard(3));
    EXPECT_FALSE(m.isHeard(7));
    EXPECT_FALSE(m.anyHeard());

    m.setHear(4, true);
    m.setLink(4, { 70, false }); // heard but without a route
    EXPECT_FALSE(m.anyHeard());
}

TEST(InputMatrix, MetersEveryRoutedPlayerAndHandsOnOnlyTheHeardOnes)
{
    InputMatrix m;
    m.setChannelCount(4);
    m.setDefault({});
    m.setLink(0, { 1, false });
    m.setLink(1, { 1, false }); // two players on one input both see it
    m.setLink(2, { 2, true });
    m.setLink(3, { 0, true });
    m.setHear(1, true);
    m.setHear(2, true);
    m.setHear(9, true); // heard but without a route: nothing to hand on

    std::vector<float> ch0(64, 0.1f), ch1(64, 0.0f), ch2(64, -0.25f), ch3(64, 0.5f);
    ch1[10] = -0.75f;
    const float* inputs[] = { ch0.data(), ch1.data(), ch2.data(), ch3.data() };
    InputMatrix::LiveInputs out;
    out.fill({ ch0.data(), ch0.data() });
    ASSERT_TRUE(m.meterBlock(inputs, 4, 64, out));

    EXPECT_FLOAT_EQ(m.peak(0), 0.75f);
    EXPECT_FLOAT_EQ(m.peak(1), 0.75f);
    EXPECT_FLOAT_EQ(m.peak(2), 0.5f);
    EXPECT_FLOAT_EQ(m.peak(3), 0.75f); // the louder channel of its pair
    EXPECT_EQ(m.peak(9), 0.0f);
    EXPECT_EQ(out[0].left, nullptr);
    EXPECT_EQ(out[1].left, ch1.data());
    EXPECT_EQ(out[1].right, ch1.data());
    EXPECT_EQ(out[2].left, ch2.data());
    EXPECT_EQ(out[2].right, ch3.data());
    EXPECT_EQ(out[9].left, nullptr);

    // No block at all: every meter still falls once.
    EXPECT_FALSE(m.meterBlock(nullptr, 0, 64, out));
    EXPECT_FLOAT_EQ(m.peak(0), 0.75f * 0.92f);
    EXPECT_FALSE(m.meterBlock(inputs, 4, 0, out));
    EXPECT_FLOAT_EQ(m.peak(0), 0.75f * 0.92f * 0.92f);
    EXPECT_EQ(out[1].left, nullptr);

    // A device with fewer channels than a route: that player gets nothing.
    const float* shared[] = { ch3.data(), ch3.data() };
    EXPECT_TRUE(m.meterBlock(shared, 2, 64, out));
    EXPECT_EQ(out[1].left, ch3.data());
    EXPECT_EQ(out[2].left, nullptr);

    EXPECT_EQ(m.channelsFor(2, inputs, 4).right, ch3.data());
    EXPECT_EQ(m.channelsFor(2, inputs, 3).right, ch2.data()); // the pair's second channel is missing
    EXPECT_EQ(m.channelsFor(2, inputs, 2).left, nullptr);
    EXPECT_EQ(m.channelsFor(24, inputs, 4).left, nullptr);
    EXPECT_EQ(m.channelsFor(1, nullptr, 4).left, nullptr);
}

TEST(InputMatrix, TableRoundTripsWithCrlfThroughAReplacedSibling)
{
    corvel::test::TempAppData dir;
    InputMatrix a;
    a.setChannelCount(8);
    a.setDefault({ 2, true });
    a.setLink(4, { 5, false });
    a.setLink(23, { 6, true });
    a.setFollowsDefault(23);
    ASSERT_TRUE(a.save());

    const auto file = dir.appData().getChildFile("inputs.json");
    EXPECT_EQ(InputMatrix::file(), file);
    EXPECT_FALSE(file.getSiblingFile("inputs.json.tmp").exists());
    const auto text = bytesOf(file);
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_FALSE(text.replace("\r\n", "").containsAnyOf("\r\n"));
    const auto jq = "jq -e '.defaultFirst == 2 and .defaultStereo == true and (.links | length) == 24"
                    " and .links[4] == {player: 4, follows: false, first: 5, stereo: false}"
                    " and .links[23] == {player: 23, follows: true, first: 6, stereo: true}' "
                    + file.getFullPathName().quoted('\'') + " > /dev/null";
    EXPECT_EQ(std::system(jq.toRawUTF8()), 0) << jq;

    InputMatrix b;
    b.load();
    EXPECT_TRUE(b.wasLoaded());
    b.setChannelCount(8);
    EXPECT_EQ(b.defaultInput(), (ChannelPair{ 2, true }));
    EXPECT_EQ(b.route(4), (ChannelPair{ 5, false }));
    EXPECT_TRUE(b.followsDefault(23));
    EXPECT_EQ(b.link(23), (ChannelPair{ 6, true }));
    EXPECT_EQ(b.route(23), (ChannelPair{ 2, true }));

    // A replace that fails leaves the old table whole and no sibling behind.
    b.setLink(4, { 7, false });
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(b.save());
    EXPECT_EQ(bytesOf(file), text);
    EXPECT_FALSE(file.getSiblingFile("inputs.json.tmp").exists());
}

TEST(InputMatrix, LoadKeepsWhatABadFileCannotSay)
{
    corvel::test::TempAppData dir;
    struct Case
    {
        const char* text;
        bool loaded;
        ChannelPair player2;
        bool player2Follows;
    };
    for (
        const auto c : {
            Case{ "not json", false, {}, true },
            Case{ "[1, 2]", false, {}, true },
            Case{
                R"({"links": [{"player": 2, "follows": false, "first": 1}, {"player": 2, "follows": false, "first": 3, "stereo": true}]})",
                true,
                { 3, true },
                false },
            Case{ R"({"links": [{"player": 24, "follows": false, "first": 1}, {"player": -1}, {"follows": false}, 7]})",
                  true,
                  {},
                  true },
            Case{ R"({"links": {"player": 2, "follows": false}})", true, {}, true },
            Case{ R"({"links": [{"player": 2}]})", true, {}, true },
        })
    {
        SCOPED_TRACE(c.text);
        writeTable(dir, c.text);
        InputMatrix m;
        m.load();
        EXPECT_EQ(m.wasLoaded(), c.loaded);
        EXPECT_EQ(m.link(2), c.player2);
        EXPECT_EQ(m.followsDefault(2), c.player2Follows);
        for (int p : { 0, 23 })
            EXPECT_TRUE(m.followsDefault(p));
    }
}
