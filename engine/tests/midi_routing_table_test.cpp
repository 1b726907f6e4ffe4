#include "FileBytes.h"
#include "TempAppData.h"
#include "corvel/midi/MidiMatrix.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

using corvel::ui::MidiMatrix;
using corvel::ui::MidiRoute;

using corvel::test::bytesOf;

namespace
{
void writeTable(const corvel::test::TempAppData& dir, const juce::String& text)
{
    dir.appData().createDirectory();
    dir.appData().getChildFile("midi-routing.json").replaceWithText(text);
}
} // namespace

TEST(MidiMatrix, LinksResolveAgainstTheOpenInputsByExactName)
{
    struct Case
    {
        const char* device;
        int channel;
        const char* defaultDevice;
        MidiRoute route;
        int storedChannel;
    };
    for (const auto c : {
             Case{ "Keys", 0, "", { 0, 0 }, 0 },
             Case{ "Pads", 10, "", { 1, 10 }, 10 },
             Case{ "Pads", 17, "", { 1, 16 }, 16 },
             Case{ "Pads", -3, "", { 1, 0 }, 0 },
             Case{ "", 4, "Pads", { 1, 4 }, 4 }, // an empty name means the default device
             Case{ "", 4, "", {}, 4 },
             Case{ "keys", 1, "", {}, 1 },  // letter case counts
             Case{ "Ninth", 1, "", {}, 1 }, // open, but after the eighth
             Case{ "Unplugged", 1, "", {}, 1 },
         })
    {
        SCOPED_TRACE(::testing::Message()
                     << "'" << c.device << "' channel " << c.channel << " default '" << c.defaultDevice << "'");
        MidiMatrix m;
        m.setDefaultDevice(c.defaultDevice);
        m.setOpenDevices({ "Keys", "Pads", "3", "4", "5", "6", "7", "8", "Ninth" });
        m.setDefaultDevice(c.defaultDevice); // the first run picked "Keys"; put back the case's
        m.setLink(3, c.device, c.channel);
        EXPECT_EQ(m.route(3), c.route);
        EXPECT_EQ(m.channel(3), c.storedChannel);
        EXPECT_EQ(m.device(3), c.device);
        EXPECT_TRUE(m.isOn(3));
        EXPECT_EQ(m.notConnected(3), c.route.device < 0);
    }

    MidiMatrix m;
    m.setOpenDevices({ "Keys", "Pads" });
    m.setLink(0, "Pads", 0);
    m.setLink(1, "Pads", 10);
    EXPECT_TRUE(m.matches(0, 1, 3));
    EXPECT_TRUE(m.matches(0, 1, 10));
    EXPECT_FALSE(m.matches(0, 0, 3));
    EXPECT_TRUE(m.matches(1, 1, 10));
    EXPECT_FALSE(m.matches(1, 1, 3));
    EXPECT_FALSE(m.matches(2, 0, 1)); // no link
    EXPECT_FALSE(m.matches(24, 1, 3));
    EXPECT_EQ(m.indexOfDevice(""), -1);
    EXPECT_EQ(m.indexOfDevice("Pads"), 1);

    m.clearLink(1);
    EXPECT_FALSE(m.isOn(1));
    EXPECT_EQ(m.route(1), MidiRoute{});
    EXPECT_FALSE(m.notConnected(1));
    m.setOpenDevices({ "Keys" }); // the device went away: the link waits for it
    EXPECT_TRUE(m.notConnected(0));
    m.setOpenDevices({ "Pads", "Keys" });
    EXPECT_EQ(m.route(0), (MidiRoute{ 0, 0 }));
}

TEST(MidiMatrix, DefaultDeviceIsPickedOnlyOnAFirstRun)
{
    corvel::test::TempAppData dir;
    MidiMatrix first;
    int changes = 0;
    first.onChange = [&] { ++changes; };
    first.setOpenDevices({});
    EXPECT_EQ(first.defaultDevice(), "");
    first.setOpenDevices({ "Keys", "Pads" });
    EXPECT_EQ(first.defaultDevice(), "Keys");
    EXPECT_EQ(changes, 1);
    first.setOpenDevices({ "Keys", "Pads" }); // the same list again changes nothing
    first.setDefaultDevice("Keys");
    EXPECT_EQ(changes, 1);
    first.setOpenDevices({ "Pads" });
    EXPECT_EQ(first.defaultDevice(), "Keys");
    EXPECT_EQ(changes, 2);

    writeTable(dir, R"({"defaultDevice": ""})");
    MidiMatrix loaded;
    loaded.load();
    EXPECT_TRUE(loaded.wasLoaded());
    loaded.setOpenDevices({ "Keys" });
    EXPECT_EQ(loaded.defaultDevice(), "");
}

