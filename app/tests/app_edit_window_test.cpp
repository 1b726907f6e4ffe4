// The main window's edit window on a stand-in rig: binding it to a strip of the shown bank,
// opening and closing it, storing its edits and driving it from the window's tick.

#include "../../ui/tests/support/WidgetTesting.h"
#include "AudioTestEnv.h"
#include "StandInWindow.h"

#include "corvel/library/Families.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

namespace
{
using corvel::ui::EditWindow;
using Window = corvel::test::StandInWindow;

void drainParts(corvel::PlayerState& player)
{
    corvel::PatternPtr out;
    while (player.patternIn.pop(out))
        out = nullptr;
}

// The side panel's tempo is the strip's own from the first opening on: a one-shot follows the
// master, a loop plays at its sample's tempo, and a tempo changed while open comes through.
TEST_F(Window, TheEditWindowShowsTheStripsOwnTempoFromItsFirstOpening)
{
    rig.transport.setTempo(120.0);
    render(1);
    window.loadSample(0, wav("hit"));
    rig.engine.player(0).mode = corvel::kOneShot;
    rig.engine.player(0).bpmManual = false;
    window.loadSample(1, wav("loop"));
    rig.engine.player(1).mode = corvel::kLoop;
    rig.engine.player(1).sampleBpm.set(97.0f);
    window.players()[1].family = 4;
    window.players()[1].instrument = 11;

    auto& tempo = window.editor().playerControls().tempo;
    window.openEditWindow(0, EditWindow::sampleView);
    EXPECT_FLOAT_EQ(tempo.getValue(), 120.0f);
    window.openEditWindow(1, EditWindow::sampleView);
    EXPECT_FLOAT_EQ(tempo.getValue(), 97.0f);
    EXPECT_EQ(window.editor().playerControls().instrument(), 11); // the strip's instrument reaches them

    window.strip(1).controls.tempo.setValue(104.0f, true); // typed on the strip meanwhile
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_FLOAT_EQ(tempo.getValue(), 104.0f);
}

TEST_F(Window, OpeningAStripBindsItsPlayerAndOpeningItAgainCloses)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::DesktopHost host(window);
    window.switchBank(1);
    window.players()[11].notes = { { 0.0, 1.0, 3, 0.8f } };
    window.players()[11].fill = { { 1.0, 0.5, 5, 0.6f }, { 2.0, 0.5, 5, 0.6f } };
    window.loadSample(3, wav("chop"));
    rig.engine.player(11).mode = corvel::kSlice;
    window.players().rebuildSlices(11);

    window.openEditWindow(3, EditWindow::rollView);
    auto& editor = window.editor();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.boundPlayer(), &rig.engine.player(11));
    EXPECT_EQ(editor.boundStrip(), 3);
    EXPECT_EQ(window.selectedStrip(), 3);
    EXPECT_EQ(editor.stripColour(), theme::colours().players[3]);
    EXPECT_EQ(editor.stripName(), "12  chop");
    EXPECT_TRUE(corvel::notes::sameNotes(editor.editedNotes(), window.players()[11].notes));
    EXPECT_TRUE(corvel::notes::sameNotes(editor.stashedNotes(), window.players()[11].fill));
    EXPECT_TRUE(editor.playerControls().tempo.isVisible());
    EXPECT_TRUE(editor.sliceRowsOn());
    EXPECT_EQ(editor.sliceRowCount(), (int) window.players()[11].slicePoints.size());
    EXPECT_TRUE(editor.hasKeyboardFocus(true));

    window.openEditWindow(3, EditWindow::rollView);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.playerControls().tempo.isVisible());
    EXPECT_TRUE(window.hasKeyboardFocus(false));

    window.openEditWindow(3, EditWindow::sampleView); // another view opens
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.getView(), EditWindow::sampleView);
    editor.closePill.onClick();
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(Window, AnEditIsStoredAsThePartAndReachesTheStripsRoll)
{
    window.openEditWindow(0, EditWindow::rollView);
    auto& editor = window.editor();
    editor.writeNoteAt({ editor.xForBeat(1.0) + 1, editor.rowTop(8) + 2 });
    ASSERT_EQ(window.players()[0].notes.size(), 1u);
    EXPECT_DOUBLE_EQ(window.players()[0].notes[0].start, 1.0);
    EXPECT_TRUE(corvel::notes::sameNotes(window.strip(0).roll.notes(), window.players()[0].notes));

    editor.setMode(1);
    editor.writeNoteAt({ editor.xForBeat(2.0) + 1, editor.rowTop(8) + 2 });
    EXPECT_EQ(window.players()[0].fill.size(), 1u);
    EXPECT_EQ(window.players()[0].notes.size(), 1u);

    // A build's part for the shown player goes through the editor, once.
    drainParts(rig.engine.player(0));
    window.setPlayerNotes(0, { { 0.0, 0.5, 0, 1.0f }, { 0.5, 0.5, 0, 1.0f } });
    EXPECT_FALSE(editor.isEditingFill());
    EXPECT_EQ(editor.editedNotes().size(), 2u);
    EXPECT_EQ(window.players()[0].notes.size(), 2u);
    corvel::PatternPtr out;
    EXPECT_TRUE(rig.engine.player(0).patternIn.pop(out));
    EXPECT_FALSE(rig.engine.player(0).patternIn.pop(out)) << "published once";
}

