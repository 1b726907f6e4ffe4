// MIDI learn through the whole window: the registry it builds, and a controller message on fake
// MIDI ports travelling through the router's ring and the window's own timer into a learn, the
// map file and the transport.

#include "AudioTestEnv.h"
#include "FakeMidiPorts.h"
#include "TempAppData.h"
#include "mainwindow/MainComponent.h"

#include "../../ui/tests/support/WidgetTesting.h"

#include "corvel/rig/Rig.h"
#include "corvel/ui/mapping/MapOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using corvel::ui::MidiMap;
using juce::MidiMessage;

struct PortsRig : public corvel::Rig
{
    explicit PortsRig(std::unique_ptr<corvel::test::FakeMidiPorts> ports) : Rig(std::move(ports))
    {
        prepareForDevice(48000.0, 256, 0, 0);
    }
    juce::String statusText() const override { return "no audio device"; }
    bool canRecordMaster() const override { return true; } // the effects bar shows its record controls
};

std::unique_ptr<corvel::test::FakeMidiPorts> fakePorts()
{
    auto ports = std::make_unique<corvel::test::FakeMidiPorts>();
    ports->inputs = { "Pads" };
    return ports;
}

struct MapWindow : public ::testing::Test
{
    corvel::test::TempAppData appData;
    PortsRig rig{ fakePorts() };
    MainComponent window{ rig };

    bool mapFileSays(const char* query) const
    {
        const auto command
            = juce::String("jq -e '") + query + "' " + MidiMap::file().getFullPathName().quoted() + " > /dev/null";
        return std::system(command.toRawUTF8()) == 0;
    }
};

TEST_F(MapWindow, RegistersEveryWindowTargetInItsOrder)
{
    std::vector<std::string> ids;
    for (const auto& t : window.mapRegistry().targets())
        ids.push_back(t.id);
    auto count = [&ids](const std::string& prefix) {
        return std::count_if(ids.begin(), ids.end(), [&](const std::string& id) { return id.rfind(prefix, 0) == 0; });
    };
    auto at = [&ids](const std::string& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };

    ASSERT_EQ(ids.front().rfind("t.", 0), 0u) << "the bar's targets come first";
    const auto perStrip = count("s0.");
    EXPECT_GT(perStrip, 0);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(count("s" + std::to_string(i) + "."), perStrip);
    EXPECT_EQ(count("sel."), perStrip);
    EXPECT_EQ(count("m."), 34);
    EXPECT_EQ(count("g.pad."), 64);
    EXPECT_LT(at("s7.vol"), at("sel.vol"));
    EXPECT_LT(at("sel.vol"), at("focus.1"));
    EXPECT_EQ(at("focus.8") + 1, at("win.edit"));
    EXPECT_EQ(at("g.pad.0.0") - at("win.edit") - 1, 34) << "the effects bar's targets sit between";
    EXPECT_EQ(ids[(size_t) at("win.edit") + 1].rfind("m.", 0), 0u);
    EXPECT_EQ(at("g.pad.7.7") + 1, at("g.up"));
    const std::vector<std::string> tail{ "g.up", "g.down", "g.left", "g.right", "t.hold", "t.fill", "mod.shift" };
    EXPECT_EQ(std::vector<std::string>(ids.end() - 7, ids.end()), tail);
}

