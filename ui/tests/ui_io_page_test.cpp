#include "JackClientTurn.h"
#include "RouterRig.h"
#include "ToolRun.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/settings/IoPage.h"

#include <gtest/gtest.h>

using corvel::test::pumpUntil;
using corvel::ui::IoPage;
using corvel::ui::MidiMatrix;

namespace
{
class IoPageTest : public ::testing::Test
{
protected:
    IoPageTest() { rig.router->setMidiMatrix(&routing); }

    std::unique_ptr<IoPage> makePage()
    {
        // The page's device list scans the audio systems, and JUCE opens and closes a JACK
        // client to do it: in turn with other test processes.
        const corvel::test::JackClientTurn turn;
        auto page = std::make_unique<IoPage>(devices, *rig.router, routing);
        page->setSize(900, 630);
        return page;
    }

    static void click(juce::Component& c) { corvel::test::clickAt(c, c.getLocalBounds().getCentre().toFloat()); }

    juce::String jq(const char* filter) const
    {
        return corvel::test::runTool({ "jq", "-c", filter, MidiMatrix::file().getFullPathName() }).trim();
    }

    int stopsSent()
    {
        int stops = 0;
        for (const auto& s : rig.log->takeSent())
            stops += s.message.isMidiStop() ? 1 : 0;
        return stops;
    }

    corvel::test::ModeScope mode{ theme::kDark };
    juce::AudioDeviceManager devices; // never opened: no device
    MidiMatrix routing;
    corvel::test::RouterRig rig{ { "Pad", "Keys", "Knobs" }, { "Synth" }, { "Knobs" } };
};
} // namespace

TEST_F(IoPageTest, InputChipsOpenAndStoreTheControllers)
{
    auto page = makePage();
    EXPECT_EQ(devices.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ(page->chips().size(), 3u);
    EXPECT_EQ(page->chips()[0].pill->getText(), "PAD");
    EXPECT_EQ(page->chips()[2].pill->getText(), "KNOBS");

    click(*page->chips()[0].pill);
    click(*page->chips()[1].pill);
    EXPECT_EQ(rig.router->openInputNames(), juce::StringArray("Pad", "Keys"));
    EXPECT_EQ(jq(".devices"), "[\"Pad\",\"Keys\"]");
    EXPECT_TRUE(page->chips()[1].pill->isLit());

    click(*page->chips()[2].pill); // the fakes refuse it: dark again after the sync
    EXPECT_FALSE(page->chips()[2].pill->isLit());
    EXPECT_EQ(rig.router->openInputNames(), juce::StringArray("Pad", "Keys"));

    click(*page->chips()[0].pill);
    EXPECT_EQ(jq(".devices"), "[\"Keys\"]");
    EXPECT_EQ(routing.openDeviceNames(), std::vector<std::string>{ "Keys" });
}

TEST_F(IoPageTest, OfNineLitInputsEightStay)
{
    rig.ports->inputs.clear();
    rig.ports->refusing.clear();
    for (int i = 1; i <= 9; ++i)
        rig.ports->inputs.add("In " + juce::String(i));
    auto page = makePage();
    ASSERT_EQ(page->chips().size(), 9u);
    for (const auto& chip : page->chips())
        click(*chip.pill);
    EXPECT_EQ(rig.router->openInputNames().size(), 8);
    EXPECT_FALSE(page->chips()[8].pill->isLit());
    EXPECT_TRUE(page->chips()[7].pill->isLit());
    EXPECT_EQ(jq(".devices | length"), "8");
}

TEST_F(IoPageTest, WithoutControllersThePageSaysSoAndNewOnesAppearWhileShown)
{
    rig.ports->inputs.clear();
    auto page = makePage();
    EXPECT_TRUE(page->chips().empty());
    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "io_page_empty");

    page->setVisible(true); // starts the poll
    rig.ports->inputs.add("Pad");
    ASSERT_TRUE(pumpUntil([&] { return page->chips().size() == 1; }));

    page->setVisible(false); // the poll stops
    rig.ports->inputs.add("Keys");
    const auto hidden = juce::Time::getMillisecondCounterHiRes();
    pumpUntil(
        [&] { return juce::Time::getMillisecondCounterHiRes() - hidden > 2 * IoPage::kTimerMs; }); // two polls' time
    EXPECT_EQ(page->chips().size(), 1u);
}

TEST_F(IoPageTest, TheOutputAndTheClockAndEchoSwitches)
{
    auto page = makePage();
    EXPECT_EQ(page->outputChoice.getItems(), juce::StringArray("None", "Synth"));
    EXPECT_EQ(page->outputChoice.getSelected(), 0);
    page->outputChoice.onChange(1);
    EXPECT_TRUE(rig.router->isOutputOpen());
    EXPECT_EQ(page->outputChoice.getSelected(), 1);

    click(page->sendClockButton);
    EXPECT_TRUE(rig.router->sendsClock());
    EXPECT_TRUE(page->sendClockButton.isLit());
    rig.transport.setPlaying(true);
    rig.router->timerCallback(); // the clock start goes out
    rig.log->takeSent();
    click(page->sendClockButton);
    EXPECT_FALSE(page->sendClockButton.isLit());
    EXPECT_EQ(stopsSent(), 1);
    rig.router->timerCallback();
    EXPECT_EQ(stopsSent(), 0);

    click(page->followClockButton);
    EXPECT_EQ(rig.transport.syncMode.load(), 2);
    EXPECT_TRUE(page->followClockButton.isLit());
    click(page->followClockButton);
    EXPECT_EQ(rig.transport.syncMode.load(), 0);

    click(page->echoNotesButton);
    EXPECT_TRUE(rig.router->echoNotes.load());
    EXPECT_TRUE(page->echoNotesButton.isLit());

    rig.ports->outputs.clear(); // unplugged
    page->refresh();
    EXPECT_EQ(page->outputChoice.getItems(), juce::StringArray("None"));
    EXPECT_EQ(page->outputChoice.shownText(), "None");
    page->outputChoice.onChange(5); // beyond the list: no output
    EXPECT_FALSE(rig.router->isOutputOpen());

    click(*page->chips()[0].pill);
    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "io_page");
}