TEST_F(Window, TheTickRefreshesTheOpenEditorAndOnlySettlesAClosedOne)
{
    auto& player = rig.engine.player(0);
    window.openEditWindow(0, EditWindow::rollView);
    auto& editor = window.editor();
    drainParts(player);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(player.patternIn.push(corvel::makePattern({}, 4.0)));
    editor.writeNoteAt({ editor.xForBeat(1.0) + 1, editor.rowTop(8) + 2 });
    ASSERT_TRUE(editor.hasPending(&player));

    player.rollPosition = 1.5;
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_DOUBLE_EQ(editor.partPlayPosition(), 1.5) << "refreshed while open";

    window.closeEditWindow();
    player.rollPosition = 2.5;
    drainParts(player); // the audio thread makes room
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_FALSE(editor.hasPending(&player)) << "settled while closed";
    EXPECT_DOUBLE_EQ(editor.partPlayPosition(), 1.5) << "no refresh while closed";
    corvel::PatternPtr out;
    ASSERT_TRUE(player.patternIn.pop(out));
    EXPECT_EQ(out->notes.size(), 1u);
}
TEST_F(Window, AFiredSceneReplacesAWaitingEditAndTheShownPart)
{
    const corvel::NoteList stored{ { 0.0, 0.5, 2, 0.8f } };
    window.loadSample(0, wav("loop"));
    window.setPlayerNotes(0, stored);
    rig.transport.setPlaying(true);
    auto& player = rig.engine.player(0);
    player.command.store(corvel::PlayerState::kCommandLaunch);
    for (int i = 0; i < 2000 && player.runState.load() != corvel::PlayerState::kRunning; ++i)
    {
        render(1);
        tick();
    }
    ASSERT_EQ(player.runState.load(), corvel::PlayerState::kRunning);
    window.storeCell(0, 0);

    window.openEditWindow(0, EditWindow::rollView);
    auto& editor = window.editor();
    for (int i = 0; i < 3; ++i)
        player.patternIn.push(corvel::makePattern({}, 4.0)); // a full ring: the next edit waits
    editor.writeNoteAt({ editor.xForBeat(3.0) + 1, editor.rowTop(8) + 2 });
    ASSERT_TRUE(editor.hasPending(&player));

    window.playCell(0, 0, 1, -1);
    EXPECT_FALSE(editor.hasPending(&player)) << "the cell's part wins over the waiting edit";
    EXPECT_TRUE(corvel::notes::sameNotes(editor.editedNotes(), stored));
}
} // namespace

namespace
{
TEST_F(Window, TheEditWindowsCrateButtonsStepTheCrateAsTheStripsDo)
{
    corvel::test::DesktopHost host(window);
    const auto first = taggedWav("bass one", 11, 0);
    const auto second = taggedWav("bass two", 11, 0);
    window.players()[2].instrument = 11;
    window.players()[2].family = corvel::library::familyOf(11);
    window.openEditWindow(2, EditWindow::sampleView);
    auto& editor = window.editor();
    ASSERT_TRUE(editor.isVisible());

    auto& crate = editor.playerControls().crate;
    const auto press = [](corvel::ui::Stepper::Cell& cell) {
        corvel::test::clickAt(cell, cell.getLocalBounds().getCentre().toFloat());
    };
    press(crate.nextCell());
    const auto stepped = window.players()[2].samplePath;
    EXPECT_TRUE(stepped == first || stepped == second) << stepped;
    EXPECT_TRUE(editor.stripName().contains("bass")) << "the edit window shows the sample it stepped to";
    press(crate.nextCell());
    EXPECT_NE(window.players()[2].samplePath, stepped);
    press(crate.previousCell());
    EXPECT_EQ(window.players()[2].samplePath, stepped);
    EXPECT_TRUE(window.players()[1].samplePath.isEmpty() && window.players()[3].samplePath.isEmpty())
        << "the bound strip's player steps, no other";
}
} // namespace
