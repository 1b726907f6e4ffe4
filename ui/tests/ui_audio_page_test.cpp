#include "AudioTestEnv.h"
#include "RouterRig.h"
#include "ToolRun.h"
#include "support/FakeDeviceType.h"
#include "support/WidgetTesting.h"

#include "corvel/midi/InputMatrix.h"
#include "corvel/ui/settings/AudioPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Painters.h"
#include "support/SettingsRig.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::ui::AudioPage;
using corvel::ui::ChannelPair;
using corvel::ui::InputMatrix;

namespace
{
const juce::String kNone = juce::String::fromUTF8("— none —");
const juce::String kDefault = juce::String::fromUTF8("— default —");

class AudioPageTest : public ::testing::Test
{
protected:
    std::unique_ptr<AudioPage> makePage(const juce::StringArray& inputNames)
    {
        corvel::test::openFakeDevice(devices, inputNames);
        auto page = std::make_unique<AudioPage>(devices, inputs);
        page->setSize(900, 630);
        return page;
    }

    juce::String jq(const char* filter) const
    {
        return corvel::test::runTool({ "jq", "-c", filter, InputMatrix::file().getFullPathName() }).trim();
    }

    corvel::test::ModeScope mode{ theme::kDark };
    juce::AudioDeviceManager devices;
    InputMatrix inputs;
};
} // namespace

TEST_F(AudioPageTest, ATwoInputDeviceOffersEachInputAndThePair)
{
    auto page = makePage({ "Mic", "2" });
    ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(page->channelCount(), 2);
    EXPECT_EQ(page->statusText(), "2 INPUTS AVAILABLE");
    const auto mic = juce::String::fromUTF8("IN 1 · Mic");
    EXPECT_EQ(page->playerChoices[0]->getItems(), juce::StringArray(kDefault, kNone, mic, "IN 2", "IN 1+2"));
    EXPECT_EQ(page->defaultChoice.getItems(), juce::StringArray(kNone, mic, "IN 2", "IN 1+2"));
    // A first run picks the first pair as the default.
    EXPECT_EQ(inputs.defaultInput(), (ChannelPair{ 0, true }));
    EXPECT_EQ(page->defaultChoice.getSelected(), 3);

    page->playerChoices[3]->onChange(3); // IN 2
    EXPECT_EQ(inputs.route(3), (ChannelPair{ 1, false }));
    EXPECT_EQ(page->playerChoices[3]->getSelected(), 3);
    EXPECT_EQ(jq("[.links[3].follows, .links[3].first, .links[3].stereo]"), "[false,1,false]") << jq(".");
    page->playerChoices[3]->onChange(1); // none
    EXPECT_FALSE(page->hearButtons[3]->enabled);
    EXPECT_EQ(page->playerChoices[3]->getSelected(), 1);

    page->defaultChoice.onChange(1);
    EXPECT_EQ(inputs.defaultInput(), (ChannelPair{ 0, false }));
    EXPECT_EQ(inputs.route(0), (ChannelPair{ 0, false }));

    // Following the default again changes nothing, yet the table is written.
    InputMatrix::file().deleteFile();
    page->playerChoices[0]->onChange(0);
    EXPECT_TRUE(InputMatrix::file().existsAsFile());
    EXPECT_EQ(jq(".links[0].follows"), "true") << jq(".");
}

TEST_F(AudioPageTest, FewOrNoInputsAndALinkBeyondTheDevice)
{
    {
        auto page = makePage({ "Only" });
        EXPECT_EQ(page->statusText(), "1 INPUT AVAILABLE");
        EXPECT_EQ(page->defaultChoice.getItems().size(), 2); // none and IN 1: no pair
    }
    {
        inputs.setLink(5, { 5, false }); // a saved link to input 6
        auto page = makePage({});
        EXPECT_EQ(page->channelCount(), 0);
        EXPECT_EQ(page->statusText(), juce::String::fromUTF8("NO INPUTS — CHECK THE AUDIO DEVICE TAB"));
        EXPECT_EQ(page->playerChoices[0]->getItems(), juce::StringArray(kDefault, kNone));
        EXPECT_EQ(page->playerChoices[5]->shownText(), juce::String::fromUTF8("IN 6 · NOT CONNECTED"));
        EXPECT_FALSE(page->hearButtons[5]->enabled);
        EXPECT_EQ(inputs.link(5), (ChannelPair{ 5, false })); // kept in the table

        const auto image = corvel::test::paintOnWindow(*page);
        const auto status = juce::Point<int>(page->getWidth() - 17, 17);
        bool amber = false;
        for (int x = status.x - 200; x < status.x && ! amber; ++x)
            for (int y = 12; y < 22 && ! amber; ++y)
                amber = corvel::test::colourNear(image.getPixelAt(x, y), theme::colours().amber, 8);
        EXPECT_TRUE(amber);
    }
}

