// The window's map targets on stand-in strips: registration order, mapped events driving the
// selected channel, focus, the edit window and shift, learns completing, the pad window over a
// scene grid and the pad lights on a fake MIDI output.

#include "FakeMidiPorts.h"
#include "TempAppData.h"
#include "mainwindow/MapTargets.h"

#include "corvel/rig/Rig.h"
#include "corvel/session/SceneGrid.h"
#include "corvel/ui/mapping/MapOverlay.h"
#include "corvel/ui/scenes/ScenesPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
using corvel::ui::MapTargetKind;
using corvel::ui::MidiMap;
using corvel::ui::MidiMapType;

struct PortsRig : public corvel::Rig
{
    explicit PortsRig(std::unique_ptr<corvel::test::FakeMidiPorts> ports) : Rig(std::move(ports)) {}
    juce::String statusText() const override { return "no audio device"; }
};

std::unique_ptr<corvel::test::FakeMidiPorts> fakePorts(std::shared_ptr<corvel::test::MidiPortLog>& log)
{
    auto ports = std::make_unique<corvel::test::FakeMidiPorts>();
    ports->outputs = { "Pads" };
    log = ports->log;
    return ports;
}

MidiMap::Event cc(int number, int value)
{
    MidiMap::Event e;
    e.channel = 1;
    e.type = MidiMap::Event::kController;
    e.number = number;
    e.value = value;
    return e;
}

MidiMap::Event note(int number, bool on)
{
    MidiMap::Event e;
    e.channel = 1;
    e.type = MidiMap::Event::kNote;
    e.number = number;
    e.value = on ? 100 : 0;
    e.release = ! on;
    return e;
}

MidiMap::Binding listensTo(MidiMapType type, int number, int channel = 0)
{
    MidiMap::Binding b;
    b.type = type;
    b.number = number;
    b.channel = channel;
    return b;
}

struct MapTargetsTest : public ::testing::Test
{
    corvel::test::TempAppData appData;
    std::shared_ptr<corvel::test::MidiPortLog> log;
    PortsRig rig{ fakePorts(log) };
    corvel::ui::MapRegistry registry;
    MapTargets targets{ registry, rig.midiMap, rig.midiRouter };

    // The stand-in window.
    bool playing = false;
    std::array<float, 8> filter{};
    int selected = 0;
    std::array<bool, 8> flagged{};
    int editStrip = -1;
    std::vector<int> rebinds;
    corvel::SceneGrid grid;
    std::pair<int, int> current{ -1, -1 };
    std::vector<std::array<int, 4>> launches; // row, col, scope, step
    std::vector<std::pair<int, int>> stores;
    corvel::ui::ScenesPanel panel;

    MapTargetsTest()
    {
        auto& w = targets.window;
        w.showSelected = [this](int i) {
            selected = i;
            for (int s = 0; s < 8; ++s)
                flagged[(size_t) s] = s == i;
        };
        w.selectedChannel = [this] { return selected; };
        w.stripShowsSelected = [this](int i) { return flagged[(size_t) i]; };
        w.editWindowOpen = [this] { return editStrip >= 0; };
        w.editWindowStrip = [this] { return editStrip; };
        w.toggleEditWindow = [this] { editStrip = editStrip >= 0 ? -1 : selected; };
        w.bindEditWindow = [this](int i) {
            editStrip = i;
            rebinds.push_back(i);
        };
        w.storeCell = [this](int row, int col) {
            stores.push_back({ row, col });
            grid.cellAt(row, col)->used = true;
        };
        w.playCell = [this](int row, int col, int scope, int step) {
            launches.push_back({ row, col, scope, step });
            current = { row, col };
        };
        w.grid = [this]() -> const corvel::SceneGrid* { return &grid; };
        w.currentCell = [this] { return current; };
        w.scenesPanel = [this] { return &panel; };

        targets.build(
            [this](corvel::ui::MapRegistry& r) {
                r.add(
                    "t.play", "PLAY", "TRANSPORT", MapTargetKind::Toggle, [this](float v) { playing = v >= 0.5f; },
                    [this] { return playing ? 1.0f : 0.0f; }, nullptr);
            },
            [this](corvel::ui::MapRegistry& r, int i, const std::string& prefix, const std::string& group) {
                r.add(
                    prefix + "filter", "FILTER", group, MapTargetKind::Continuous,
                    [this, i](float v) { filter[(size_t) i] = v; }, [this, i] { return filter[(size_t) i]; }, nullptr);
                r.addAction(prefix + "play", "PLAY", group, [] {});
            },
            [](corvel::ui::MapRegistry& r) { r.addAction("m.rec", "RECORD", "MASTER", [] {}); },
            [](corvel::ui::MapRegistry& r) { r.addAction("t.hold", "HOLD SECTION", "SCENES GRID", [] {}); });
        targets.wireOverlay();
        targets.setSelectedChannel(0);
        rig.midiMap.setPadSize(4, 4);
    }

