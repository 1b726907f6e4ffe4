// The CREATE settings panel on a settings record, with stand-ins for the instrument menu and
// the render: defaults, every edit, the instrument buttons, the energy columns, the render and
// GRAB flow, Esc, and its look in both modes.

#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/master/CreatePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using namespace corvel::ui;
using corvel::test::colourNear;

const juce::String kDown = juce::String::fromUTF8(" ▾");

juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

struct MenuCall
{
    int family, instrument;
    std::string name;
    MenuTop top;
    int strip;
};

struct RenderCall
{
    std::vector<int> slots;
    int kind;
    CreatePanel::RenderDone done;
};

class CreatePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<CreatePanel>();
        panel->setSize(CreatePanel::kWidth, CreatePanel::kHeight);
        panel->setSettings(&settings);
        panel->onChange = [this] { ++changes; };
        panel->onClose = [this] { ++closes; };
        panel->openMenu
            = [this](juce::Component&, juce::Rectangle<int>, int family, int instrument, const std::string& name,
                     MenuTop top, const corvel::library::UserVocab*, InstrumentPick pick, int strip) {
                  menus.push_back({ family, instrument, name, top, strip });
                  answer = std::move(pick);
              };
        panel->onRender = [this](std::vector<int> slots, int kind, CreatePanel::RenderDone done) {
            renders.push_back({ std::move(slots), kind, std::move(done) });
        };
        panel->instrumentOf = [this](int slot) { return stripInstrument[(size_t) slot]; };
        panel->familyOf = [this](int slot) { return stripFamily[(size_t) slot]; };
        panel->userInstrumentOf = [this](int slot) { return stripOwnName[(size_t) slot]; };
    }

    void click(Pill& pill) { corvel::test::clickAt(pill, pill.getLocalBounds().getCentre().toFloat()); }

    /** A finished render of `count` files, so an edit can be seen to forget them. */
    void renderFiles(int count)
    {
        click(panel->renderPill());
        ASSERT_FALSE(renders.empty());
        juce::StringArray files;
        for (int i = 0; i < count; ++i)
            files.add("/tmp/render-" + juce::String(i) + ".wav");
        renders.back().done(files, "3 players rendered");
    }

    CreateSettings settings;
    std::unique_ptr<CreatePanel> panel;
    int changes = 0, closes = 0;
    std::vector<MenuCall> menus;
    InstrumentPick answer;
    std::vector<RenderCall> renders;
    std::array<int, 8> stripInstrument{ 0, 10, -1, -1, 2, 2, 2, 2 };
    std::array<int, 8> stripFamily{ 0, 4, 5, -1, 1, 1, 1, 1 };
    std::array<std::string, 8> stripOwnName{ "", "Wobble", "", "", "", "", "", "" };
};

TEST_F(CreatePanelTest, DefaultsShowEveryPlayerOnInAiWithTempoAndKeyKeptInALoop)
{
    EXPECT_EQ(panel->summary(), utf8("8 on · 8 AI"));
    EXPECT_EQ(panel->renderPill().getText(), "RENDER 8");
    EXPECT_TRUE(panel->renderPill().enabled);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(panel->instrumentButton(k).getText(), "AUTO" + kDown);
        EXPECT_TRUE(panel->instrumentButton(k).outlined);
        EXPECT_EQ(panel->switchPill(k).getText(), juce::String(k + 1) + utf8("  ·  ON "));
        EXPECT_TRUE(panel->modePill(k, CreateMode::Ai).isLit());
    }
    EXPECT_TRUE(panel->keepBpmPill().isLit());
    EXPECT_TRUE(panel->keepKeyPill().isLit());
    EXPECT_TRUE(panel->loopPill().isLit());
    EXPECT_FALSE(panel->songPill().isLit());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FALSE(panel->sectionPill(i).isLit());
        EXPECT_FALSE(panel->sectionPill(i).enabled);
        EXPECT_FALSE(panel->fillPill(i + 1).isLit());
        EXPECT_FALSE(panel->fillPill(i + 1).enabled);
        EXPECT_EQ(panel->energyBars().values[(size_t) i], 0);
    }
    EXPECT_FALSE(panel->energyBars().enabled);
    EXPECT_TRUE(panel->outputPill(RenderKind::Audio).isLit());
    EXPECT_TRUE(panel->renderPill().isVisible());
    EXPECT_FALSE(panel->grabButton().isVisible());
}