TEST_F(AudioPageTest, HearAndMuteAllAndANewDeviceSilencesEveryone)
{
    auto page = makePage({ "L", "R" });
    page->hearButtons[0]->onClick();
    page->hearButtons[9]->onClick();
    EXPECT_TRUE(inputs.isHeard(0));
    EXPECT_TRUE(page->hearButtons[9]->isLit());
    EXPECT_TRUE(page->isHearing());
    EXPECT_TRUE(page->muteAllButton.isLit());
    page->hearButtons[9]->onClick();
    EXPECT_FALSE(inputs.isHeard(9));

    page->muteAllButton.onClick();
    EXPECT_FALSE(inputs.isHeard(0));
    EXPECT_FALSE(page->isHearing());
    EXPECT_FALSE(page->muteAllButton.isLit());

    page->hearButtons[2]->onClick();
    EXPECT_TRUE(inputs.isHeard(2));
    corvel::test::openFakeDevice(devices, { "1", "2", "3", "4" });
    page->refresh();
    EXPECT_EQ(page->channelCount(), 4);
    EXPECT_FALSE(inputs.isHeard(2));
    EXPECT_FALSE(page->hearButtons[2]->isLit());
}

TEST_F(AudioPageTest, MeterBarsFollowTheLevel)
{
    const juce::Rectangle<int> meter(100, 50, 40, 8);
    const auto& p = theme::colours();
    const struct
    {
        float level;
        int width;
        juce::Colour colour;
    } cases[] = {
        { -1.0f, 0, {} },
        { 0.0005f, 0, {} },
        { 0.5f, juce::roundToInt(std::sqrt(0.5f) * 38.0f), p.green },
        { 0.7f, juce::roundToInt(std::sqrt(0.7f) * 38.0f), p.green },
        { 0.8f, juce::roundToInt(std::sqrt(0.8f) * 38.0f), p.yellow },
        { 0.99f, juce::roundToInt(std::sqrt(0.99f) * 38.0f), p.red },
        { 4.0f, 38, p.red },
    };
    for (const auto& c : cases)
    {
        const auto bar = AudioPage::meterBar(meter, c.level);
        EXPECT_EQ(bar.area.getWidth(), c.width) << c.level;
        if (c.width > 0)
        {
            EXPECT_EQ(bar.area.getPosition(), juce::Point<int>(101, 51)) << c.level;
            EXPECT_EQ(bar.colour, c.colour) << c.level;
        }
    }
}

TEST_F(AudioPageTest, TheLookWithTwoPlayersRoutedAndOneHeard)
{
    auto page = makePage({ "Mic", "2" });
    for (int p = 0; p < InputMatrix::kPlayers; ++p)
        page->playerChoices[(size_t) p]->onChange(1); // none
    page->playerChoices[0]->onChange(2);              // IN 1
    page->playerChoices[12]->onChange(4);             // IN 1+2
    page->hearButtons[12]->onClick();

    // One block of input: channel 1 at 0.5, channel 2 at 0.99.
    std::vector<float> left(256, 0.5f), right(256, 0.99f);
    const float* channels[] = { left.data(), right.data() };
    InputMatrix::LiveInputs live;
    inputs.meterBlock(channels, 2, 256, live);

    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "audio_page");
    const auto& p = theme::colours();
    const auto m0 = page->meterBounds(0);
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(m0.getX() + 2, m0.getCentreY()), p.green));
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(m0.getRight() - 2, m0.getCentreY()), p.field));
    const auto m12 = page->meterBounds(12);
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(m12.getRight() - 3, m12.getCentreY()), p.red));
    const auto m5 = page->meterBounds(5);
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(m5.getX() + 2, m5.getCentreY()), p.field));
    EXPECT_TRUE(page->hearButtons[12]->isLit());
    EXPECT_TRUE(page->isHearing());
}

TEST_F(AudioPageTest, TheSettingsWindowTakesTheDevicePagesAndMutesOnClose)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::openFakeDevice(devices, { "Mic", "2" });
    corvel::test::SettingsRig rig;
    corvel::ui::SettingsWindow window(&devices, *rig.routing.router, rig.engine, rig.transport, rig.library, inputs,
                                      rig.midiRouting, rig.registry, rig.map);
    ASSERT_NE(window.audioPage(), nullptr);
    ASSERT_NE(window.ioPage(), nullptr);
    ASSERT_NE(window.midiPage(), nullptr);
    window.showPage(corvel::ui::SettingsWindow::kAudio);
    EXPECT_TRUE(window.audioPage()->isShowing());
    window.audioPage()->playerChoices[3]->onChange(3); // IN 2
    const auto routed = inputs.link(3);
    window.audioPage()->hearButtons[0]->onClick();
    window.audioPage()->hearButtons[23]->onClick();
    EXPECT_TRUE(inputs.isHeard(0));
    window.closeButtonPressed();
    for (int player = 0; player < 24; ++player)
        EXPECT_FALSE(inputs.isHeard(player)) << player;
    EXPECT_EQ(inputs.link(3), routed); // the routing stays
    EXPECT_FALSE(window.isVisible());
    window.showAndRefresh();
    EXPECT_EQ(window.currentPage(), corvel::ui::SettingsWindow::kAudio);
    EXPECT_FALSE(window.audioPage()->hearButtons[0]->isLit());
}
