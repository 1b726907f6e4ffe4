// The MAPPING page on a real registry and MIDI map, app data in a temporary folder: rows, the
// encoder hint, chips that learn and unmap, the editor and the map settings each writing the
// file at once, the layout as numbers, the status line and a look at the page.

#include "FakeMidiPorts.h"
#include "TempAppData.h"
#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiRouter.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace
{
using corvel::ui::MapChip;
using corvel::ui::MappingPage;
using corvel::ui::MapTargetKind;
using corvel::ui::MidiMap;
using corvel::ui::MidiMapType;

MidiMap::Event cc(int number, int value)
{
    MidiMap::Event e;
    e.channel = 1;
    e.number = number;
    e.value = value;
    return e;
}

MidiMap::Binding listensTo(MidiMapType type, int number)
{
    MidiMap::Binding b;
    b.type = type;
    b.number = number;
    return b;
}

struct MappingPageTest : public ::testing::Test
{
    corvel::test::TempAppData appData;
    corvel::ui::MapRegistry registry;
    MidiMap map;
    float values[4] = {};
    std::unique_ptr<MappingPage> page;

    MappingPageTest()
    {
        auto add = [this](const char* id, const char* name, const char* group, int slot) {
            registry.add(
                id, name, group, MapTargetKind::Continuous, [this, slot](float v) { values[slot] = v; },
                [this, slot] { return values[slot]; }, nullptr);
        };
        add("t.bpm", "MASTER BPM", "TRANSPORT", 0);
        add("t.swing", "SWING", "TRANSPORT", 1);
        add("s0.filter", "FILTER", "SCREEN POSITION 1", 2);
        add("sel.filter", "FILTER", "SELECTED CHANNEL", 3);
        registry.add("sel.vol", "VOLUME", "SELECTED CHANNEL", MapTargetKind::Continuous, {}, {}, nullptr);
        registry.add("sel.play", "PLAY", "SELECTED CHANNEL", MapTargetKind::Press, {}, {}, nullptr);
        page = std::make_unique<MappingPage>(registry, map);
        page->setSize(900, 900);
    }

    bool fileSays(const char* query) const
    {
        const auto command
            = juce::String("jq -e '") + query + "' " + MidiMap::file().getFullPathName().quoted() + " > /dev/null";
        return std::system(command.toRawUTF8()) == 0;
    }

    MapChip* chip(const std::string& id)
    {
        for (auto* group : { &page->focusChips, &page->selChips, &page->navChips, &page->padChips })
            for (auto& c : *group)
                if (c->id == id)
                    return c.get();
        return nullptr;
    }

    void selectRow(int k)
    {
        const auto list = page->listArea();
        corvel::test::clickAt(*page, { float(list.getX() + 10), float(list.getY() + MappingPage::kRowHeight * k + 5) });
    }

    /** Loads bindings as the file would hold them, so one target may have several. */
    void loadBindings(std::initializer_list<std::pair<const char*, int>> targetAndCc)
    {
        juce::Array<juce::var> entries;
        for (const auto& [target, number] : targetAndCc)
        {
            auto* e = new juce::DynamicObject();
            e->setProperty("target", target);
            e->setProperty("type", "cc");
            e->setProperty("number", number);
            entries.add(juce::var(e));
        }
        auto* root = new juce::DynamicObject();
        root->setProperty("bindings", entries);
        ASSERT_TRUE(map.fromJson(juce::var(root)));
        page->refresh();
    }
};

TEST_F(MappingPageTest, RowsFollowTheRegistryWithRangesAndTheEncoderHint)
{
    map.assign(listensTo(MidiMapType::Cc, 3), "s0.filter");
    map.assign(listensTo(MidiMapType::Cc, 1), "t.swing");
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    auto* b = map.bindingAt(map.indexOfTarget("s0.filter"));
    b->min = 0.2f;
    b->max = 0.8f;
    b->invert = true;
    page->refresh();

    const auto& rows = page->listRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "MASTER BPM");
    EXPECT_EQ(rows[1].name, "SWING");
    EXPECT_EQ(rows[2].name, "FILTER");
    EXPECT_TRUE(rows[0].firstOfGroup);
    EXPECT_FALSE(rows[1].firstOfGroup) << "the group's name on its first row only";
    EXPECT_TRUE(rows[2].firstOfGroup);
    EXPECT_EQ(rows[0].label, "CC 2");
    EXPECT_EQ(rows[2].range, "20-80% INV");
    EXPECT_EQ(rows[0].range, "");

    // Values only an encoder sends, eight times, then one a knob would.
    std::vector<MidiMap::Action> actions;
    for (int round = 0; round < 8; ++round)
        for (int v : { 0, 1, 127, 64 })
            map.handle(cc(2, v), {}, actions);
    page->rebuildRows();
    EXPECT_TRUE(page->listRows()[0].encoderHint);
    map.handle(cc(2, 30), {}, actions);
    page->rebuildRows();
    EXPECT_FALSE(page->listRows()[0].encoderHint);
}