TEST_F(CreatePanelTest, EveryEditChangesTheSettingsForgetsTheFilesAndTellsTheOwnerOnce)
{
    settings.song = true; // sections and fills answer only in SONG
    panel->refresh();
    struct Case
    {
        const char* what;
        std::function<void(CreatePanel&)> press;
        std::function<bool(const CreateSettings&)> holds;
    };
    const std::vector<Case> cases{
        { "ALL OFF", [this](CreatePanel& p) { click(p.allOffPill()); },
          [](const CreateSettings& s) { return ! s.slots[0].on && ! s.slots[7].on; } },
        { "ALL ON", [this](CreatePanel& p) { click(p.allOnPill()); },
          [](const CreateSettings& s) { return s.slots[0].on && s.slots[7].on; } },
        { "every MIDI", [this](CreatePanel& p) { click(p.everyModePill(CreateMode::Midi)); },
          [](const CreateSettings& s) { return s.slots[3].mode == CreateMode::Midi; } },
        { "every RND", [this](CreatePanel& p) { click(p.everyModePill(CreateMode::Rnd)); },
          [](const CreateSettings& s) { return s.slots[5].mode == CreateMode::Rnd; } },
        { "every AI", [this](CreatePanel& p) { click(p.everyModePill(CreateMode::Ai)); },
          [](const CreateSettings& s) { return s.slots[5].mode == CreateMode::Ai; } },
        { "KEEP BPM", [this](CreatePanel& p) { click(p.keepBpmPill()); },
          [](const CreateSettings& s) { return ! s.keepBpm && s.keepKey; } },
        { "KEEP KEY", [this](CreatePanel& p) { click(p.keepKeyPill()); },
          [](const CreateSettings& s) { return ! s.keepKey; } },
        { "INTRO", [this](CreatePanel& p) { click(p.sectionPill(0)); },
          [](const CreateSettings& s) { return s.sections[0]; } },
        { "CHORUS", [this](CreatePanel& p) { click(p.sectionPill(3)); },
          [](const CreateSettings& s) { return ! s.sections[3]; } },
        { "fill 5", [this](CreatePanel& p) { click(p.fillPill(5)); },
          [](const CreateSettings& s) { return s.fills == 5; } },
        { "energy",
          [](CreatePanel& p) {
              corvel::test::clickAt(p.energyBars(), { 14.0f, 0.0f });
          },
          [](const CreateSettings& s) { return s.energies[1] == 5; } },
        { "switch 3", [this](CreatePanel& p) { click(p.switchPill(2)); },
          [](const CreateSettings& s) { return ! s.slots[2].on && s.slots[1].on; } },
        { "row 4 RND", [this](CreatePanel& p) { click(p.modePill(3, CreateMode::Rnd)); },
          [](const CreateSettings& s) { return s.slots[3].mode == CreateMode::Rnd; } },
        { "row 4 MIDI", [this](CreatePanel& p) { click(p.modePill(3, CreateMode::Midi)); },
          [](const CreateSettings& s) { return s.slots[3].mode == CreateMode::Midi; } },
        { "LOOP", [this](CreatePanel& p) { click(p.loopPill()); }, [](const CreateSettings& s) { return ! s.song; } },
        { "SONG", [this](CreatePanel& p) { click(p.songPill()); }, [](const CreateSettings& s) { return s.song; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (! settings.slots[0].on)
            click(panel->allOnPill()); // RENDER needs a player on
        renderFiles(3);
        ASSERT_TRUE(panel->grabButton().isVisible());
        changes = 0;
        c.press(*panel);
        EXPECT_TRUE(c.holds(settings));
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(panel->files().isEmpty());
        EXPECT_TRUE(panel->renderPill().isVisible());
        EXPECT_FALSE(panel->grabButton().isVisible());
    }

    // The output pills only choose what the next RENDER makes.
    renderFiles(3);
    changes = 0;
    const std::vector<std::pair<int, const char*>> outputs{ { RenderKind::Copies, "SAMPLES" },
                                                            { RenderKind::Midi, "MIDI" },
                                                            { RenderKind::Audio, "CORVEL" } };
    for (const auto& [kind, caption] : outputs)
    {
        SCOPED_TRACE(caption);
        EXPECT_EQ(panel->outputPill(kind).getText(), caption);
        click(panel->outputPill(kind));
        EXPECT_EQ(panel->renderKind, kind);
        EXPECT_TRUE(panel->outputPill(kind).isLit());
        EXPECT_EQ(panel->files().size(), 3);
        EXPECT_TRUE(panel->grabButton().isVisible());
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(CreatePanelTest, AllOffLeavesNothingToRenderAndSaysSo)
{
    click(panel->allOffPill());
    EXPECT_EQ(panel->summary(), "0 on");
    EXPECT_EQ(panel->renderPill().getText(), "RENDER");
    EXPECT_FALSE(panel->renderPill().enabled);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_TRUE(panel->switchPill(k).getText().endsWith("  OFF"));
        EXPECT_FALSE(panel->switchPill(k).isLit());
    }
    click(panel->renderPill()); // disabled: nothing
    EXPECT_TRUE(renders.empty());

    panel->startRender();
    EXPECT_TRUE(renders.empty());
    EXPECT_EQ(panel->status(), "switch a player on first");

    const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
    const auto& p = theme::colours();
    for (const auto& cell : panel->areas().cells)
        EXPECT_TRUE(colourNear(image.getPixelAt(cell.getX() + 85, cell.getY() + 2), p.field));
    bool amber = false;
    const auto status = panel->areas().status;
    for (int y = status.getY(); y < status.getBottom() && ! amber; ++y)
        for (int x = status.getX(); x < status.getRight() && ! amber; ++x)
            amber = colourNear(image.getPixelAt(x, y), p.amber, 16);
    EXPECT_TRUE(amber);
}

TEST_F(CreatePanelTest, SectionsAndFillsAnswerOnlyInASong)
{
    click(panel->sectionPill(0));
    panel->sectionPill(0).onClick(); // even reached directly, LOOP ignores them
    panel->fillPill(1).onClick();
    corvel::test::clickAt(panel->energyBars(), { 2.0f, 0.0f });
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(settings.sections[0]);
    EXPECT_EQ(settings.fills, 3);
    EXPECT_EQ(settings.energies[0], 0);

    click(panel->songPill());
    EXPECT_TRUE(settings.song);
    EXPECT_FALSE(panel->loopPill().isLit());
    const std::array<bool, 6> lit{ false, true, true, true, false, false };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(panel->sectionPill(i).isLit(), lit[(size_t) i]) << i;
        EXPECT_TRUE(panel->sectionPill(i).enabled);
        EXPECT_EQ(panel->fillPill(i + 1).isLit(), i + 1 == 3);
    }
    EXPECT_TRUE(panel->energyBars().enabled);
    EXPECT_EQ(panel->sectionPill(2).getText(), "BUILD-UP");
    EXPECT_EQ(panel->sectionPill(4).getText(), "POST");
}

TEST_F(CreatePanelTest, InstrumentButtonsFollowTheModeAndThePinnedChoice)
{
    const auto& p = theme::colours();
    auto& button = panel->instrumentButton(1);
    const auto pick = [&](int family, int instrument, const std::string& name) {
        click(button);
        ASSERT_TRUE(answer);
        answer(family, instrument, name);
    };
    struct Shown
    {
        juce::String caption;
        bool lit, outlined, enabled;
        juce::Colour colour;
    };
    const auto expectShown = [&](const Shown& s) {
        EXPECT_EQ(button.getText(), s.caption);
        EXPECT_EQ(button.isLit(), s.lit);
        EXPECT_EQ(button.outlined, s.outlined);
        EXPECT_EQ(button.enabled, s.enabled);
        EXPECT_EQ(button.colour, s.colour);
    };

    // AI: the menu offers AUTO; a family, then an own instrument, are pinned in amber.
    pick(4, -1, {});
    EXPECT_EQ(menus.back().top, MenuTop::autoPick);
    EXPECT_EQ(menus.back().strip, -1);
    expectShown({ "ALL BASS", true, false, true, p.amber });
    pick(4, 10, "Wobble");
    expectShown({ "WOBBLE", true, false, true, p.amber });
    EXPECT_EQ(settings.slots[1].userInstrument, "Wobble");
    EXPECT_EQ(menus.back().family, 4); // the current choice is ticked in the menu
    pick(-1, -1, {});
    expectShown({ "AUTO" + kDown, false, true, true, p.textDim });

    // MIDI: the strip's own instrument, and no menu.
    click(panel->modePill(1, CreateMode::Midi));
    expectShown({ "WOBBLE", false, true, false, p.textDim });
    const auto menusBefore = menus.size();
    click(button);
    panel->instrumentButton(1).onClick();
    EXPECT_EQ(menus.size(), menusBefore);

    // RND: nothing pinned shows the strip's instrument; RANDOM in amber; KEEP and RANDOM offered.
    click(panel->modePill(1, CreateMode::Rnd));
    expectShown({ "WOBBLE" + kDown, false, true, true, p.textDim });
    pick(-2, -2, {});
    EXPECT_EQ(menus.back().top, MenuTop::keepOrRandom);
    EXPECT_TRUE(settings.slots[1].anyInstrument);
    EXPECT_EQ(settings.slots[1].family, -1);
    EXPECT_EQ(settings.slots[1].instrument, -1);
    expectShown({ "RANDOM" + kDown, true, false, true, p.amber });
    click(button);
    EXPECT_EQ(menus.back().family, -2);
    EXPECT_EQ(menus.back().instrument, -2);

    // Back to AI: nothing is pinned any more.
    click(panel->modePill(1, CreateMode::Ai));
    expectShown({ "AUTO" + kDown, false, true, true, p.textDim });

    // Strips with only a family, or nothing, in RND and MIDI.
    click(panel->everyModePill(CreateMode::Rnd));
    EXPECT_EQ(panel->instrumentButton(0).getText(), "KICK" + kDown);
    EXPECT_EQ(panel->instrumentButton(2).getText(), "HARMONY" + kDown);
    EXPECT_EQ(panel->instrumentButton(3).getText(), "-" + kDown);
    click(panel->everyModePill(CreateMode::Midi));
    EXPECT_EQ(panel->instrumentButton(2).getText(), "HARMONY");
    EXPECT_EQ(panel->instrumentButton(3).getText(), "-");
}

TEST_F(CreatePanelTest, AMenuAnswerAfterThePanelIsGoneIsDropped)
{
    click(panel->instrumentButton(0));
    ASSERT_TRUE(answer);
    panel.reset();
    answer(4, 10, {});
    EXPECT_EQ(settings.slots[0].instrument, -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(CreatePanelTest, EnergyColumnsReadTheirLevelFromTheHeight)
{
    click(panel->songPill());
    auto& bars = panel->energyBars();
    const int h = bars.getHeight();
    ASSERT_EQ(h, 22);
    struct Case
    {
        int x, y, column, level;
    };
    // level = ((h - y) * 5 - 5) / h + 1 between the bottom 2 px (0) and the top (5)
    const std::vector<Case> cases{
        { 1, -8, 0, 5 }, { 1, 21, 0, 0 }, { 14, 11, 1, 3 },  { 30, 17, 2, 1 },
        { 40, 5, 3, 4 }, { 66, 0, 5, 5 }, { 200, 14, 5, 2 }, { 66, 20, 5, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        const juce::Point<float> at{ (float) c.x, (float) c.y };
        corvel::test::pressDragRelease(bars, { 5.0f, 100.0f }, at, at); // press off the bars, drag on
        EXPECT_EQ(settings.energies[(size_t) c.column], c.level);
        EXPECT_EQ(bars.values[(size_t) c.column], c.level);
    }
    changes = 0;
    corvel::test::clickAt(bars, { 66.0f, 20.0f }); // same level: no edit
    EXPECT_EQ(changes, 0);
}

TEST_F(CreatePanelTest, RenderHandsOverTheOnPlayersAndShowsWhatCameBack)
{
    click(panel->switchPill(1));
    click(panel->switchPill(6));
    const std::vector<std::pair<int, const char*>> kinds{ { RenderKind::Copies, "copying…" },
                                                          { RenderKind::Midi, "writing the parts…" },
                                                          { RenderKind::Audio, "rendering at the project tempo…" } };
    for (const auto& [kind, busyText] : kinds)
    {
        SCOPED_TRACE(busyText);
        click(panel->outputPill(kind));
        click(panel->renderPill());
        ASSERT_FALSE(renders.empty());
        EXPECT_EQ(renders.back().slots, (std::vector<int>{ 0, 2, 3, 4, 5, 7 }));
        EXPECT_EQ(renders.back().kind, kind);
        EXPECT_EQ(panel->status(), utf8(busyText));
        EXPECT_TRUE(panel->isRenderBusy());
        EXPECT_FALSE(panel->renderPill().enabled);
        const auto count = renders.size();
        panel->startRender(); // busy: nothing
        EXPECT_EQ(renders.size(), count);
        // A refusal brings RENDER back with its message.
        renders.back().done({}, "a render is already going");
        EXPECT_FALSE(panel->isRenderBusy());
        EXPECT_EQ(panel->status(), "a render is already going");
        EXPECT_TRUE(panel->renderPill().isVisible());
        EXPECT_TRUE(panel->renderPill().enabled);
    }

    // Files come back on the message thread: GRAB takes RENDER's place.
    click(panel->renderPill());
    juce::MessageManager::callAsync([done = renders.back().done] {
        done({ "/tmp/a.wav", "/tmp/b.wav", "/tmp/c.wav" }, "3 files in /tmp");
    });
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! panel->isRenderBusy(); }));
    EXPECT_TRUE(panel->grabButton().isVisible());
    EXPECT_FALSE(panel->renderPill().isVisible());
    EXPECT_EQ(panel->grabButton().files.size(), 3);
    EXPECT_EQ(panel->grabButton().caption(), utf8("GRAB 3 FILES  →  DAW"));
    EXPECT_EQ(panel->status(), "3 files in /tmp");
    panel->grabButton().files = { "/tmp/a.wav" };
    EXPECT_EQ(panel->grabButton().caption(), utf8("GRAB 1 FILE  →  DAW"));

    // A render whose panel went first finds nothing to update.
    panel->refresh();
    click(panel->keepBpmPill());
    click(panel->renderPill());
    auto done = renders.back().done;
    panel.reset();
    done({ "/tmp/a.wav" }, "done");
}

TEST_F(CreatePanelTest, GrabDragsTheFilesOutOncePerPressAfterSixPixels)
{
    corvel::test::RecordingSystem desktop;
    ScopedSystem installed(desktop);
    renderFiles(3);
    auto& grab = panel->grabButton();
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<float> from{ 40.0f, 10.0f };
    grab.mouseDown(corvel::test::mouseAt(grab, from, from, mods));
    grab.mouseDrag(corvel::test::mouseAt(grab, { 45.0f, 10.0f }, from, mods, 1, true)); // 5 px
    EXPECT_TRUE(desktop.dragged.empty());
    grab.mouseDrag(corvel::test::mouseAt(grab, { 44.0f, 15.0f }, from, mods, 1, true)); // 6.4 px
    grab.mouseDrag(corvel::test::mouseAt(grab, { 60.0f, 18.0f }, from, mods, 1, true));
    ASSERT_EQ(desktop.dragged.size(), 1u);
    EXPECT_EQ(desktop.dragged[0], panel->files());
    grab.mouseUp(corvel::test::mouseAt(grab, { 60.0f, 18.0f }, from, {}, 1, true));

    corvel::test::pressDragRelease(grab, from, { 40.0f, 30.0f });
    EXPECT_EQ(desktop.dragged.size(), 2u);

    // Outside a drag container nothing starts.
    CreatePanel::GrabButton alone;
    alone.setSize(170, 22);
    alone.files = { "/tmp/a.wav" };
    corvel::test::pressDragRelease(alone, from, { 40.0f, 30.0f });
    EXPECT_EQ(desktop.dragged.size(), 2u);
}

TEST_F(CreatePanelTest, EscClosesOnlyWithoutShiftCtrlOrAlt)
{
    const std::vector<std::pair<juce::ModifierKeys, bool>> cases{
        { {}, true },
        { juce::ModifierKeys::shiftModifier, false },
        { juce::ModifierKeys::ctrlModifier, false },
        { juce::ModifierKeys::altModifier, false },
    };
    for (const auto& [mods, closesPanel] : cases)
    {
        closes = 0;
        const bool used = panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, mods, 0));
        EXPECT_EQ(used, closesPanel);
        EXPECT_EQ(closes, closesPanel ? 1 : 0);
    }
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
    click(panel->renderPill()); // keep the loop busy with something else first
    corvel::test::clickAt(panel->closeButton(), { 5.0f, 5.0f });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(panel->closeButton().getTooltip(), "Close (Esc)");
}

