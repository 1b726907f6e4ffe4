#include "ToolRun.h"
#include "support/WidgetTesting.h"

#include "corvel/midi/MidiMatrix.h"
#include "corvel/platform/Platform.h"
#include "corvel/ui/settings/MidiPage.h"
#include "corvel/ui/widgets/Painters.h"

#include <gtest/gtest.h>

using corvel::ui::MidiMatrix;
using corvel::ui::MidiPage;

namespace
{
class MidiPageTest : public ::testing::Test
{
protected:
    MidiPageTest()
    {
        routing.setOpenDevices({ "A", "B" });
        routing.setDefaultDevice("A");
        routing.rebuild();
        page = std::make_unique<MidiPage>(routing);
        page->setSize(900, 630);
    }

    juce::String jq(const char* filter) const
    {
        return corvel::test::runTool({ "jq", "-c", filter, MidiMatrix::file().getFullPathName() }).trim();
    }

    corvel::test::ModeScope mode{ theme::kDark };
    MidiMatrix routing;
    std::unique_ptr<MidiPage> page;
};
} // namespace

TEST_F(MidiPageTest, APlayersListOffersTheDefaultAndEveryOtherOpenDevice)
{
    auto& choice = *page->playerChoices[4];
    ASSERT_EQ(choice.getItems().size(), 1 + 17 + 17);
    EXPECT_EQ(choice.getItems()[0], juce::String::fromUTF8("— none —"));
    EXPECT_EQ(choice.getItems()[1], "OMNI");
    EXPECT_EQ(choice.getItems()[17], "CH 16");
    EXPECT_EQ(choice.getItems()[18 + 3], juce::String::fromUTF8("B · CH 3"));
    EXPECT_EQ(page->defaultChoice.getItems(), juce::StringArray(choice.getItems()[0], "A", "B"));
    EXPECT_EQ(page->defaultChoice.getSelected(), 1);

    choice.onChange(18 + 3);
    EXPECT_TRUE(routing.isOn(4));
    EXPECT_EQ(routing.device(4), "B");
    EXPECT_EQ(routing.channel(4), 3);
    EXPECT_EQ(routing.route(4).device, 1);
    EXPECT_EQ(choice.getSelected(), 18 + 3);

    choice.onChange(2); // the default device, channel 1
    EXPECT_EQ(routing.device(4), "");
    EXPECT_EQ(routing.channel(4), 1);
    EXPECT_EQ(choice.getSelected(), 2);

    choice.onChange(18 + 17 * 5); // past the devices: cleared
    EXPECT_FALSE(routing.isOn(4));
    EXPECT_EQ(choice.getSelected(), 0);

    // The default becomes B: A is now one of the others.
    page->defaultChoice.onChange(2);
    EXPECT_EQ(routing.defaultDevice(), "B");
    EXPECT_EQ(page->playerChoices[0]->getItems()[18], juce::String::fromUTF8("A · OMNI"));
    page->defaultChoice.onChange(0);
    EXPECT_EQ(routing.defaultDevice(), "");
    EXPECT_EQ(page->playerChoices[0]->getItems().size(), 1 + 17 + 34);
}

TEST_F(MidiPageTest, ALinkToAClosedDeviceKeepsItsSettingAndSaysSo)
{
    routing.setLink(7, "C", 2);
    routing.rebuild();
    page->refresh();
    auto& choice = *page->playerChoices[7];
    ASSERT_EQ(choice.getItems().size(), 36);
    EXPECT_EQ(choice.getSelected(), 35);
    EXPECT_EQ(choice.shownText(), juce::String::fromUTF8("C · CH 2 · NOT CONNECTED"));

    routing.setOpenDevices({});
    routing.rebuild();
    page->tick(); // the open count changed: refreshed
    EXPECT_EQ(page->statusText(), juce::String::fromUTF8("NO CONTROLLERS — SWITCH ONE ON IN I/O"));
    EXPECT_EQ(page->playerChoices[0]->getItems().size(), 18);
}

TEST_F(MidiPageTest, ClearAllClearsEveryLinkAndSavesOnce)
{
    for (int p = 0; p < MidiMatrix::kPlayers; ++p)
        routing.setLink(p, "", p % 17);
    routing.rebuild();
    page->refresh();

    // The only write fails: nothing reaches the disk, so no second write followed it.
    MidiMatrix::file().deleteFile();
    corvel::platform::testing::failNextReplaces(1);
    page->clearAllButton.onClick();
    EXPECT_FALSE(MidiMatrix::file().exists());
    for (int p = 0; p < MidiMatrix::kPlayers; ++p)
    {
        EXPECT_FALSE(routing.isOn(p));
        EXPECT_EQ(page->playerChoices[(size_t) p]->getSelected(), 0);
    }

    page->playerChoices[2]->onChange(18 + 17 + 0); // past the one other device: cleared
    page->playerChoices[3]->onChange(5);
    EXPECT_EQ(jq("[.links[] | [.player, .device, .channel]]"), "[[3,\"\",4]]") << jq(".");
    page->playerChoices[3]->onChange(18 + 5);
    EXPECT_EQ(jq("[.links[] | [.player, .device, .channel]]"), "[[3,\"B\",5]]") << jq(".");
}

TEST_F(MidiPageTest, TheLightsFadeAndTheStatusCountsControllers)
{
    EXPECT_EQ(page->statusText(), "2 CONTROLLERS OPEN");
    routing.flash(0);
    for (int i = 0; i < 43; ++i)
        page->tick();
    EXPECT_GT(routing.activity(0), 0.01f);
    page->tick();
    EXPECT_LE(routing.activity(0), 0.01f);

    routing.setOpenDevices({ "A" });
    routing.rebuild();
    page->tick();
    EXPECT_EQ(page->statusText(), "1 CONTROLLER OPEN");
}

TEST_F(MidiPageTest, TheLook)
{
    routing.setLink(0, "", 0);
    routing.setLink(9, "B", 1);
    routing.setLink(17, "C", 2);
    routing.rebuild();
    page->refresh();
    routing.flash(9);
    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "midi_page");
    const auto& p = theme::colours();
    const auto box = [&](int player) { return page->numberBounds(player).getTopLeft().translated(2, 2); };
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(box(0).x, box(0).y), p.players[0]));
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(box(1).x, box(1).y),
                                         corvel::test::blend(p.window, theme::withAlphaByte(p.players[1], 0x4c))));
    const auto light = page->lightBounds(9).getCentre();
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(light.x, light.y), p.green));
    const auto dark = page->lightBounds(0).getCentre();
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(dark.x, dark.y), p.field));
}