TEST_F(MappingPageTest, ChipsLearnThroughTheMapAndUnmapTheirTarget)
{
    auto* up = chip("g.up");
    ASSERT_NE(up, nullptr);
    const juce::Point<float> inside(10, 10), outside(float(up->getWidth() + 5), 10);
    corvel::test::pressDragRelease(*up, inside, outside);
    EXPECT_FALSE(map.learning()) << "released outside: nothing";

    corvel::test::clickAt(*up, inside);
    EXPECT_TRUE(map.learning());
    EXPECT_EQ(map.learnTarget(), "g.up");
    EXPECT_TRUE(up->isLearning());

    // The window completes the learn; the page sees it at its next poll.
    std::vector<MidiMap::Action> actions;
    map.handle(cc(44, 100), {}, actions);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! up->isLearning(); }));
    EXPECT_EQ(up->bindingText(), "CC 44 ch1");

    // Right-click on a pad takes every binding of that pad; UNMAP only the selected one.
    loadBindings({ { "t.bpm", 1 }, { "t.bpm", 2 }, { "g.pad.0.1", 3 }, { "g.pad.0.1", 4 } });
    auto* pad = chip("g.pad.0.1");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->bindingText(), "CC 3");
    pad->mouseUp(corvel::test::mouseAt(*pad, inside, inside, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(map.indexOfTarget("g.pad.0.1"), -1);
    EXPECT_TRUE(fileSays(R"(.bindings | map(.target) == ["t.bpm", "t.bpm"])"));

    selectRow(0);
    EXPECT_EQ(page->selectedBinding, 0);
    page->unmapPill.onClick();
    EXPECT_TRUE(fileSays(R"(.bindings | map(.number) == [2])"));
    EXPECT_EQ(page->selectedBinding, -1);
    EXPECT_FALSE(page->unmapPill.isVisible());
}

TEST_F(MappingPageTest, PadRowsRebuildThePadChips)
{
    int padsChanged = 0;
    page->onPadsChanged = [&padsChanged] { ++padsChanged; };
    page->colsField.menuResultHandler()(5);
    page->rowsField.menuResultHandler()(3);
    EXPECT_EQ(map.padRows(), 3);
    EXPECT_EQ(map.padCols(), 5);
    EXPECT_EQ(padsChanged, 2);
    ASSERT_EQ(page->padChips.size(), 15u);
    EXPECT_EQ(page->padChips.front()->id, "g.pad.0.0");
    EXPECT_EQ(page->padChips.back()->id, "g.pad.2.4");
    EXPECT_EQ(page->padChips.back()->label, "3-5");
    EXPECT_TRUE(fileSays(R"(.padRows == 3 and .padCols == 5)"));
}

TEST_F(MappingPageTest, TheEditorFollowsTheSelectedBinding)
{
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    map.assign(listensTo(MidiMapType::Note, 36), "t.swing");
    page->refresh();
    EXPECT_FALSE(page->minField.isVisible()) << "nothing selected";

    selectRow(0);
    EXPECT_TRUE(page->minField.isVisible());
    EXPECT_TRUE(page->encodingField.isEnabled());
    EXPECT_FALSE(page->pressField.isEnabled()) << "press mode is for notes";
    EXPECT_EQ(page->minField.shownText(), "0%");
    selectRow(1);
    EXPECT_FALSE(page->encodingField.isEnabled());
    EXPECT_TRUE(page->pressField.isEnabled());

    selectRow(0);
    auto* b = map.bindingAt(page->selectedBinding);
    b->engaged = true;
    page->invertPill.onClick(); // pickup mode: must pick up again
    EXPECT_FALSE(b->engaged);
    page->encodingField.menuResultHandler()(3);
    EXPECT_TRUE(b->engaged);
    EXPECT_EQ(b->encoding, corvel::ui::MidiEncoding::BinOffset);
}

TEST_F(MappingPageTest, EveryChangeRewritesTheFileAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<void(MappingPage&)> change;
        const char* query;
    };
    const std::vector<Case> cases{
        { "JUMP", [](MappingPage& p) { p.jumpPill.onClick(); }, R"(.takeover == "jump")" },
        { "PICKUP", [](MappingPage& p) { p.pickupPill.onClick(); }, R"(.takeover == "pickup")" },
        { "rows", [](MappingPage& p) { p.rowsField.menuResultHandler()(2); }, R"(.padRows == 2)" },
        { "columns", [](MappingPage& p) { p.colsField.menuResultHandler()(7); }, R"(.padCols == 7)" },
        { "min", [](MappingPage& p) { p.minField.setValue(25.0f, true); }, R"(.bindings[1].min == 0.25)" },
        { "max", [](MappingPage& p) { p.maxField.setValue(75.0f, true); }, R"(.bindings[1].max == 0.75)" },
        { "INVERT", [](MappingPage& p) { p.invertPill.onClick(); }, R"(.bindings[1].invert == true)" },
        { "encoding", [](MappingPage& p) { p.encodingField.menuResultHandler()(2); },
          R"(.bindings[1].encoding == "signed-bit")" },
        { "press", [](MappingPage& p) { p.pressField.menuResultHandler()(2); },
          R"(.bindings[1].press == "momentary")" },
        { "UNMAP", [](MappingPage& p) { p.unmapPill.onClick(); }, R"(.bindings | map(.target) == ["t.bpm"])" },
        { "CLEAR ALL", [](MappingPage& p) { p.clearAllPill.onClick(); }, R"(.bindings == [])" },
    };
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    map.assign(listensTo(MidiMapType::Cc, 3), "t.swing");
    page->refresh();
    selectRow(1);
    ASSERT_EQ(page->selectedBinding, 1);
    for (const auto& c : cases)
    {
        MidiMap::file().deleteFile();
        c.change(*page);
        EXPECT_TRUE(fileSays(c.query)) << c.what;
    }
}