TEST_F(CreatePanelTest, WithoutSettingsEveryControlIsInert)
{
    CreatePanel bare;
    bare.setSize(CreatePanel::kWidth, CreatePanel::kHeight);
    int calls = 0;
    bare.onChange = [&] { ++calls; };
    bare.onRender = [&](std::vector<int>, int, CreatePanel::RenderDone) { ++calls; };
    click(bare.allOffPill());
    click(bare.songPill());
    click(bare.renderPill());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(bare.summary().isEmpty());
    EXPECT_EQ(bare.switchPill(0).getText(), utf8("1  ·  ON "));
    EXPECT_TRUE(bare.keepBpmPill().isLit());
}

class CreatePanelLook : public CreatePanelTest, public ::testing::WithParamInterface<theme::Mode>
{
};

TEST_P(CreatePanelLook, RowsOffAnRndRowAndASongShowTheirSurfaces)
{
    corvel::test::ModeScope mode(GetParam());
    const auto& p = theme::colours();
    settings.song = true;
    settings.energies = { 0, 2, 4, 5, 0, 3 };
    settings.slots[3].on = false;
    settings.slots[6].on = false;
    settings.slots[2].mode = CreateMode::Rnd;
    settings.slots[2].family = 4;
    settings.slots[2].instrument = 10;
    settings.slots[5].mode = CreateMode::Midi;
    panel->refresh();
    panel->startRender();
    renders.back().done({}, "a render is already going");

    const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
    corvel::test::savePng(image, juce::String("create_panel_") + theme::modeWord(GetParam()));
    const auto& a = panel->areas();
    const auto at = [&](int x, int y) { return image.getPixelAt(x, y); };

    EXPECT_TRUE(colourNear(at(2, 2), p.panelHover));
    EXPECT_TRUE(colourNear(at(a.bottom.getX() + 2, a.bottom.getY() + 2), p.panelHover));
    for (const auto& h : a.headings)
        EXPECT_TRUE(colourNear(at(h.getRight() - 3, h.getY() + 2), p.window));
    for (const auto& r : a.controlRows)
        EXPECT_TRUE(colourNear(at(r.getX() + 300, r.getY() + 1), p.raised));
    for (int k = 0; k < 8; ++k)
    {
        const auto& cell = a.cells[(size_t) k];
        EXPECT_TRUE(
            colourNear(at(cell.getX() + 85, cell.getY() + 2), settings.slots[(size_t) k].on ? p.panel : p.field))
            << k;
    }
    // The 1-pixel gaps show the divider: under the header, between and under the cells.
    EXPECT_TRUE(colourNear(at(100, 34), p.divider));
    EXPECT_TRUE(colourNear(at(360, a.cells[0].getY() + 5), p.divider));
    EXPECT_TRUE(colourNear(at(200, a.cells[6].getBottom()), p.divider));
    // The RND row's pinned choice in amber and its lit RND pill, a song's energy in blue.
    const auto instrument = panel->instrumentButton(2).getBounds();
    EXPECT_TRUE(colourNear(at(instrument.getX() + 3, instrument.getY() + 3),
                           corvel::test::blend(p.panel, corvel::test::alpha(p.amber, 0x4C))));
    const auto bars = panel->energyBars().getBounds();
    EXPECT_TRUE(colourNear(at(bars.getX() + 65 + 5, bars.getBottom() - 2), p.blue));
    EXPECT_TRUE(colourNear(at(bars.getX() + 5, bars.getBottom() - 2), p.field));
}

INSTANTIATE_TEST_SUITE_P(BothModes, CreatePanelLook, ::testing::Values(theme::kDark, theme::kLight));
} // namespace