TEST_F(MapWindow, AControllerLearntInMapModeThenPlaysAndStops)
{
    ASSERT_EQ(rig.midiRouter.openInputs({ "Pads" }), "MIDI in: Pads");
    auto* overlay = window.mapOverlay();
    ASSERT_NE(overlay, nullptr);
    window.setMapMode(true);
    ASSERT_TRUE(overlay->isActive());
    overlay->onPick("t.play");
    ASSERT_TRUE(rig.midiMap.learnArmed());

    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 20, 64));
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! rig.midiMap.learning(); }));
    EXPECT_TRUE(
        mapFileSays(R"(.bindings[0] | .target == "t.play" and .type == "cc" and .number == 20 and .device == "Pads")"));
    EXPECT_TRUE(overlay->selectedId().empty());
    EXPECT_FALSE(rig.transport.isPlaying());

    window.setMapMode(false);
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 20, 127));
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return rig.transport.isPlaying(); }));
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 20, 0));
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return ! rig.transport.isPlaying(); }));

    // A pad learnt from a note outlines the pad window on the scenes panel.
    auto* panel = window.scenesPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->padWindow().isEmpty());
    rig.midiMap.startLearn("g.pad.0.0");
    rig.midiRouter.handleMessage(0, MidiMessage::noteOn(1, 36, (juce::uint8) 100));
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! rig.midiMap.learning(); }));
    EXPECT_EQ(panel->padWindow(), juce::Rectangle<int>(0, 0, 4, 4));
}

TEST_F(MapWindow, FocusMovesTheOpenEditWindowAndWinEditOpensAndClosesIt)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::DesktopHost host(window);
    const auto& targets = window.mapRegistry();
    auto& editor = window.editor();
    EXPECT_EQ(targets.value("win.edit"), 0.0f);

    window.openEditWindow(1, corvel::ui::EditWindow::rollView);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(targets.value("win.edit"), 1.0f);

    targets.set("focus.3", 0.0f);
    EXPECT_EQ(window.selectedStrip(), 1);
    targets.set("focus.3", 1.0f);
    EXPECT_EQ(window.selectedStrip(), 2);
    ASSERT_TRUE(editor.isVisible()) << "moving is not closing";
    EXPECT_EQ(editor.boundStrip(), 2);
    EXPECT_EQ(editor.boundPlayer(), &rig.engine.player(2));
    EXPECT_TRUE(editor.hasKeyboardFocus(true));

    targets.set("win.edit", 1.0f);
    EXPECT_TRUE(editor.isVisible());
    targets.set("win.edit", 0.0f);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(targets.value("win.edit"), 0.0f);
    EXPECT_TRUE(window.hasKeyboardFocus(false));

    targets.set("focus.5", 1.0f); // a closed edit window stays closed
    EXPECT_EQ(window.selectedStrip(), 4);
    EXPECT_FALSE(editor.isVisible());
    targets.set("win.edit", 1.0f); // opens on the selected channel in the view it last showed
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.boundStrip(), 4);
    EXPECT_EQ(editor.getView(), corvel::ui::EditWindow::rollView);
}

// Every panel opened during map mode (from a controller, a key, the window) opens under the
// learn overlay, which keeps outlining and taking the clicks.
TEST_F(MapWindow, TheLearnOverlayStaysInFrontOfEveryPanelOpenedInMapMode)
{
    corvel::test::DesktopHost host(window);
    window.setMapMode(true);
    auto* overlay = window.mapOverlay();
    ASSERT_NE(overlay, nullptr);
    const auto inFront = [&] { return window.getChildComponent(window.getNumChildComponents() - 1) == overlay; };
    EXPECT_TRUE(inFront());

    window.mapRegistry().set("win.edit", 1.0f);
    ASSERT_TRUE(window.editor().isVisible());
    EXPECT_TRUE(inFront()) << "edit window";
    window.toggleCreatePanel();
    ASSERT_TRUE(window.createPanel().isVisible());
    EXPECT_TRUE(inFront()) << "CREATE panel";
    window.toggleScenesPanel();
    ASSERT_NE(window.scenesPanel(), nullptr);
    ASSERT_TRUE(window.scenesPanel()->isVisible());
    EXPECT_TRUE(inFront()) << "scenes panel";
    window.switchBank(2);
    EXPECT_TRUE(inFront()) << "another bank";
    window.setMapMode(false);
    EXPECT_TRUE(inFront()) << "its pickup hints stay over everything too";
}
} // namespace