TEST_F(MappingPageTest, LayoutNumbers)
{
    EXPECT_EQ(page->listArea().getHeight(), 44) << "no rows";
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    page->refresh();
    EXPECT_EQ(page->listArea().getHeight(), 44) << "one row";
    map.assign(listensTo(MidiMapType::Cc, 3), "t.swing");
    map.assign(listensTo(MidiMapType::Cc, 4), "s0.filter");
    page->refresh();
    EXPECT_EQ(page->listArea().getHeight(), 66);

    // Smart-channel chips: a / 132 to a row (a = width - 32), at least one.
    auto rowsOfSel = [this] {
        std::set<int> ys;
        for (auto& c : page->selChips)
            ys.insert(c->getY());
        return (int) ys.size();
    };
    page->setSize(32 + 2 * 132, 900);
    EXPECT_EQ(rowsOfSel(), 2) << "three chips, two a row";
    page->setSize(120, 900);
    EXPECT_EQ(rowsOfSel(), 3);

    // 8 x 8 pads on a 400 px page: the last chips of a row get what is left, down to nothing.
    page->setSize(400, 1400);
    page->rowsField.menuResultHandler()(8);
    page->colsField.menuResultHandler()(8);
    ASSERT_EQ(page->padChips.size(), 64u);
    EXPECT_EQ(page->padChips[0]->getWidth(), 60);
    EXPECT_EQ(page->padChips[7]->getWidth(), 0);

    // An editor row with no height left keeps the controls where they were.
    selectRow(0);
    const auto before = page->minField.getBounds();
    EXPECT_FALSE(before.isEmpty());
    page->setSize(400, 100);
    EXPECT_TRUE(page->editorRow().isEmpty());
    EXPECT_EQ(page->minField.getBounds(), before);

    // The height goes out only when it changes; the scroller sizes the page to fit.
    std::vector<int> heights;
    auto owned = std::make_unique<MappingPage>(registry, map);
    auto* shown = owned.get();
    corvel::ui::MappingScroller scroller(std::move(owned));
    const auto scrollerHeight = shown->onHeightChanged;
    shown->onHeightChanged = [&](int h) {
        heights.push_back(h);
        scrollerHeight(h);
    };
    scroller.setSize(700, 300);
    ASSERT_FALSE(heights.empty());
    const auto reported = heights.size();
    scroller.setSize(700, 320);
    EXPECT_EQ(heights.size(), reported) << "same width, same content";
    EXPECT_EQ(shown->getHeight(), std::max(shown->contentHeight(), scroller.viewport().getMaximumVisibleHeight()));
    EXPECT_EQ(shown->getWidth(), scroller.viewport().getMaximumVisibleWidth());
    EXPECT_FALSE(scroller.viewport().isHorizontalScrollBarShown());
    scroller.setSize(700, 3000);
    EXPECT_EQ(shown->getHeight(), scroller.viewport().getMaximumVisibleHeight()) << "taller than its content";
}