    /** A rows x cols grid of empty cells. */
    void shapeGrid(int rows, int cols)
    {
        while (grid.rows() > rows)
            grid.removeRow(grid.rows() - 1);
        while (grid.rows() < rows)
            grid.appendRow();
        while (grid.columns() > cols)
            grid.removeColumn(grid.columns() - 1);
        while (grid.columns() < cols)
            grid.addColumn();
    }

    void learn(const std::string& id, const MidiMap::Event& ev)
    {
        rig.midiMap.startLearn(id);
        targets.applyMapEvent(ev);
    }

    bool mapFileSays(const char* query) const
    {
        const auto command
            = juce::String("jq -e '") + query + "' " + MidiMap::file().getFullPathName().quoted() + " > /dev/null";
        return std::system(command.toRawUTF8()) == 0;
    }
};

TEST_F(MapTargetsTest, RegistersInTheWindowsOrderWithTheSelectedChannelCopiedFromTheFirstStrip)
{
    std::vector<std::string> expected{ "t.play" };
    for (int i = 0; i < 8; ++i)
        for (const char* suffix : { "filter", "play" })
            expected.push_back("s" + std::to_string(i) + "." + suffix);
    expected.insert(expected.end(), { "sel.filter", "sel.play" });
    for (int n = 1; n <= 8; ++n)
        expected.push_back("focus." + std::to_string(n));
    expected.insert(expected.end(), { "win.edit", "m.rec" });
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            expected.push_back("g.pad." + std::to_string(r) + "." + std::to_string(c));
    expected.insert(expected.end(), { "g.up", "g.down", "g.left", "g.right", "t.hold", "mod.shift" });

    std::vector<std::string> ids;
    for (const auto& t : registry.targets())
        ids.push_back(t.id);
    EXPECT_EQ(ids, expected);

    const auto* sel = registry.find("sel.play");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->kind, MapTargetKind::Press);
    EXPECT_EQ(sel->group, "SELECTED CHANNEL");
    EXPECT_EQ(registry.find("focus.3")->name, "SELECT CHANNEL 3");
    EXPECT_EQ(registry.find("g.pad.1.6")->name, "PAD 2-7");
    EXPECT_EQ(registry.find("mod.shift")->group, "MODIFIERS");
    EXPECT_TRUE(registry.isDiscrete("g.left"));
}

TEST_F(MapTargetsTest, TheSelectedChannelFollowsSelectionAndPicksUpAgain)
{
    auto& map = rig.midiMap;
    map.takeoverJump = false;
    map.assign(listensTo(MidiMapType::Cc, 74), "sel.filter");
    targets.setSelectedChannel(3);

    targets.applyMapEvent(cc(74, 0)); // meets the control where it stands
    targets.applyMapEvent(cc(74, 89));
    EXPECT_NEAR(filter[3], 0.7f, 0.01f);
    EXPECT_NEAR(registry.value("sel.filter"), filter[3], 1e-6f);

    targets.setSelectedChannel(1);
    targets.applyMapEvent(cc(74, 127));
    EXPECT_EQ(filter[1], 0.0f) << "far from the new strip's filter: waits for pickup";
    targets.applyMapEvent(cc(74, 1));
    targets.applyMapEvent(cc(74, 64));
    EXPECT_NEAR(filter[1], 0.5f, 0.01f);
    EXPECT_NEAR(filter[3], 0.7f, 0.01f);
}