TEST(MidiMatrix, ActivityFlashesAndFallsToAFloor)
{
    MidiMatrix m;
    m.flash(6);
    m.flash(-1);
    EXPECT_EQ(m.activity(6), 1.0f);
    m.decayActivity();
    EXPECT_FLOAT_EQ(m.activity(6), 0.9f);
    for (int i = 0; i < 200; ++i)
        m.decayActivity();
    EXPECT_GT(m.activity(6), 0.0f);
    EXPECT_LE(m.activity(6), 0.001f);
    EXPECT_EQ(m.activity(5), 0.0f);
    EXPECT_EQ(m.activity(24), 0.0f);
}

TEST(MidiMatrix, TableRoundTripsWithCrlfThroughAReplacedSibling)
{
    corvel::test::TempAppData dir;
    MidiMatrix a;
    a.setDefaultDevice("Pads");
    a.setLink(2, "Keys", 3);
    a.setLink(20, "", 0);
    a.setDevices({ "Keys", "Pads", "Drums é", "4", "5", "6", "7", "8", "9" });
    EXPECT_EQ(a.devices().size(), 8u);
    ASSERT_TRUE(a.save());

    const auto file = dir.appData().getChildFile("midi-routing.json");
    EXPECT_EQ(MidiMatrix::file(), file);
    EXPECT_FALSE(file.getSiblingFile("midi-routing.json.tmp").exists());
    const auto text = bytesOf(file);
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_FALSE(text.replace("\r\n", "").containsAnyOf("\r\n"));
    const auto jq
        = "jq -e '.defaultDevice == \"Pads\" and (.devices | length) == 8 and .devices[2] == \"Drums \\u00e9\""
          " and .links == [{player: 2, device: \"Keys\", channel: 3}, {player: 20, device: \"\", channel: 0}]' "
          + file.getFullPathName().quoted('\'') + " > /dev/null";
    EXPECT_EQ(std::system(jq.toRawUTF8()), 0) << jq;

    MidiMatrix b;
    b.load();
    b.setOpenDevices({ "Keys", "Pads" });
    EXPECT_EQ(b.defaultDevice(), "Pads");
    EXPECT_EQ(b.route(2), (MidiRoute{ 0, 3 }));
    EXPECT_EQ(b.route(20), (MidiRoute{ 1, 0 }));
    EXPECT_FALSE(b.isOn(3));
    EXPECT_EQ(b.devices(), a.devices());

    b.clearLink(2);
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(b.save());
    EXPECT_EQ(bytesOf(file), text);
    EXPECT_FALSE(file.getSiblingFile("midi-routing.json.tmp").exists());
}

TEST(MidiMatrix, LoadSkipsWhatItCannotPlace)
{
    corvel::test::TempAppData dir;
    writeTable(dir, R"({"links": [{"player": 24, "device": "Keys"}, {"player": -1}, {"device": "Keys"},
                                   {"player": 4, "channel": 99}, {"player": 5, "device": "Keys", "channel": 2},
                                   {"player": 5, "device": "Pads"}],
                       "devices": ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]})");
    MidiMatrix m;
    m.load();
    EXPECT_EQ(m.devices().size(), 10u); // a file may list more than the page keeps
    EXPECT_TRUE(m.isOn(4));
    EXPECT_EQ(m.device(4), "");
    EXPECT_EQ(m.channel(4), 16);
    EXPECT_EQ(m.device(5), "Pads"); // the later element wins
    EXPECT_EQ(m.channel(5), 0);
    for (int p : { 0, 23 })
        EXPECT_FALSE(m.isOn(p));

    for (const char* bad : { "", "[]", "\"text\"" })
    {
        writeTable(dir, bad);
        MidiMatrix untouched;
        untouched.load();
        EXPECT_FALSE(untouched.wasLoaded()) << bad;
    }
}