TEST_F(MappingPageTest, TheStatusCountsMappingsAndWarnsWithoutAController)
{
    corvel::Transport transport;
    std::array<corvel::PlayerState, corvel::ui::MidiRouter::kPlayers> states;
    corvel::ui::MidiRouter::Players players{};
    for (size_t i = 0; i < players.size(); ++i)
        players[i] = &states[i];
    auto ports = std::make_unique<corvel::test::FakeMidiPorts>();
    ports->inputs = { "Pads" };
    corvel::ui::MidiRouter router(transport, players, nullptr, std::move(ports));
    router.setMidiMap(&map);

    EXPECT_EQ(page->statusText(), juce::String::fromUTF8("NOTHING MAPPED YET  ·  NO CONTROLLER OPEN"));
    EXPECT_EQ(page->statusColour(), theme::colours().amber);
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    EXPECT_EQ(page->statusText(), juce::String::fromUTF8("1 MAPPING  ·  NO CONTROLLER OPEN"));
    router.openInputs({ "Pads" });
    map.assign(listensTo(MidiMapType::Cc, 3), "t.swing");
    map.assign(listensTo(MidiMapType::Cc, 4), "s0.filter");
    EXPECT_EQ(page->statusText(), "3 MAPPINGS");
    EXPECT_EQ(page->statusColour(), theme::colours().textDim);
    router.setMidiMap(nullptr);
}

TEST_F(MappingPageTest, ThePageAsTheMusicianSeesIt)
{
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    map.assign(listensTo(MidiMapType::Cc, 3), "t.swing");
    map.assign(listensTo(MidiMapType::Cc, 4), "s0.filter");
    std::vector<MidiMap::Action> actions;
    for (int round = 0; round < 8; ++round)
        for (int v : { 0, 127 })
            map.handle(cc(3, v), {}, actions);
    page->setSize(900, 760);
    page->refresh();
    selectRow(2);
    map.startLearn("focus.2");
    page->refresh();

    corvel::test::DesktopHost host(*page);
    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "mapping_page");
    const auto& c = theme::colours();
    const auto list = page->listArea();
    corvel::test::expectPixel(image, list.getRight() - 3, list.getY() + 2 * MappingPage::kRowHeight + 2,
                              corvel::test::blend(c.window, c.blue.withAlpha(0.3f)), "selected row's fill");

    // Some pixel of the swing row's hint column is amber text.
    bool amber = false;
    const int hintX = list.getX() + 4 + 150 + 160 + 110 + 90;
    for (int x = hintX; x < hintX + 200 && ! amber; ++x)
        for (int y = list.getY() + MappingPage::kRowHeight; y < list.getY() + 2 * MappingPage::kRowHeight; ++y)
            amber = amber || corvel::test::colourNear(image.getPixelAt(x, y), c.amber, 12);
    EXPECT_TRUE(amber) << "the encoder hint";

    // A controller's row: ENCODING is live, PRESS (for notes) takes no clicks and looks it: its
    // text and outline stand out from the face at the dimmed opacity only.
    const auto reach = [&](juce::Component& field) {
        const auto area = page->getLocalArea(&field, field.getLocalBounds());
        int most = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto px = image.getPixelAt(x, y);
                most = std::max({ most, std::abs(px.getRed() - c.field.getRed()),
                                  std::abs(px.getGreen() - c.field.getGreen()),
                                  std::abs(px.getBlue() - c.field.getBlue()) });
            }
        return most;
    };
    EXPECT_TRUE(page->encodingField.isVisible() && page->pressField.isVisible());
    const double faded = double(reach(page->pressField)) / reach(page->encodingField);
    EXPECT_NEAR(faded, theme::kFadedOpacity, 0.06) << "the disabled PRESS field against the live ENCODING one";

    auto* learning = chip("focus.2");
    ASSERT_NE(learning, nullptr);
    ASSERT_TRUE(learning->isLearning());
    const auto at = learning->getBounds();
    corvel::test::expectPixel(image, at.getX(), at.getCentreY(), c.blue, "the learning chip's outline, outer pixel");
    // The 2 px stroke straddles the edge: its inner pixel is half blue over the chip's tint.
    const auto tint = corvel::test::blend(c.window, c.blue.withAlpha(0.3f));
    corvel::test::expectPixel(image, at.getX() + 1, at.getCentreY(), tint.interpolatedWith(c.blue, 0.5f),
                              "and its inner pixel", 8);
}
} // namespace