TEST_F(MapTargetsTest, FocusEditWindowShiftAndUnknownTargetsAsMapped)
{
    editStrip = 5;
    registry.set("focus.3", 0.0f);
    EXPECT_EQ(selected, 0);
    registry.set("focus.3", 1.0f);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(rebinds, std::vector<int>{ 2 }) << "the open edit window follows the channel";
    EXPECT_EQ(registry.value("focus.3"), 1.0f);

    registry.set("win.edit", 1.0f);
    EXPECT_EQ(editStrip, 2) << "already open";
    registry.set("win.edit", 0.0f);
    EXPECT_EQ(editStrip, -1);
    registry.set("focus.1", 1.0f);
    EXPECT_EQ(rebinds.size(), 1u) << "a closed edit window stays closed";

    // Shift learnt from a note holds only while the note is down; a toggle set on it later
    // turns momentary again at the next completed learn.
    auto& map = rig.midiMap;
    learn("mod.shift", note(36, true));
    ASSERT_EQ(map.indexOfTarget("mod.shift"), 0);
    EXPECT_EQ(map.bindingAt(0)->press, MidiMap::kPressMomentary);
    EXPECT_FALSE(targets.shift()) << "the learning press drives nothing";
    targets.applyMapEvent(note(36, false));
    targets.applyMapEvent(note(36, true));
    EXPECT_TRUE(targets.shift());
    targets.applyMapEvent(note(36, false));
    EXPECT_FALSE(targets.shift());
    map.bindingAt(0)->press = MidiMap::kPressToggle;
    learn("t.play", cc(20, 64));
    EXPECT_EQ(map.bindingAt(0)->press, MidiMap::kPressMomentary);
    EXPECT_FALSE(playing) << "completing a learn drives nothing";

    // One controller bound to a target nobody registered and to play drives only play.
    map.assign(listensTo(MidiMapType::Cc, 21), "nowhere.knob");
    map.assign(listensTo(MidiMapType::Cc, 21), "t.play");
    targets.applyMapEvent(cc(21, 127));
    EXPECT_TRUE(playing);
}

TEST_F(MapTargetsTest, LearnsSaveWithOrWithoutAnOverlayAndLeavingMapModeDropsAPendingOne)
{
    // No overlay: the learn still saves and brings the pad window up.
    EXPECT_EQ(panel.padWindow(), juce::Rectangle<int>()) << "no pad binding, no outline";
    learn("g.pad.0.0", note(40, true));
    EXPECT_TRUE(mapFileSays(R"(.bindings[0].target == "g.pad.0.0" and .bindings[0].type == "note")"));
    EXPECT_EQ(panel.padWindow(), juce::Rectangle<int>(0, 0, 4, 4)) << "shown at the origin";

    corvel::ui::MapOverlay overlay(registry, rig.midiMap);
    targets.setOverlay(&overlay);
    targets.wireOverlay();
    targets.setMapMode(true);
    EXPECT_TRUE(overlay.isActive());

    overlay.onPick("");
    EXPECT_FALSE(rig.midiMap.learning());
    EXPECT_TRUE(overlay.selectedId().empty());

    overlay.onPick("t.play");
    EXPECT_TRUE(rig.midiMap.learning());
    EXPECT_EQ(overlay.selectedId(), "t.play");
    targets.applyMapEvent(cc(20, 64));
    EXPECT_TRUE(overlay.selectedId().empty()) << "a completed learn clears the selection";
    EXPECT_TRUE(mapFileSays(R"(.bindings | map(.target) == ["g.pad.0.0", "t.play"])"));

    overlay.onPick("s2.filter");
    ASSERT_TRUE(MidiMap::file().deleteFile());
    targets.setMapMode(false);
    EXPECT_FALSE(overlay.isActive());
    EXPECT_FALSE(rig.midiMap.learning());
    targets.applyMapEvent(cc(30, 10));
    EXPECT_EQ(rig.midiMap.indexOfTarget("s2.filter"), -1);
    EXPECT_TRUE(mapFileSays(R"(.bindings | length == 2)")) << "leaving map mode writes the file";

    overlay.onUnmap("t.play");
    EXPECT_TRUE(mapFileSays(R"(.bindings | map(.target) == ["g.pad.0.0"])"));
    targets.setOverlay(nullptr);
}

TEST_F(MapTargetsTest, PadsMoveOverTheGridStoreAndFire)
{
    shapeGrid(3, 10);
    rig.midiMap.assign(listensTo(MidiMapType::Note, 36), "g.pad.0.0");
    targets.updatePadWindow();

    registry.set("g.down", 1.0f);
    EXPECT_EQ(targets.padOriginRow(), 0) << "three rows under a four-row window";
    for (int i = 0; i < 8; ++i)
        registry.set("g.right", 1.0f);
    EXPECT_EQ(targets.padOriginCol(), 6);
    EXPECT_EQ(panel.padWindow(), juce::Rectangle<int>(6, 0, 4, 4));
    registry.set("g.left", 1.0f);
    EXPECT_EQ(targets.padOriginCol(), 5);

    registry.set("g.pad.1.2", 1.0f);
    EXPECT_EQ(stores, (std::vector<std::pair<int, int>>{ { 1, 7 } })) << "an empty cell takes the moment";
    EXPECT_TRUE(launches.empty());
    registry.set("g.pad.1.2", 1.0f);
    registry.set("mod.shift", 1.0f);
    registry.set("g.pad.1.2", 1.0f);
    const std::vector<std::array<int, 4>> fired{ { 1, 7, 0, -1 }, { 1, 7, 1, -1 } };
    EXPECT_EQ(launches, fired);

    registry.set("g.pad.3.0", 1.0f); // row 3 of a 3-row grid
    registry.set("g.pad.0.5", 1.0f); // column 10 of 10
    EXPECT_EQ(stores.size(), 1u);
    EXPECT_EQ(launches.size(), 2u);
}

TEST_F(MapTargetsTest, PadLightsFollowTheGridAndBlinkTheCurrentCell)
{
    shapeGrid(3, 10);
    auto& map = rig.midiMap;
    map.assign(listensTo(MidiMapType::Note, 36, 0), "g.pad.0.0"); // any channel: lit on 1
    map.assign(listensTo(MidiMapType::Note, 37, 2), "g.pad.0.1");
    map.assign(listensTo(MidiMapType::Note, 40, 0), "g.pad.3.0"); // off the grid
    map.assign(listensTo(MidiMapType::Cc, 41, 0), "g.pad.1.1");   // not a note: no light
    grid.cellAt(0, 0)->used = true;
    grid.cellAt(0, 1)->used = true;
    grid.cellAt(1, 1)->used = true;
    current = { 0, 0 };

    // Nothing is kept while no output is open, so a controller opened later gets every light.
    targets.sendPadLights();
    EXPECT_EQ(targets.padLight(0, 0), 0);
    ASSERT_EQ(rig.midiRouter.openOutput("Pads"), "MIDI out: Pads");
    log->takeSent();

    auto sentNow = [this] {
        std::vector<std::array<int, 3>> out; // channel, note, velocity (0: a note-off)
        for (const auto& s : log->takeSent())
            out.push_back({ s.message.getChannel(), s.message.getNoteNumber(),
                            s.message.isNoteOn() ? (int) s.message.getVelocity() : 0 });
        return out;
    };
    targets.sendPadLights(); // the second refresh: still the lit phase
    EXPECT_EQ(sentNow(), (std::vector<std::array<int, 3>>{ { 1, 36, 127 }, { 2, 37, 40 } }));
    for (int i = 3; i < 12; ++i)
        targets.sendPadLights();
    EXPECT_TRUE(sentNow().empty()) << "unchanged pads send nothing";
    targets.sendPadLights(); // the 12th: dark
    EXPECT_EQ(sentNow(), (std::vector<std::array<int, 3>>{ { 1, 36, 0 } }));
    for (int i = 13; i < 24; ++i)
        targets.sendPadLights();
    EXPECT_TRUE(sentNow().empty());
    targets.sendPadLights(); // the 24th: lit again
    EXPECT_EQ(sentNow(), (std::vector<std::array<int, 3>>{ { 1, 36, 127 } }));

    grid.cellAt(0, 1)->used = false;
    targets.sendPadLights();
    EXPECT_EQ(sentNow(), (std::vector<std::array<int, 3>>{ { 2, 37, 0 } })) << "a lit pad goes dark once";
}
} // namespace