TEST_F(MappingPageTest, TheSelectionIsItsTargetWhereverTheListMovesIt)
{
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    map.assign(listensTo(MidiMapType::Cc, 3), "t.swing");
    page->refresh();
    selectRow(0); // MASTER BPM
    ASSERT_EQ(map.bindingAt(page->selectedBinding)->target, "t.bpm");

    // Re-learnt from the window: BPM's binding goes to the end of the list, SWING's comes first.
    // The editor is used before the page's next poll, and again after it.
    map.assign(listensTo(MidiMapType::Cc, 7), "t.bpm");
    page->minField.setValue(25.0f, true);
    EXPECT_FLOAT_EQ(map.bindingAt(map.indexOfTarget("t.bpm"))->min, 0.25f);
    EXPECT_FLOAT_EQ(map.bindingAt(map.indexOfTarget("t.swing"))->min, 0.0f);
    page->refresh();
    EXPECT_EQ(page->selectedBinding, map.indexOfTarget("t.bpm"));
    EXPECT_EQ(page->minField.shownText(), "25%");
    page->unmapPill.onClick();
    EXPECT_EQ(map.indexOfTarget("t.bpm"), -1);
    EXPECT_NE(map.indexOfTarget("t.swing"), -1) << "UNMAP took the selected target's binding only";

    // The selected target unmapped elsewhere: the editor clears instead of taking the next binding.
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    page->refresh();
    selectRow(1); // SWING, at index 0 of the map
    ASSERT_EQ(map.bindingAt(page->selectedBinding)->target, "t.swing");
    map.removeTarget("t.swing");
    page->invertPill.onClick();
    EXPECT_FALSE(map.bindingAt(map.indexOfTarget("t.bpm"))->invert);
    page->refresh();
    EXPECT_EQ(page->selectedBinding, -1);
    EXPECT_FALSE(page->minField.isVisible());
}

// A range typed without Return, then another row clicked: the value lands on the binding it was
// typed for, and the next Return has nothing left to give to the newly selected one.
TEST_F(MappingPageTest, ARangeBeingTypedLandsOnItsOwnBindingWhenAnotherRowIsClicked)
{
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    map.assign(listensTo(MidiMapType::Cc, 3), "s0.filter");
    page->refresh();
    ASSERT_EQ(page->listRows().size(), 2u);
    selectRow(1); // FILTER
    ASSERT_EQ(map.bindingAt(page->selectedBinding)->target, "s0.filter");
    for (auto* field : { &page->minField, &page->maxField })
    {
        field->beginTyping();
        field->textEditor().setText(field == &page->minField ? "10" : "60", juce::dontSendNotification);
        selectRow(0); // MASTER BPM, with the field still open
        EXPECT_FALSE(field->isTyping());
        ASSERT_EQ(map.bindingAt(page->selectedBinding)->target, "t.bpm");
        selectRow(1);
    }
    const auto* filter = map.bindingAt(map.indexOfTarget("s0.filter"));
    EXPECT_FLOAT_EQ(filter->min, 0.1f);
    EXPECT_FLOAT_EQ(filter->max, 0.6f);
    const auto* bpm = map.bindingAt(map.indexOfTarget("t.bpm"));
    EXPECT_FLOAT_EQ(bpm->min, 0.0f);
    EXPECT_FLOAT_EQ(bpm->max, 1.0f);
    EXPECT_TRUE(fileSays(".bindings[] | select(.target == \"s0.filter\") | (.max - 0.6 | fabs) < 0.0001"));
    EXPECT_EQ(page->maxField.shownText(), "60%"); // FILTER selected again shows its own range
    selectRow(0);
    EXPECT_EQ(page->maxField.shownText(), "100%");
}

TEST_F(MappingPageTest, ThePageIsCurrentWheneverItsTabIsShown)
{
    map.assign(listensTo(MidiMapType::Cc, 2), "t.bpm");
    page->refresh();
    auto* shown = page.release();
    corvel::ui::MappingScroller scroller{ std::unique_ptr<MappingPage>(shown) };
    scroller.setSize(900, 600);
    scroller.setVisible(false); // another tab is up
    std::vector<MidiMap::Action> actions;
    for (int round = 0; round < 8; ++round)
        for (int v : { 0, 1, 127, 64 })
            map.handle(cc(2, v), {}, actions);
    map.bindingAt(0)->min = 0.2f;
    scroller.setVisible(true);
    ASSERT_EQ(shown->listRows().size(), 1u);
    EXPECT_TRUE(shown->listRows()[0].encoderHint);
    EXPECT_EQ(shown->listRows()[0].range, "20-100%");
}
