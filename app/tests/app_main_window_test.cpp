// The main window on a stand-in rig: a real transport and engine rendered block by block on the
// test's thread, no device. Samples are generated WAV files.

#include "../../ui/tests/support/RecordingSystem.h"
#include "../../ui/tests/support/WidgetTesting.h"
#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "StandInWindow.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/PlayerVoices.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/library/Families.h"
#include "corvel/platform/Platform.h"
#include "corvel/project/ProjectFile.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/ui/settings/GeneralPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/strip/EqPopup.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/LengthLabels.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
using corvel::PlayerState;
using corvel::test::StandInRig;
using Window = corvel::test::StandInWindow;

TEST_F(Window, ASampleDroppedOnStripThreeOfBankTwoSoundsOnPlayerElevenOnItsBeat)
{
    window.switchBank(1);
    window.strip(2).filesDropped({ wav("tone").getFullPathName() }, 10, 10);
    EXPECT_TRUE(window.statusText().startsWith("load strip 11")) << window.statusText();
    EXPECT_EQ(window.strip(2).sampleName(), "tone");
    EXPECT_EQ(window.strip(2).playerIndex, 10);

    auto& player = rig.engine.player(10);
    player.engine.store(corvel::kPitch);
    rig.transport.setTempo(120.0);
    window.setPlayerNotes(10, { { 1.0, 0.5, 0, 1.0f } }, 1); // one beat in: 24000 frames at 120 BPM
    EXPECT_EQ(player.mode.load(), corvel::kOneShot);
    player.command.store(PlayerState::kCommandLaunch);
    rig.transport.setPlaying(true);
    render(24000 / StandInRig::kBlock + 40);

    size_t first = 0;
    while (first < left.size() && std::abs(left[first]) < 1.0e-3f)
        ++first;
    ASSERT_LT(first, left.size()) << "player 11 stayed silent";
    EXPECT_NEAR((double) first, 24000.0, 300.0);
    EXPECT_EQ(window.players()[10].samplePath, samples().getChildFile("tone.wav").getFullPathName());
    EXPECT_EQ(window.players()[2].sample, nullptr); // bank 1's strip 3 is another player
}

TEST_F(Window, ABadFileGivesAClearStatusAndKeepsWhatWasLoaded)
{
    window.loadSample(0, wav("kept"));
    const auto kept = window.players()[0].sample;
    ASSERT_NE(kept, nullptr);

    auto text = samples().getChildFile("notes.wav");
    text.replaceWithText("this is not audio");
    auto folder = samples().getChildFile("a folder");
    folder.createDirectory();
    auto letter = samples().getChildFile("letter.txt");
    letter.replaceWithText("dear musician");
    const std::pair<juce::File, juce::String> bad[] = {
        { samples().getChildFile("gone.wav"),
          "could not decode " + samples().getChildFile("gone.wav").getFullPathName()
              + juce::String::fromUTF8(": the file is gone — pick it again from its folder") },
        { folder, juce::String::fromUTF8("could not decode a folder: it is a folder — drop a sample file") },
        { text, juce::String::fromUTF8("could not open \"notes.wav\" as audio — try a WAV, AIFF, FLAC or Ogg file") },
        { letter,
          juce::String::fromUTF8("could not open \"letter.txt\" as audio — try a WAV, AIFF, FLAC or Ogg file") },
    };
    for (const auto& [file, says] : bad)
    {
        window.loadSample(0, file);
        EXPECT_EQ(window.statusText(), says);
        // The file is named once, so even the loader's hint at the end fits the status lines.
        const auto lines
            = corvel::ui::MasterBar::statusLines(window.statusText(), window.masterBar().statusArea().getWidth());
        EXPECT_EQ(lines.joinIntoString(" "), window.statusText());
        EXPECT_EQ(window.players()[0].sample, kept) << file.getFullPathName();
        EXPECT_EQ(window.strip(0).sampleName(), "kept");
    }

    // A drop loads its first audio file; with none the window still says why and keeps the sample.
    window.strip(0).filesDropped({ folder.getFullPathName(), text.getFullPathName() }, 10, 10);
    EXPECT_TRUE(window.statusText().startsWith("could not open \"notes.wav\"")) << window.statusText();
    EXPECT_EQ(window.players()[0].sample, kept);
    window.strip(0).filesDropped({ folder.getFullPathName(), samples().getChildFile("notes.txt").getFullPathName(),
                                   wav("picked").getFullPathName() },
                                 10, 10);
    EXPECT_EQ(window.strip(0).sampleName(), "picked");
    EXPECT_EQ(window.strip(0).nameLabel.getFullName(), "picked");
}

// A file the library has not indexed yet takes its kind, tempo and key from its name, and a
// short hit is a one-shot by its length, instead of looping at the master's tempo.
TEST_F(Window, AnUnindexedSampleTakesItsKindTempoAndKeyFromItsNameAndLength)
{
    struct Case
    {
        const char* name;
        int frames;
        int mode;
        float bpm;
        float pitch;
    };
    const Case cases[] = {
        { "Drum_Loop_Funky_120bpm", 96000, corvel::kLoop, 120.0f, 0.0f },
        { "Bass_Loop_Am_95bpm", 96000, corvel::kLoop, 95.0f, 3.0f }, // A folded to the song's C: +3
        { "Kick_Deep_Sub", 19200, corvel::kOneShot, 124.0f, 0.0f },  // 0.4 s
        { "Snare_Tight_Crack", 12000, corvel::kOneShot, 124.0f, 0.0f },
    };
    rig.transport.setTempo(124.0);
    for (int i = 0; i < (int) std::size(cases); ++i)
    {
        const auto& c = cases[i];
        window.loadSample(i, wav(c.name, c.frames));
        const auto& player = rig.engine.player(i);
        EXPECT_EQ(player.mode.load(), c.mode) << c.name;
        EXPECT_FLOAT_EQ(player.sampleBpm.target(), c.bpm) << c.name;
        EXPECT_FLOAT_EQ(player.pitchSemitones.target(), c.pitch) << c.name;
    }
    rig.transport.setTempo(100.0);
    EXPECT_DOUBLE_EQ(rig.engine.player(0).effectiveBpm(100.0), 120.0); // the loop keeps its own tempo

    // The loop and the kick as a musician sees them: mode and tempo fields, for a person to read.
    window.setBounds(0, 0, MainComponent::kWidth, MainComponent::kHeight);
    for (int i : { 0, 2 })
    {
        window.strip(i).setMasterBpm(100.0);
        window.strip(i).refresh();
        corvel::test::savePng(window.createComponentSnapshot(window.strip(i).getBoundsInParent()),
                              "strip-unindexed-" + juce::String(i));
    }
}

TEST_F(Window, AFullSampleRingSaysTryAgainAndChangesNothing)
{
    const auto file = wav("again", 4800);
    for (size_t i = 0; i < 4; ++i) // the ring holds four until the audio thread takes them
        window.loadSample(1, file);
    const auto before = window.players()[1].sample;
    window.loadSample(1, wav("fifth", 4800));
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("queue full — try again"));
    EXPECT_EQ(window.players()[1].sample, before);
    render(1);
    window.loadSample(1, wav("fifth", 4800));
    EXPECT_EQ(window.strip(1).sampleName(), "fifth");
}

TEST_F(Window, ARefusedPatternWaitsAndTheNewestReachesThePlayer)
{
    for (int i = 1; i <= 6; ++i)
        window.setPlayerNotes(4, { { 0.0, 0.25, i, 1.0f } });
    EXPECT_NE(window.players()[4].pendingPattern, nullptr);
    for (int round = 0; round < 4 && window.players()[4].pendingPattern != nullptr; ++round)
    {
        render(1);
        tick();
    }
    render(1);
    EXPECT_EQ(window.players()[4].pendingPattern, nullptr);
    const auto& playing = rig.engine.voicesOf(4).cursor.pattern;
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(playing->notes.size(), 1u);
    EXPECT_EQ(playing->notes[0].semi, 6);
}

TEST_F(Window, SlicesKeepTheirGapAndToggleOnAndOff)
{
    auto& player = rig.engine.player(0);
    player.mode.store(corvel::kSlice);
    player.sliceType.store(1); // a beat grid
    window.loadSample(0, wav("beat", 48000));
    render(1);
    const auto points = window.strip(0).slicePoints();
    ASSERT_GE(points.size(), 3u);

    const float gap = 32.0f / 48000.0f;
    window.moveSlice(0, 1, points[0]); // onto its neighbour: stopped 32 frames short
    EXPECT_NEAR(window.players()[0].manualSlices[1], points[0] + gap, 1.0e-6f);
    EXPECT_EQ(player.sliceType.load(), 0);

    const auto count = window.players()[0].manualSlices.size();
    window.toggleSlice(0, window.players()[0].manualSlices[1] + gap / 2.0f, -1); // too close: refused
    EXPECT_EQ(window.players()[0].manualSlices.size(), count);
    window.toggleSlice(0, 0.97f, -1);
    EXPECT_EQ(window.players()[0].manualSlices.size(), count + 1);
    window.toggleSlice(0, 0.0f, 1);
    EXPECT_EQ(window.players()[0].manualSlices.size(), count);
    EXPECT_EQ(window.strip(0).slicePoints(), window.players()[0].slicePoints);
    ASSERT_NE(window.strip(0).waveformView(), nullptr);
    EXPECT_TRUE(window.strip(0).waveformView()->isVisible());
    EXPECT_FALSE(window.strip(1).waveformView()->isVisible()); // nothing loaded: the place picks a file
}

TEST_F(Window, TheFilterKnobSweepsThePlayersFilter)
{
    auto& player = rig.engine.player(3);
    window.strip(3).filter.setValue(0.1f, true);
    EXPECT_LT(player.eqLpFreq.target(), 20000.0f);
    EXPECT_FLOAT_EQ(player.eqHpFreq.target(), 20.0f);
    window.strip(3).filter.setValue(0.9f, true);
    EXPECT_GT(player.eqHpFreq.target(), 20.0f);
    window.strip(3).filter.setValue(0.5f, true);
    EXPECT_FLOAT_EQ(player.eqLpFreq.target(), 20000.0f);
    EXPECT_FLOAT_EQ(player.eqHpFreq.target(), 20.0f);
}

TEST_F(Window, TheRailGainsAndTheGearMenuWriteThePlayersEq)
{
    CORVEL_NEEDS_DISPLAY();
    auto& strip = window.strip(3);
    auto& player = rig.engine.player(3);
    const struct
    {
        corvel::ui::Knob& knob;
        PlayerState::FloatParam& gain;
    } rail[] = { { strip.eqLow, player.eqLowGainDb },
                 { strip.eqMid, player.eqMidGainDb },
                 { strip.eqHigh, player.eqHighGainDb } };
    for (const auto& row : rail)
    {
        row.knob.setValue(1.0f, true);
        EXPECT_FLOAT_EQ(row.gain.target(), 6.0f);
        row.knob.setValue(0.0f, true);
        EXPECT_FLOAT_EQ(row.gain.target(), -40.0f);
        row.gain.set(-12.0f); // a project or the producer set it: the knob follows on refresh
        strip.refresh();
        EXPECT_NEAR(row.knob.getValue(), corvel::ui::eqGainPosition(-12.0f), 1.0e-4f);
    }
    EXPECT_FLOAT_EQ(player.eqMidFreq.target(), 1000.0f); // the gains leave the EQ's shape alone

    const auto menu = strip.gearMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, juce::String::fromUTF8("EQ shape…"));
    EXPECT_TRUE(items.getItem().isEnabled);
    EXPECT_EQ(items.getItem().itemID, corvel::ui::StripComponent::kEqShapeItem);

    strip.gearMenuPicked(corvel::ui::StripComponent::kEqShapeItem);
    auto findBox = []() -> juce::CallOutBox* {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                return box;
        return nullptr;
    };
    auto* box = findBox();
    ASSERT_NE(box, nullptr);
    auto* popup = dynamic_cast<corvel::ui::EqPopup*>(box->getChildComponent(0));
    ASSERT_NE(popup, nullptr);
    popup->knobs()[1]->setValue(1.0f, true); // MID fully up: the player's mid moves to 8 kHz
    EXPECT_FLOAT_EQ(player.eqMidFreq.target(), 8000.0f);
    box->dismiss();
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return findBox() == nullptr; }));
}

// Types a tempo into a strip's field as the musician does.
void typeTempo(corvel::ui::StripComponent& strip, const juce::String& text)
{
    strip.controls.tempo.beginTyping();
    strip.controls.tempo.textEditor().setText(text, juce::dontSendNotification);
    strip.controls.tempo.commitTyping(true);
}

TEST_F(Window, ATypedTempoIsSavedToTheLibraryAndTheNameFlashesTheOutcome)
{
    window.loadSample(5, wav("groove"));
    auto& strip = window.strip(5);
    EXPECT_EQ(strip.nameLabel.getFullName(), "groove");
    typeTempo(strip, "128"); // not in the library: nothing to save, no flash
    EXPECT_TRUE(strip.nameLabel.flashText().isEmpty());
    EXPECT_EQ(window.saveSampleBpm(5, 128), false);

    corvel::library::SampleTags row;
    row.path = corvel::library::pathKey(window.players()[5].samplePath);
    row.bpm.value = 128; // the same value still becomes the musician's
    window.tagLibrary().upsert({ row });
    ASSERT_NE(window.libraryRowOf(5), nullptr);
    EXPECT_EQ(window.libraryRowOf(6), nullptr);
    // The gear menu offers the metadata editor once there is a row (the window opens it).
    auto editItemEnabled = [&strip] {
        const auto menu = strip.gearMenu(); // the iterator reads the menu it is given: keep it alive
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == corvel::ui::StripComponent::kEditMetaItem)
                return it.getItem().isEnabled;
        return false;
    };
    EXPECT_TRUE(editItemEnabled());
    int opened = -1;
    strip.onEditSampleMeta = [&opened](int index) { opened = index; };
    EXPECT_TRUE(editItemEnabled());
    strip.gearMenuPicked(corvel::ui::StripComponent::kEditMetaItem);
    EXPECT_EQ(opened, 5);
    EXPECT_FALSE(window.saveSampleBpm(5, 39));
    EXPECT_FALSE(window.saveSampleBpm(5, 301));

    // A drag moves the player's tempo but writes nothing.
    corvel::test::pressDragRelease(strip.controls.tempo, { 10, 5 }, { 40, 5 });
    EXPECT_FALSE(window.tagLibrary().tagsFile().exists());
    EXPECT_TRUE(rig.engine.player(5).bpmManual.load());

    typeTempo(strip, "128");
    EXPECT_EQ(strip.nameLabel.flashText(), "saved 128 BPM");
    EXPECT_EQ(window.statusText(), "saved 128 BPM for groove.wav");
    const auto* saved = window.libraryRowOf(5);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->bpm.value, 128);
    EXPECT_TRUE(saved->bpm.isUserSet());
    EXPECT_TRUE(window.tagLibrary().tagsFile().loadFileAsString().contains("groove.wav"));

    // A double-click brings the field back to the saved tempo.
    strip.controls.tempo.setValue(90.0f, true);
    strip.controls.tempo.mouseDoubleClick(corvel::test::mouseAt(strip.controls.tempo, { 5, 5 }, { 5, 5 }, {}, 2));
    EXPECT_FLOAT_EQ(strip.controls.tempo.getValue(), 128.0f);
    EXPECT_FLOAT_EQ(rig.engine.player(5).sampleBpm.target(), 128.0f);

    // A table that cannot be written: the row in memory is updated, the musician is told.
    window.tagLibrary().tagsFile().deleteFile();
    ASSERT_TRUE(window.tagLibrary().tagsFile().createDirectory());
    typeTempo(strip, "131");
    EXPECT_EQ(strip.nameLabel.flashText(), "could not write tags.csv");
    EXPECT_EQ(window.statusText(), "could not write tags.csv");
    EXPECT_EQ(window.libraryRowOf(5)->bpm.value, 131);
    EXPECT_FLOAT_EQ(*strip.controls.tempo.doubleClickValue, 128.0f); // only a save moves it

    typeTempo(strip, "fast"); // no number: the field keeps its value and nothing is saved
    EXPECT_FLOAT_EQ(strip.controls.tempo.getValue(), 131.0f);
    EXPECT_EQ(window.libraryRowOf(5)->bpm.value, 131);
    window.loadSample(5, wav("next"));
    EXPECT_TRUE(strip.nameLabel.flashText().isEmpty()); // a new name ends the flash
}

// A loop whose row and name give no tempo keeps the bar: its length tells the tempo, shown on the
// strip as the sample's and never written to the library. It is never the previous sample's.
TEST_F(Window, ALoopOfUnknownTempoTakesItsTempoFromItsLength)
{
    rig.transport.setTempo(124.0);
    window.loadSample(0, wav("Drum_Loop_90bpm", 96000));
    ASSERT_FLOAT_EQ(rig.engine.player(0).sampleBpm.target(), 90.0f);
    render(1);
    tick();

    // By its name a loop; 1.72 s is one bar at 139.5.
    window.loadSample(0, wav("Break_Loop", 82560));
    auto& player = rig.engine.player(0);
    EXPECT_EQ(player.mode.load(), corvel::kLoop);
    EXPECT_NEAR(player.sampleBpm.target(), 139.5f, 0.05f);
    window.strip(0).refresh();
    EXPECT_EQ(window.strip(0).controls.tempo.shownText(), "139.5 BPM");
    EXPECT_EQ(window.libraryRowOf(0), nullptr) << "nothing is written to the library";

    // A library row without a tempo: a loop by its kind, or by the musician's mode when the row
    // says no kind. The row keeps no tempo.
    const auto row = [this](const char* name, int frames, std::optional<int> kind) {
        const auto file = wav(name, frames);
        corvel::library::SampleTags tags;
        tags.path = file.getFullPathName().toStdString();
        tags.kind.value = kind;
        window.tagLibrary().upsert({ tags });
        return file;
    };
    window.loadSample(1, row("chords", 144000, 0)); // 3 s: 80 or 160, 160 nearer 124
    EXPECT_NEAR(rig.engine.player(1).sampleBpm.target(), 160.0f, 0.05f);
    EXPECT_FALSE(window.libraryRowOf(1)->bpm.value.has_value());
    rig.engine.player(2).mode.store(corvel::kLoop);
    window.loadSample(2, row("pad", 384000, std::nullopt)); // 8 s: four bars at 120
    EXPECT_EQ(rig.engine.player(2).mode.load(), corvel::kLoop);
    EXPECT_NEAR(rig.engine.player(2).sampleBpm.target(), 120.0f, 0.05f);

    // No count fits: the master tempo, not the 90 of the loop before.
    window.loadSample(3, wav("Drum_Loop_90bpm", 96000));
    render(1);
    tick();
    window.loadSample(3, row("blip", 9600, 0)); // 0.2 s
    EXPECT_FLOAT_EQ(rig.engine.player(3).sampleBpm.target(), 124.0f);

    // The musician types another; a one-shot is left as it was.
    typeTempo(window.strip(0), "141");
    EXPECT_FLOAT_EQ(player.sampleBpm.target(), 141.0f);
    player.mode.store(corvel::kSlice);
    window.loadSample(0, row("slices", 144000, 0));
    EXPECT_FLOAT_EQ(player.sampleBpm.target(), 141.0f) << "a slice player is no loop";
}

// LEN shows its short labels, and "Free" keeps the loop sounding where it was: the end marker
// moves to where the fixed length ended instead of the whole sample playing.
TEST_F(Window, TheLoopLengthShowsShortLabelsAndFreeKeepsThePlayRange)
{
    window.loadSample(2, wav("groove", 192000)); // 4 s: two bars at 120
    auto& strip = window.strip(2);
    auto& player = rig.engine.player(2);
    player.mode.store(corvel::kLoop);
    player.sampleBpm.set(120.0f);
    player.markerL.set(0.25f);
    player.markerS.set(0.25f);
    player.markerE.set(1.0f);
    auto& len = strip.controls.length;
    const auto pick = [&len](int barsX100) { len.onChange(corvel::ui::lengthValues().indexOf(barsX100)); };

    pick(100); // one bar from a quarter in: the loop ends at three quarters of the sample
    EXPECT_EQ(len.shownText(), "1");
    EXPECT_EQ(len.getItems(), corvel::ui::lengthChoices()); // the menu keeps the long labels
    pick(0);
    EXPECT_EQ(player.loopLengthBarsX100.load(), 0);
    EXPECT_NEAR(player.markerE.target(), 0.75f, 1e-3f);
    EXPECT_NEAR(player.markerL.target(), 0.25f, 1e-6f);
    EXPECT_EQ(len.shownText(), "FREE");
    pick(-1);
    EXPECT_EQ(len.shownText(), "ALL");
    pick(25);
    EXPECT_EQ(len.shownText(), "1/4");
    player.loopLengthBarsX100.store(300); // a build's three bars, which the menu does not offer
    strip.refresh();
    EXPECT_EQ(len.shownText(), "3");
}

TEST_F(Window, TheViewChipsZoomAndSetTheWaveformsGrid)
{
    window.loadSample(1, wav("beat", 96000));
    auto& strip = window.strip(1);
    auto* view = strip.waveformView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(strip.gridField.isVisible());
    EXPECT_EQ(strip.gridField.getItems(), corvel::ui::gridChoices());
    EXPECT_TRUE(strip.gridField.chipStyle);

    const float bars[] = { 0.25f, 0.125f, 0.0625f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
    {
        strip.gridField.onChange(i);
        EXPECT_FLOAT_EQ(view->getGridStepBars(), bars[i]) << i;
    }
    strip.snapChip.onClick();
    EXPECT_FALSE(view->getSnap());
    EXPECT_FALSE(strip.snapChip.on);
    strip.setSnap(true, 2);
    EXPECT_TRUE(view->getSnap());
    EXPECT_FLOAT_EQ(view->getGridStepBars(), 0.0625f);
    EXPECT_EQ(strip.gridField.getSelected(), 2);

    // A slice player snaps to its slice step.
    auto& player = rig.engine.player(1);
    player.sliceGridDiv32.store(16);
    strip.mode.onChange(corvel::kSlice);
    EXPECT_FLOAT_EQ(view->getGridStepBars(), 0.5f);

    player.markerS.set(0.5f);
    strip.zoomInChip.onClick();
    EXPECT_FLOAT_EQ(view->getZoom(), 1.6f);
    EXPECT_NEAR(view->getViewStart(), 0.5f - 0.5f / 1.6f, 1e-5f); // the start marker in the middle
    strip.zoomOutChip.onClick();
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
    EXPECT_FLOAT_EQ(view->getViewStart(), 0.0f);
}

TEST_F(Window, TranspositionFoldsTheRootChangeForMelodicPlayersOnly)
{
    struct Case
    {
        int from, to;
        float shift;
    };
    const Case cases[] = { { 0, 7, -5.0f }, { 0, 5, 5.0f }, { 11, 0, 1.0f }, { 0, 6, -6.0f }, { 3, 3, 0.0f } };
    window.players()[8].family = 5;
    window.players()[9].family = 2; // drums keep their pitch
    for (const auto& c : cases)
    {
        rig.engine.player(8).pitchSemitones.set(0.0f);
        rig.engine.player(9).pitchSemitones.set(0.0f);
        window.transposeStrips(c.from, c.to);
        EXPECT_EQ(rig.engine.player(8).pitchSemitones.target(), c.shift) << c.from << "->" << c.to;
        EXPECT_EQ(rig.engine.player(9).pitchSemitones.target(), 0.0f);
    }
}

TEST_F(Window, TheSnapshotCarriesWhatOnlyTheWindowKnows)
{
    window.loadSample(2, wav("snap"));
    window.setPlayerNotes(2, { { 0.5, 0.25, 3, 0.7f } });
    window.setPlayerFill(2, { { 0.0, 0.5, 1, 1.0f } });
    window.players()[2].family = 6;
    window.players()[2].instrument = 12;
    window.keyRoot = 9;
    window.keyScale = 0;
    window.currentRoot = 4;

    corvel::SessionData read;
    juce::String error;
    ASSERT_TRUE(
        corvel::project::fromJson(corvel::project::toJson(window.snapshotSession(), nullptr), read, error, nullptr))
        << error;
    EXPECT_EQ(read.root, 9);
    EXPECT_TRUE(read.minor);
    EXPECT_EQ(read.writtenRoot, 4);
    const auto& p = read.players[2];
    EXPECT_EQ(juce::String(p.samplePath), samples().getChildFile("snap.wav").getFullPathName());
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].semi, 3);
    ASSERT_EQ(p.fill.size(), 1u);
    EXPECT_EQ(p.family, 6);
    EXPECT_EQ(p.instrument, 12);
    EXPECT_TRUE(read.players[3].samplePath.empty());
}

TEST_F(Window, ANoteTakeOnAOneShotPlayerBecomesItsPart)
{
    auto& player = rig.engine.player(5);
    player.mode.store(corvel::kOneShot);
    player.loopLengthBarsX100.store(100); // a one-bar take ends by itself
    rig.transport.setTempo(120.0);
    window.selectStrip(5);
    window.recordArm(5);
    EXPECT_EQ(rig.inputRecorder.armedPlayer(), 5);
    rig.transport.setPlaying(true);
    render(4);
    tick();
    window.keyPressed(juce::KeyPress('a')); // the computer keyboard plays the selected strip
    render(20);
    rig.midiRouter.keyboardNoteOff(0);
    for (int i = 0; i < 400 && window.players()[5].notes.empty(); ++i)
    {
        render(1);
        tick();
    }
    ASSERT_EQ(window.players()[5].notes.size(), 1u);
    EXPECT_EQ(window.players()[5].notes[0].semi, 0);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 100);
    EXPECT_LT(window.players()[5].notes[0].start, 4.0);
}

TEST_F(Window, ALoopPlayerRecordsAnAudioTakeThatBecomesTheSampleTake)
{
    auto& player = rig.engine.player(6);
    player.mode.store(corvel::kLoop);
    player.loopLengthBarsX100.store(100);
    rig.inputMatrix.setChannelCount(1);
    rig.inputMatrix.setLink(6, { 0, false });
    window.recordArm(6);
    EXPECT_EQ(player.command.load(), PlayerState::kCommandStop);
    corvel::PlayerEvent event;
    ASSERT_TRUE(player.events.pop(event));
    EXPECT_EQ(event.type, corvel::PlayerEvent::kCut);

    rig.transport.setTempo(120.0);
    rig.transport.setPlaying(true);
    const std::vector<float> input(StandInRig::kBlock, 0.25f);
    for (int i = 0; i < 1000 && window.players()[6].sample == nullptr; ++i)
    {
        render(1, input.data());
        tick();
    }
    ASSERT_NE(window.players()[6].sample, nullptr);
    EXPECT_EQ(window.players()[6].sample->name, "take");
    EXPECT_NEAR(window.players()[6].sample->numFrames, 96000, 256);
    EXPECT_EQ(window.strip(6).sampleName(), "take");
}

TEST_F(Window, APickedSampleGoesToThePlayerAskedForAndACancelChangesNothing)
{
    juce::File answer = wav("picked");
    juce::String title;
    corvel::ui::dialogs::setOpenHandler(
        [&](const juce::String& t, const juce::File&, const juce::String&, corvel::ui::dialogs::FileCallback done) {
            title = t;
            done(answer);
        });
    window.switchBank(2);
    window.strip(4).onPickSample(4);
    EXPECT_EQ(title, "Load a sample into strip 21");
    EXPECT_EQ(window.players()[20].samplePath, answer.getFullPathName());

    answer = juce::File(); // cancelled
    window.strip(5).onPickSample(5);
    EXPECT_EQ(window.players()[21].sample, nullptr);
    corvel::ui::dialogs::setOpenHandler({});
}

// The sample chooser opens where the samples are: the folder of the last sample picked in this
// run, else the library folder added last (one that is on this computer), else the music folder.
TEST_F(Window, TheSamplePickerOpensWhereTheSamplesAre)
{
    juce::File start, answer;
    corvel::ui::dialogs::setOpenHandler(
        [&](const juce::String&, const juce::File& from, const juce::String&, corvel::ui::dialogs::FileCallback done) {
            start = from;
            done(answer);
        });
    const auto pick = [&] {
        window.strip(0).onPickSample(0);
        return start;
    };
    EXPECT_EQ(pick(), corvel::platform::musicFolder());
    const auto first = appData.home().getChildFile("packs/first"), second = appData.home().getChildFile("packs/second");
    ASSERT_TRUE(first.createDirectory() && second.createDirectory());
    window.tagLibrary().addFolder(first);
    window.tagLibrary().addFolder(second);
    window.tagLibrary().addFolder(appData.home().getChildFile("packs/away")); // not here
    EXPECT_EQ(pick(), second);

    answer = wav("picked");
    EXPECT_EQ(pick(), second);
    EXPECT_EQ(pick(), samples()) << "the folder of the sample picked last";
    answer = juce::File(); // a cancel moves nothing
    EXPECT_EQ(pick(), samples());
    corvel::ui::dialogs::setOpenHandler({});
}

TEST_F(Window, StripsShowTheirInputAndMidiRoutes)
{
    rig.inputMatrix.setChannelCount(4);
    rig.inputMatrix.setLink(1, { 2, true });
    rig.inputMatrix.setHear(1, true);
    rig.midiMatrix.setLink(2, {}, corvel::ui::MidiMatrix::kOmni);
    rig.midiMatrix.setLink(3, {}, 5);
    EXPECT_EQ(window.strip(1).inputBadge(), "IN 3-4");
    EXPECT_EQ(window.strip(2).midiBadge(), "MIDI ALL");
    EXPECT_EQ(window.strip(3).midiBadge(), "MIDI 5");
    window.switchBank(1); // player 10 has no MIDI link
    EXPECT_EQ(window.strip(3).midiBadge(), "");
}

TEST_F(Window, EveryStripRegistersTheSameMapTargets)
{
    std::vector<std::set<std::string>> suffixes(MainComponent::kStrips);
    for (const auto& target : window.mapRegistry().targets())
        for (int i = 0; i < MainComponent::kStrips; ++i)
        {
            const auto prefix = "s" + std::to_string(i) + ".";
            if (target.id.rfind(prefix, 0) == 0)
            {
                suffixes[(size_t) i].insert(target.id.substr(prefix.size()));
                EXPECT_EQ(target.group, "SCREEN POSITION " + std::to_string(i + 1));
            }
        }
    EXPECT_TRUE(suffixes[0].count("filter"));
    EXPECT_TRUE(suffixes[0].count("vol"));
    for (const auto& set : suffixes)
        EXPECT_EQ(set, suffixes[0]);

    window.switchBank(1);
    window.mapRegistry().set("s3.vol", 0.25f); // the strip on screen, so bank 2's player 12
    EXPECT_FLOAT_EQ(rig.engine.player(11).volume.target(), 0.25f);
}

TEST_F(Window, KeysSwitchBanksAndMoveTheOctaveWithinItsRange)
{
    window.keyPressed(juce::KeyPress('2', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(window.currentBank(), 1);
    EXPECT_EQ(window.strip(0).playerIndex, 8);
    EXPECT_EQ(rig.midiRouter.keyboardTarget(), 8 + window.selectedStrip());
    for (int i = 0; i < 5; ++i)
        window.keyPressed(juce::KeyPress('z'));
    EXPECT_EQ(window.keyboardOctave(), -3);
    for (int i = 0; i < 6; ++i)
        window.keyPressed(juce::KeyPress('x'));
    EXPECT_EQ(window.keyboardOctave(), 1);
    window.keyPressed(juce::KeyPress('3', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(window.strip(7).playerIndex, 23);
}
} // namespace

namespace
{
TEST_F(Window, ThreeLoadedStripsShowInBothThemes)
{
    struct Strip
    {
        const char* name;
        corvel::PlayMode mode;
        corvel::NoteList notes;
    };
    const Strip loaded[] = {
        { "loop", corvel::kLoop, { { 0.0, 4.0, 0, 1.0f }, { 4.0, 4.0, 0, 0.8f } } },
        { "one-shot", corvel::kOneShot, { { 0.0, 0.5, 0, 1.0f }, { 1.5, 0.5, 3, 0.7f }, { 2.0, 0.5, 7, 0.9f } } },
        { "slice", corvel::kSlice, { { 0.0, 0.25, 0, 1.0f }, { 0.5, 0.25, 1, 1.0f }, { 1.0, 0.5, 2, 0.6f } } },
    };
    for (int i = 0; i < 3; ++i)
    {
        rig.engine.player(i).mode.store(loaded[i].mode);
        rig.engine.player(i).sliceType.store(1);
        window.loadSample(i, wav(loaded[i].name, 96000));
        window.setPlayerNotes(i, loaded[i].notes);
        render(1);
    }
    window.selectStrip(1);
    EXPECT_FALSE(window.strip(2).slicePoints().empty());

    juce::Colour backgrounds[2];
    for (const theme::Mode mode : { theme::kDark, theme::kLight })
    {
        theme::setMode(mode);
        const auto image = window.createComponentSnapshot(window.getLocalBounds());
        EXPECT_EQ(image.getWidth(), MainComponent::kWidth);
        EXPECT_EQ(image.getHeight(), MainComponent::kHeight);
        corvel::test::savePng(image, juce::String("main-window-") + theme::modeWord(mode));
        backgrounds[mode] = image.getPixelAt(2, MainComponent::kHeight - 2);
    }
    theme::setMode(theme::kDark);
    EXPECT_NE(backgrounds[0], backgrounds[1]);
    EXPECT_EQ(window.strip(0).sampleName(), "loop");
}
} // namespace

TEST_F(Window, AnInstrumentNameTheButtonShortensStaysWholeInItsTip)
{
    auto& strip = window.strip(4);
    auto& button = strip.instrumentButton;
    const juce::String after = juce::String::fromUTF8(" — what this strip plays: the producer picks samples of it");
    const std::pair<int, juce::String> instruments[]
        = { { 12, "Keys/piano - mono" }, { 9, "Drum-loops" }, { 7, "Cymbals" } };
    for (const auto& [instrument, label] : instruments)
    {
        strip.setInstrument(corvel::library::familyOf(instrument), instrument, {});
        EXPECT_EQ(button.name, label);
        EXPECT_EQ(button.getTooltip(), label + after);
        EXPECT_TRUE(label.startsWith(button.shownText())) << button.shownText(); // whole words, from the start
    }
    strip.setInstrument(0, -1, {});
    EXPECT_EQ(button.getTooltip(), "What this strip plays: the producer picks samples of it");
}

TEST_F(Window, ApplyingTheGeneralPageGivesEveryStripItsSnapGrid)
{
    CORVEL_NEEDS_DISPLAY();
    window.ensureSettings();
    auto& page = window.settingsWindow()->generalPage();
    page.gridChoice.onChange(4); // saved in general.json, as the page does
    page.applyButton.onClick();
    for (int i = 0; i < MainComponent::kStrips; ++i)
    {
        EXPECT_TRUE(window.strip(i).snapOn());
        EXPECT_EQ(window.strip(i).gridIndex(), 4);
    }
    // A stand-in rig has no device manager, so the device pages stay off their tabs.
    EXPECT_EQ(window.settingsWindow()->ioPage(), nullptr);
    EXPECT_EQ(window.settingsWindow()->mappingPage(), nullptr);
    // The AI pages need only the library, so they are there on every rig.
    EXPECT_NE(window.settingsWindow()->aiPanel(), nullptr);
}

TEST(WindowOnADevice, TheSettingsWindowCarriesTheDevicePages)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::TempAppData appData;
    struct DeviceRig : public StandInRig
    {
        juce::AudioDeviceManager devices;
        juce::AudioDeviceManager* deviceManager() override { return &devices; }
    } rig;
    MainComponent window{ rig };
    {
        // The I/O page's device list scans the audio systems, and JUCE opens and closes a JACK
        // client to do it: in turn with other test processes.
        const corvel::test::JackClientTurn turn;
        window.ensureSettings();
    }
    EXPECT_NE(window.settingsWindow()->ioPage(), nullptr);
    EXPECT_NE(window.settingsWindow()->audioPage(), nullptr);
    EXPECT_NE(window.settingsWindow()->midiPage(), nullptr);

    // The MAPPING page enters map mode with the settings window out of the way, and its pad
    // size reaches the scenes panel's outline.
    auto* mapping = window.settingsWindow()->mappingPage();
    ASSERT_NE(mapping, nullptr);
    window.settingsWindow()->setVisible(true);
    mapping->mapButton.onClick();
    EXPECT_FALSE(window.settingsWindow()->isVisible());
    EXPECT_TRUE(window.mapOverlay()->isActive());
    window.setMapMode(false);
    corvel::ui::MidiMap::Binding pad;
    pad.type = corvel::ui::MidiMapType::Note;
    rig.midiMap.assign(pad, "g.pad.0.0");
    mapping->rowsField.menuResultHandler()(2);
    EXPECT_EQ(window.scenesPanel()->padWindow(), juce::Rectangle<int>(0, 0, 4, 2));
}

namespace
{
TEST_F(Window, TheCreatePanelHangsUnderTheBarAtTheRightAndTakesTheFocusWhileShown)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::DesktopHost host(window);
    auto& panel = window.createPanel();
    auto& button = window.masterBar().createButton();
    EXPECT_FALSE(panel.isVisible());

    button.onSettings();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(button.isSettingsOpen());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(MainComponent::kWidth - 721, 53, 721, 359));
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return panel.hasKeyboardFocus(true); }));

    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(button.isSettingsOpen());
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return window.hasKeyboardFocus(false); }));

    // Esc reaching the window (the focus lost to a pop-up) closes the panel too, not with Shift.
    window.toggleCreatePanel();
    EXPECT_FALSE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel.isVisible());

    // A small window keeps the panel inside it.
    host.component().setSize(600, 300);
    window.setSize(600, 300);
    window.toggleCreatePanel();
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 53, 600, 247));
    window.toggleCreatePanel();
    EXPECT_FALSE(button.isSettingsOpen());
}

TEST_F(Window, CreateSettingsEditsLightTheDotAndRenderTakesThePlayersOfTheShownBank)
{
    window.players()[9].instrument = 10;
    window.players()[9].family = 4;
    window.switchBank(1);
    window.toggleCreatePanel();
    auto& panel = window.createPanel();
    auto& button = window.masterBar().createButton();
    EXPECT_FALSE(button.isSettingsChanged());

    panel.modePill(1, corvel::ui::CreateMode::Midi).onClick();
    EXPECT_EQ(panel.instrumentButton(1).getText(), "808");
    EXPECT_TRUE(button.isSettingsChanged());
    panel.modePill(1, corvel::ui::CreateMode::Ai).onClick();
    EXPECT_FALSE(button.isSettingsChanged());

    for (const int slot : { 0, 2, 4, 5, 7 })
        panel.switchPill(slot).onClick();
    EXPECT_TRUE(button.isSettingsChanged());

    std::vector<int> asked;
    int kind = -1;
    window.renderPlayers = [&](std::vector<int> players, int k, corvel::ui::CreatePanel::RenderDone done) {
        asked = std::move(players);
        kind = k;
        done({ "/tmp/a.wav", "/tmp/b.wav", "/tmp/c.wav" }, "3 files");
    };
    panel.outputPill(corvel::ui::RenderKind::Copies).onClick();
    panel.renderPill().onClick();
    EXPECT_EQ(asked, (std::vector<int>{ 9, 11, 14 }));
    EXPECT_EQ(kind, corvel::ui::RenderKind::Copies);
    EXPECT_EQ(panel.files().size(), 3);
    EXPECT_TRUE(corvel::diagnostics::logFile().loadFileAsString().contains("create panel: render 3 players (copy)"));
}

TEST(WindowHooks, TheCreateHooksSetTheSlotsOpenThePanelAndRenderThroughIt)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::TempAppData appData;
    ::setenv("CORVEL_CREATE_PANEL", "1", 1);
    ::setenv("CORVEL_CREATE_RENDER", " MIDI ", 1);
    ::setenv("CORVEL_CREATE_SET", "off,rnd", 1);
    StandInRig rig;
    MainComponent window{ rig };
    ::unsetenv("CORVEL_CREATE_PANEL");
    ::unsetenv("CORVEL_CREATE_RENDER");
    ::unsetenv("CORVEL_CREATE_SET");
    EXPECT_EQ(window.createPanel().modePill(1, corvel::ui::CreateMode::Rnd).isLit(), true);
    EXPECT_TRUE(window.masterBar().createButton().isSettingsChanged());
    EXPECT_TRUE(window.createPanel().isVisible());
    EXPECT_TRUE(window.masterBar().createButton().isSettingsOpen());
    EXPECT_EQ(window.createPanel().renderKind, corvel::ui::RenderKind::Midi);
    EXPECT_EQ(window.createPanel().status(), "no parts written on those players");
    EXPECT_FALSE(window.createPanel().isRenderBusy());
    EXPECT_TRUE(corvel::diagnostics::logFile().loadFileAsString().contains("create panel: render 7 players (midi)"));
}
} // namespace

namespace
{
/** The window with a small library of generated WAVs and the builds' stand-ins. */
struct Builds : public Window
{
    juce::String addRow(const juce::String& name, int instrument, int kind = 1, const char* root = "D")
    {
        return taggedWav(name, instrument, kind, root);
    }

    void slots(int mode, int count = 8)
    {
        for (int k = 0; k < 8; ++k)
        {
            window.createSettings().slots[(size_t) k].on = k < count;
            window.createSettings().slots[(size_t) k].mode = mode;
        }
    }

    juce::String log() const { return corvel::diagnostics::logFile().loadFileAsString(); }
    float pitch(int player) { return rig.engine.player(player).pitchSemitones.value.load(); }
};

TEST_F(Builds, RefusalsComeInOrderAndCloseThePanelFirst)
{
    slots(corvel::ui::CreateMode::Ai, 0);
    window.toggleCreatePanel();
    window.buildTrack("dark disco");
    EXPECT_FALSE(window.createPanel().isVisible());
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("no samples indexed — analyse a folder in ⚙"));
    EXPECT_EQ(window.masterBar().statusTone(), theme::colours().green);

    addRow("bass", 11);
    window.buildTrack("dark disco");
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("every player is kept — switch one on under CREATE ▾"));
}

TEST_F(Builds, RndStripsAreFilledAtOnceAndReportWhatHadNothingIndexed)
{
    for (int i = 0; i < 12; ++i)
        addRow("bass" + juce::String(i), 11);
    addRow("lead", 14);
    addRow("pad", 12);
    for (int k = 0; k < 8; ++k)
        window.players()[k].instrument = k < 3 ? std::vector<int>{ 11, 14, 12 }[(size_t) k] : 16;
    for (int k = 0; k < 8; ++k)
        window.players()[k].family = corvel::library::familyOf(window.players()[k].instrument);
    slots(corvel::ui::CreateMode::Rnd);
    window.masterBar().setKey(7, "minor"); // 7 above the strips' root: the fold is -5
    window.buildTrack("anything");
    EXPECT_EQ(window.statusText(), "3 strips randomized, 5 with nothing indexed");
    EXPECT_EQ(window.masterBar().statusTone(), theme::colours().green);
    EXPECT_TRUE(
        log().contains(juce::String::fromUTF8("build: RND only — 3 strips randomized, 5 with nothing indexed")));
    EXPECT_TRUE(log().contains("rnd strip 1: bass"));
    EXPECT_TRUE(rig.transport.isPlaying());
    // What RND put on the strips counts as heard, as a build's picks do.
    const auto& served = window.tagLibrary().served;
    ASSERT_EQ(served.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(juce::String(served[(size_t) k]), window.players()[k].samplePath) << k;
    EXPECT_TRUE(window.tagLibrary().servedFile().existsAsFile());

    const auto& crate = window.crateOf(0);
    ASSERT_EQ(crate.size(), 10u);
    EXPECT_EQ(crate[0].path, window.players()[0].samplePath);
    EXPECT_EQ(crate[0].semitones, -2);
    EXPECT_FLOAT_EQ(pitch(0), -2.0f - 5.0f);

    // The key fold, from the bar's root against the strips'.
    struct Fold
    {
        int bar, strips, fold;
    };
    for (const Fold& f : { Fold{ 7, 0, -5 }, Fold{ 11, 0, -1 }, Fold{ 0, 7, 5 }, Fold{ 6, 0, 6 }, Fold{ 0, 6, -6 } })
    {
        window.masterBar().setKey(f.bar, "minor");
        window.currentRoot = f.strips;
        EXPECT_EQ(window.keyFold(), f.fold) << f.bar << " over " << f.strips;
    }
    window.masterBar().setKey(0, "minor");
    window.currentRoot = 0;

    // Two candidates: never the one the strip holds; a sole one reloads.
    slots(corvel::ui::CreateMode::Rnd, 3);
    window.createSettings().slots[1].on = false;
    window.createSettings().slots[2].on = false;
    window.createSettings().slots[0].instrument = 12;
    window.createSettings().slots[0].family = 5;
    addRow("keys", 12);
    for (int run = 0; run < 20; ++run)
    {
        render(1); // the engine takes the handed-over sample
        tick();
        const auto before = window.players()[0].samplePath;
        ASSERT_TRUE(window.randomizeStrip(0));
        EXPECT_NE(window.players()[0].samplePath, before) << run;
    }
    window.createSettings().slots[0].instrument = 14;
    window.createSettings().slots[0].family = 6;
    for (int run = 0; run < 2; ++run)
    {
        render(1);
        tick();
        EXPECT_TRUE(window.randomizeStrip(0));
    }
    EXPECT_TRUE(window.players()[0].samplePath.endsWith("lead.wav"));

    // A loop player with only one-shot rows still gets one; nothing indexed gives nothing.
    rig.engine.player(0).mode.store(corvel::kLoop);
    render(1);
    tick();
    EXPECT_TRUE(window.randomizeStrip(0));
    window.createSettings().slots[0].instrument = 17;
    window.createSettings().slots[0].family = 7;
    EXPECT_FALSE(window.randomizeStrip(0));
}

TEST_F(Builds, NothingToRandomizeLeavesTheTransportAlone)
{
    addRow("bass", 11);
    for (int k = 0; k < 8; ++k)
        window.players()[k].instrument = 16;
    slots(corvel::ui::CreateMode::Rnd, 2);
    window.buildTrack("");
    EXPECT_TRUE(window.statusText().startsWith(juce::String::fromUTF8("nothing to randomize — ")));
    EXPECT_FALSE(rig.transport.isPlaying());

    window.players()[0].instrument = 11;
    window.buildTrack("");
    EXPECT_EQ(window.statusText(), "1 strip randomized, 1 with nothing indexed");
}

TEST_F(Builds, WithoutAKeyTheDialogLeadsToABuildByName)
{
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam(desktop);
    ::setenv("CORVEL_NO_KEYCHAIN", "1", 1);
    const auto bass = addRow("bass", 11, 1, "A");
    slots(corvel::ui::CreateMode::Ai);
    window.createSettings().slots[2].mode = corvel::ui::CreateMode::Midi;
    window.buildTrack("deep 128 bpm in A minor");
    ::unsetenv("CORVEL_NO_KEYCHAIN");
    EXPECT_TRUE(
        log().contains(juce::String::fromUTF8("build: \"deep 128 bpm in A minor\" — no API key, name parser only")));
    EXPECT_TRUE(log().contains(juce::String::fromUTF8("build: settings — 1:ai 2:ai 3:midi 4:ai")));
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].title, "The producer needs an AI key");
    EXPECT_TRUE(desktop.boxes[0].message.startsWith("CREATE picks samples by name on its own")); // the button's name
    EXPECT_TRUE(desktop.boxes[0].message.endsWith("This build will pick samples by name and write no patterns."));
    EXPECT_EQ(desktop.boxes[0].buttons, juce::StringArray({ "Open AI settings", "Build by name" }));

    // Both buttons build; Escape answers neither and builds nothing.
    EXPECT_EQ(desktop.boxes[0].escape, corvel::ui::SystemSeam::BoxEscape::answersNothing);
    desktop.answer(-1);
    EXPECT_TRUE(window.players()[4].samplePath.isEmpty());
    EXPECT_FALSE(rig.transport.isPlaying());
    EXPECT_FALSE(log().contains(juce::String::fromUTF8("build: done — ")));
    EXPECT_TRUE(log().contains("build: the key box was closed; nothing built"));

    desktop.answer(1);
    ASSERT_TRUE(settleLoads());
    render(1); // the transport takes the new tempo at the next block
    // Pick 5 is the Bass family's: strip 5 gets the bass, unfolded, at the brief's tempo and key.
    EXPECT_EQ(window.players()[4].samplePath, bass);
    EXPECT_FLOAT_EQ(pitch(4), 3.0f); // A to C
    EXPECT_DOUBLE_EQ(rig.transport.tempo(), 128.0);
    EXPECT_EQ(window.masterBar().keyRoot(), 9);
    EXPECT_EQ(window.currentRoot, 9);
    const auto report
        = juce::String::fromUTF8("1 of 8 at 128 — no model, name parser only, 1 MIDI-only strips need a key");
    EXPECT_EQ(window.statusText(), report);
    EXPECT_TRUE(log().contains(juce::String::fromUTF8("build: done — ") + report));
    EXPECT_EQ(window.tagLibrary().served.back(), bass.toStdString()); // recorded though repeats are allowed
    EXPECT_TRUE(window.tagLibrary().servedFile().existsAsFile());
    EXPECT_TRUE(rig.transport.isPlaying());
}

TEST_F(Builds, StepCrateWalksTheCrateSkippingVanishedFilesThenTheRankedFamily)
{
    for (int i = 0; i < 3; ++i)
        addRow("bass" + juce::String(i), 11);
    window.players()[0].instrument = 11;
    window.players()[0].family = 4;
    slots(corvel::ui::CreateMode::Rnd, 1);
    ASSERT_TRUE(window.randomizeStrip(0));
    render(1);
    tick();
    window.stepCrate(0, -1);
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("3 of 3 in the crate · ranked"));
    EXPECT_EQ(window.players()[0].samplePath, window.crateOf(0)[2].path);

    juce::File(window.crateOf(0)[0].path).deleteFile();
    render(1);
    tick();
    window.stepCrate(0, 1); // 3 -> 1 is gone -> 2
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("2 of 3 in the crate · ranked"));

    // Strip 2 has no crate: it walks its family, ranked against the key the window holds.
    window.players()[1].instrument = 11;
    window.players()[1].family = 4;
    render(1);
    tick();
    window.stepCrate(1, 1);
    // Equal scores rank by path: position 2 of the three is bass1, unless that one was deleted.
    if (juce::File(samples().getChildFile("bass1.wav")).existsAsFile())
    {
        EXPECT_EQ(window.statusText(), "2 of 3");
        EXPECT_TRUE(window.players()[1].samplePath.endsWith("bass1.wav"));
    }
    else
        EXPECT_EQ(window.statusText(), "missing: bass1.wav");
    window.players()[2].instrument = 17;
    window.stepCrate(2, 1);
    EXPECT_EQ(window.statusText(), "nothing indexed for fx");
}

// A step through the family changes the sample: the one already on the strip, which a build by
// name may have put at the step's next position, is passed over while the family has another.
TEST_F(Builds, AFamilyStepNeverReloadsTheSampleOnTheStrip)
{
    std::vector<juce::String> bass;
    for (int i = 0; i < 3; ++i)
        bass.push_back(addRow("bass" + juce::String(i), 11)); // equal scores: ranked by path
    window.players()[0].instrument = 11;
    window.players()[0].family = 4;
    window.loadSample(0, juce::File(bass[1])); // the second of the ranked family
    render(1);
    tick();
    window.stepCrate(0, 1); // position 1 is the strip's own sample: on to 2
    EXPECT_EQ(window.players()[0].samplePath, bass[2]);
    EXPECT_EQ(window.statusText(), "3 of 3");
    window.loadSample(0, juce::File(bass[1])); // by hand: the position stays at 2
    render(1);
    tick();
    window.stepCrate(0, -1); // back to 1, its own again: on to 0
    EXPECT_EQ(window.players()[0].samplePath, bass[0]);
    EXPECT_EQ(window.statusText(), "1 of 3");

    // After a build by name the first step brings another sample, whichever the build picked.
    slots(corvel::ui::CreateMode::Ai);
    for (int run = 0; run < 4; ++run)
    {
        corvel::library::SheetHead plan;
        window.buildByName(plan, {});
        ASSERT_TRUE(settleLoads()) << "the picks decode in the background";
        render(1);
        tick();
        const auto built = window.players()[4].samplePath; // the Bass family's strip
        ASSERT_TRUE(built.isNotEmpty());
        window.stepCrate(4, run % 2 == 0 ? 1 : -1);
        EXPECT_NE(window.players()[4].samplePath, built) << run;
    }

    // One candidate: the step reloads it, as there is nothing else.
    window.players()[1].instrument = 14;
    window.players()[1].family = 6;
    const auto lead = addRow("lead", 14);
    window.loadSample(1, juce::File(lead));
    render(1);
    tick();
    window.stepCrate(1, 1);
    EXPECT_EQ(window.players()[1].samplePath, lead);
    EXPECT_EQ(window.statusText(), "1 of 1");
}

TEST_F(Builds, WithAKeyTheProducerStartsAndABusyBuildRefusesAnother)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::ui::AiSettings keys;
    ASSERT_TRUE(keys.setKey(corvel::ui::AiProvider::openAI, "sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"));
    addRow("bass", 11);
    std::atomic<bool> release{ false };
    std::atomic<int> calls{ 0 };
    window.aiProducer().retryWait = [](int) { return false; };
    window.aiProducer().fakeModel
        = [&](const juce::String&, const juce::String&, const juce::String& user, juce::String&, juce::String& error) {
              ++calls;
              while (! release.load())
                  juce::Thread::sleep(1);
              error = "no answer in this test";
              juce::ignoreUnused(user);
              return false;
          };
    rig.transport.setTempo(123.5);
    window.buildTrack("warm");
    EXPECT_TRUE(window.masterBar().createButton().isBusy());
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("the producer is thinking…"));
    EXPECT_TRUE(log().contains(juce::String::fromUTF8("build: \"warm\" — asking OpenAI ")));
    EXPECT_TRUE(log().contains(" against 1 rows"));
    EXPECT_FALSE(log().contains(juce::String::fromUTF8("build: settings —"))); // default settings
    EXPECT_EQ(window.keyContext().bpm, 124);

    window.buildTrack("again");
    EXPECT_EQ(window.statusText(), "still thinking about the last one");

    // A new project while the call is blocked: the build ends and CREATE works again.
    window.masterBar().setPromptText("warm");
    window.cancelBuild();
    EXPECT_TRUE(window.masterBar().promptBar().editor.getText().isEmpty());
    release = true;
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! window.masterBar().createButton().isBusy(); }, 10000));
    release = false;
    window.buildTrack("warm again");
    EXPECT_TRUE(window.masterBar().createButton().isBusy());
    release = true;
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! window.masterBar().createButton().isBusy(); }, 10000));
    EXPECT_GE(calls.load(), 2);
}
} // namespace

namespace
{
TEST_F(Window, TheSelectedStripsKeyLaunchesOnTheNextBarAndItsBadgeStopsAtOnce)
{
    window.loadSample(0, wav("loop", 48000));
    auto& player = rig.engine.player(0);
    ASSERT_EQ(player.mode.load(), corvel::kLoop);
    player.engine.store(corvel::kPitch); // no stretcher latency: the start is the bar line itself
    rig.transport.setTempo(120.0);       // a bar is 96000 frames
    rig.transport.setPlaying(true);
    render(40); // 10240 frames into the first bar
    window.selectStrip(0);
    EXPECT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    render(1);
    tick();
    EXPECT_EQ(player.runState.load(), PlayerState::kArmed);
    EXPECT_EQ(window.strip(0).shownPlayState(), PlayerState::kArmed);

    int64_t startedIn = -1; // the first frame of the block in which it ran
    for (int b = 41; b < 400 && startedIn < 0; ++b)
    {
        render(1);
        if (player.runState.load() == PlayerState::kRunning)
            startedIn = (int64_t) b * StandInRig::kBlock;
    }
    ASSERT_GE(startedIn, 0);
    EXPECT_LE(startedIn, 96000);
    EXPECT_GT(startedIn + StandInRig::kBlock, 96000);
    EXPECT_DOUBLE_EQ(player.anchorBeat.load(), 4.0);
    tick();
    EXPECT_EQ(window.strip(0).shownPlayState(), PlayerState::kRunning);

    // The badge stops it in the next block.
    auto& strip = window.strip(0);
    corvel::test::clickAt(strip, { 14.0f, 14.0f });
    render(1);
    EXPECT_EQ(player.runState.load(), PlayerState::kStopped);
    render(32); // the voice's short release
    const size_t from = left.size();
    render(8);
    float after = 0.0f;
    for (size_t i = from; i < left.size(); ++i)
        after = std::max(after, std::abs(left[i]));
    EXPECT_LT(after, 1.0e-3f);
}

TEST_F(Window, ATypedMasterTempoHandsTheKeysBackToTheWindowNotToThePrompt)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::DesktopHost host(window);
    auto& bar = window.masterBar();
    auto& tempo = bar.tempoField();
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        window.grabKeyboardFocus();
        tempo.beginTyping();
        ASSERT_TRUE(tempo.textEditor().hasKeyboardFocus(false));
        tempo.textEditor().setText("100", false);
        tempo.textEditor().keyPressed(juce::KeyPress(key));
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! tempo.isTyping(); }));
        EXPECT_FALSE(bar.promptHasFocus()) << "the next Return would start a build";
        EXPECT_TRUE(window.hasKeyboardFocus(false));
    }
    EXPECT_FLOAT_EQ(tempo.getValue(), 100.0f);
}

TEST_F(Window, ANewProjectWhilePlayingStopsTheTransport)
{
    rig.transport.setPlaying(true);
    render(4);
    window.newProject();
    EXPECT_FALSE(rig.transport.isPlaying());
    EXPECT_EQ(rig.transport.position.load(), 0);
    EXPECT_EQ(window.statusText(), "new project");
}

// After New nothing waits for the transport or a bar (stopping the transport left every running
// player armed), and every strip shows the new players' defaults, the FILTER knob included.
TEST_F(Window, AfterANewProjectNoStripIsArmedAndEveryStripShowsItsDefaults)
{
    window.loadSample(0, wav("loop", 96000));
    window.launchOrStop(0);
    window.loadSample(1, wav("hit"));
    auto& strip = window.strip(1);
    strip.mode.onChange(corvel::kOneShot);
    rig.transport.setPlaying(true);
    render(400); // past the first bar: player 1 runs
    ASSERT_EQ(rig.engine.player(0).runState.load(), PlayerState::kRunning);
    window.recordArm(1);
    ASSERT_TRUE(window.players().recordView(1).armed);
    strip.filter.setValue(0.1f, true);
    strip.editRow.pitch.setValue(5.0f, true);
    strip.volume.setValue(0.3f, true);

    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam(desktop);
    window.newProject();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    desktop.answer(1); // Don't Save
    render(2);
    tick();
    for (int p = 0; p < corvel::kPlayerCount; ++p)
        EXPECT_EQ(rig.engine.player(p).runState.load(), PlayerState::kStopped) << p;
    EXPECT_FALSE(window.players().recordView(1).armed);
    for (int i = 0; i < MainComponent::kStrips; ++i)
        EXPECT_EQ(window.strip(i).shownPlayState(), PlayerState::kStopped) << i;
    EXPECT_FLOAT_EQ(strip.filter.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(strip.editRow.pitch.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(strip.volume.getValue(), rig.engine.player(1).volume.target());
    EXPECT_EQ(strip.mode.getSelected(), corvel::kLoop);
    EXPECT_FALSE(strip.rollShown());
    EXPECT_TRUE(strip.sampleName().isEmpty());
}

TEST_F(Window, EverySoundSettingHasAControlThatWritesItAndComesBackWithTheProject)
{
    window.loadSample(0, wav("tone", 48000));
    auto& strip = window.strip(0);
    auto& row = strip.editRow;
    auto& player = rig.engine.player(0);
    using Settings = corvel::PlayerSettings;
    struct Case
    {
        const char* name;
        std::function<void()> set; // through the widget
        float expected;
        std::function<float()> live;                 // the player's field
        std::function<float(const Settings&)> saved; // the snapshot's field
        std::function<float()> shown;                // what the control shows
    };
    auto lit = [](corvel::ui::Pill& pill) { return [&pill] { return pill.isLit() ? 1.0f : 0.0f; }; };
    const Case cases[] = {
        { "mode", [&] { strip.mode.onChange(1); }, 1.0f, [&] { return (float) player.mode.load(); },
          [](const Settings& s) { return (float) s.mode; }, [&] { return (float) strip.mode.getSelected(); } },
        { "volume", [&] { strip.volume.setValue(0.5f, true); }, 0.5f, [&] { return player.volume.target(); },
          [](const Settings& s) { return s.volume; }, [&] { return strip.volume.getValue(); } },
        { "delay", [&] { row.delay.setValue(0.4f, true); }, 0.4f, [&] { return player.delaySend.target(); },
          [](const Settings& s) { return s.delaySend; }, [&] { return row.delay.getValue(); } },
        { "reverb", [&] { row.reverb.setValue(0.3f, true); }, 0.3f, [&] { return player.reverbSend.target(); },
          [](const Settings& s) { return s.reverbSend; }, [&] { return row.reverb.getValue(); } },
        { "drive", [&] { row.drive.setValue(0.25f, true); }, 0.25f, [&] { return player.drive.target(); },
          [](const Settings& s) { return s.drive; }, [&] { return row.drive.getValue(); } },
        { "duck", [&] { row.duck.setValue(0.6f, true); }, 0.6f, [&] { return player.sidechainAmount.target(); },
          [](const Settings& s) { return s.sidechainAmount; }, [&] { return row.duck.getValue(); } },
        { "sidechain source", [&] { row.sidechainSource.onClick(); }, 1.0f,
          [&] { return player.isSidechainSource.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.isSidechainSource ? 1.0f : 0.0f; }, lit(row.sidechainSource) },
        { "eq high", [&] { strip.eqHigh.setValue(corvel::ui::eqGainPosition(-6.0f), true); }, -6.0f,
          [&] { return player.eqHighGainDb.target(); }, [](const Settings& s) { return s.eqHighGainDb; },
          [&] { return corvel::ui::eqGainDb(strip.eqHigh.getValue()); } },
        { "pitch", [&] { row.pitch.setValue(5.0f, true); }, 5.0f, [&] { return player.pitchSemitones.target(); },
          [](const Settings& s) { return s.pitchSemitones; }, [&] { return row.pitch.getValue(); } },
        { "detune", [&] { row.fine.setValue(-20.0f, true); }, -20.0f, [&] { return player.detuneCents.target(); },
          [](const Settings& s) { return s.detuneCents; }, [&] { return row.fine.getValue(); } },
        { "fade in", [&] { row.fadeIn.setValue(30.0f, true); }, 30.0f, [&] { return player.fadeInMs.target(); },
          [](const Settings& s) { return s.fadeInMs; }, [&] { return row.fadeIn.getValue(); } },
        { "fade out", [&] { row.fadeOut.setValue(120.0f, true); }, 120.0f, [&] { return player.fadeOutMs.target(); },
          [](const Settings& s) { return s.fadeOutMs; }, [&] { return row.fadeOut.getValue(); } },
        { "gate", [&] { row.gate.onClick(); }, 1.0f, [&] { return player.gateOn.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.gateOn ? 1.0f : 0.0f; }, lit(row.gate) },
        { "gate release", [&] { row.release.setValue(200.0f, true); }, 200.0f,
          [&] { return player.gateReleaseMs.target(); }, [](const Settings& s) { return s.gateReleaseMs; },
          [&] { return row.release.getValue(); } },
        { "poly", [&] { row.poly.onClick(); }, 1.0f, [&] { return player.poly.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.poly ? 1.0f : 0.0f; }, lit(row.poly) },
        { "pitched", [&] { row.pitched.onClick(); }, 1.0f, [&] { return player.pitchMode.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.pitchMode ? 1.0f : 0.0f; }, lit(row.pitched) },
        { "loop follows roll", [&] { row.follow.onClick(); }, 1.0f,
          [&] { return player.loopFollowsRoll.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.loopFollowsRoll ? 1.0f : 0.0f; }, lit(row.follow) },
        { "sample tempo", [&] { strip.controls.tempo.setValue(100.0f, true); }, 100.0f,
          [&] { return player.sampleBpm.target(); }, [](const Settings& s) { return s.sampleBpm; }, nullptr },
        { "fixed tempo", [&] {}, 1.0f, [&] { return player.bpmManual.load() ? 1.0f : 0.0f; },
          [](const Settings& s) { return s.bpmManual ? 1.0f : 0.0f; }, lit(row.fixedTempo) },
        { "loop length", [&] { strip.controls.length.onChange(3); }, 200.0f,
          [&] { return (float) player.loopLengthBarsX100.load(); },
          [](const Settings& s) { return (float) s.loopLengthBarsX100; },
          [&] { return (float) corvel::ui::lengthValues()[strip.controls.length.getSelected()]; } },
        { "roll length", [&] { row.rollLength.onChange(4); }, 400.0f,
          [&] { return (float) player.seqLengthBarsX100.load(); },
          [](const Settings& s) { return (float) s.seqLengthBarsX100; },
          [&] { return (float) corvel::ui::StripEditRow::rollLengths()[(size_t) row.rollLength.getSelected()]; } },
    };
    // pitched playback starts on in a fresh player record but off in a live one: start from off.
    player.pitchMode.store(false);
    for (const auto& c : cases)
    {
        c.set();
        EXPECT_FLOAT_EQ(c.live(), c.expected) << c.name;
    }
    EXPECT_FLOAT_EQ(strip.roll.loopBeats(), 16.0); // the roll shows its new four-bar loop
    const auto snapshot = window.snapshotSession();
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.saved(snapshot.players[0]), c.expected) << c.name;

    const auto file = samples().getChildFile("settings.corvel");
    bool saved = false;
    window.saveProject(file, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);
    corvel::PlayerSettings::applyTo(corvel::PlayerSettings{}, player, true, true); // everything back to the defaults
    player.pitchMode.store(false);
    window.strip(0).refresh();
    EXPECT_FLOAT_EQ(row.delay.getValue(), 0.0f);
    window.openProject(file, false);
    for (const auto& c : cases)
        if (c.shown)
        {
            EXPECT_FLOAT_EQ(c.shown(), c.expected) << c.name;
        }
    // A pitched one-shot plays at the master's tempo and its field says so; unpitched, its own.
    EXPECT_FLOAT_EQ(strip.controls.tempo.getValue(), 124.0f);
    row.pitched.onClick();
    row.poly.onClick();
    strip.refresh();
    EXPECT_FLOAT_EQ(strip.controls.tempo.getValue(), 100.0f);

    // A double-click gives each knob and field its default back; a toggle flips with one click.
    const std::pair<juce::Component*, std::function<float()>> resets[] = {
        { &row.delay, [&] { return player.delaySend.target(); } },
        { &row.pitch, [&] { return player.pitchSemitones.target(); } },
        { &row.release, [&] { return player.gateReleaseMs.target() - 60.0f; } },
    };
    for (const auto& [control, value] : resets)
    {
        control->mouseDoubleClick(corvel::test::mouseAt(*control, { 4, 4 }, { 4, 4 }, {}, 2));
        EXPECT_FLOAT_EQ(value(), 0.0f);
    }
    row.fixedTempo.onClick();
    EXPECT_FALSE(player.bpmManual.load());
    EXPECT_FALSE(row.fixedTempo.isLit());

    // The open row with its values, at the window's size, for a person to read.
    window.setBounds(0, 0, MainComponent::kWidth, MainComponent::kHeight);
    strip.setEditRowOpen(true);
    row.pitch.setValue(7.0f, true);
    row.fine.setValue(-12.0f, true);
    const auto image = window.createComponentSnapshot(strip.getBoundsInParent());
    corvel::test::savePng(image, "strip-edit-row");
    EXPECT_EQ(row.pitch.shownText(), "PITCH +7");
    EXPECT_EQ(row.fine.shownText(), "FINE -12 ct");
    EXPECT_EQ(row.release.shownText(), "REL 60 ms");

    // Both clicks of a double-click reach a toggle: the first flips it, the second lands on the
    // default, so it ends there from either start.
    const std::pair<corvel::ui::Pill*, std::atomic<bool> corvel::PlayerState::*> toggles[] = {
        { &row.gate, &corvel::PlayerState::gateOn },
        { &row.poly, &corvel::PlayerState::poly },
        { &row.pitched, &corvel::PlayerState::pitchMode },
        { &row.sidechainSource, &corvel::PlayerState::isSidechainSource },
        { &row.follow, &corvel::PlayerState::loopFollowsRoll },
        { &row.fixedTempo, &corvel::PlayerState::bpmManual },
    };
    const auto leftButton = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    for (const auto& [pill, field] : toggles)
        for (const bool start : { false, true })
        {
            (player.*field).store(start);
            row.refresh();
            for (const int clicks : { 1, 2 })
            {
                pill->mouseDown(corvel::test::mouseAt(*pill, { 4, 4 }, { 4, 4 }, leftButton, clicks));
                if (clicks == 2)
                    pill->mouseDoubleClick(corvel::test::mouseAt(*pill, { 4, 4 }, { 4, 4 }, leftButton, clicks));
                pill->mouseUp(corvel::test::mouseAt(*pill, { 4, 4 }, { 4, 4 }, {}, clicks));
            }
            EXPECT_FALSE((player.*field).load()) << pill->getText() << " from " << start;
            EXPECT_FALSE(pill->isLit()) << pill->getText() << " from " << start;
        }
}

// One view on the strip shows the waveform or the roll; the wave/roll switch beside EDIT
// chooses, and the play mode chooses again when it changes.
TEST_F(Window, TheWaveRollSwitchShowsOneViewAndFollowsThePlayMode)
{
    window.loadSample(0, wav("groove", 96000));
    auto& strip = window.strip(0);
    auto& sw = strip.viewSwitch;
    const auto shows = [&strip](bool roll) {
        return strip.rollShown() == roll && strip.roll.isVisible() == roll
               && strip.waveformView()->isVisible() == ! roll && strip.gridField.isVisible() == ! roll;
    };
    EXPECT_TRUE(sw.isVisible());
    EXPECT_EQ(sw.getY(), strip.editToggle.getY());
    EXPECT_LT(sw.getRight(), strip.editToggle.getX());
    EXPECT_EQ(strip.roll.getBounds(), strip.waveformView()->getBounds()); // one place for both
    EXPECT_EQ(strip.roll.getBounds(), strip.viewArea());

    // A loop without notes has no roll: its right half does nothing.
    EXPECT_TRUE(shows(false));
    EXPECT_FALSE(sw.rollAvailable);
    corvel::test::clickAt(sw, { (float) sw.getWidth() - 4.0f, 6.0f });
    EXPECT_TRUE(shows(false));

    strip.mode.onChange(corvel::kOneShot); // a one-shot without a part still shows its sample
    EXPECT_TRUE(shows(false));
    window.setPlayerNotes(0, { { 0.0, 1.0, 0, 0.8f } }, 1); // a part arrives: the roll shows it
    EXPECT_TRUE(shows(true));
    EXPECT_TRUE(sw.showsRoll);
    corvel::test::clickAt(sw, { 4.0f, 6.0f });
    EXPECT_TRUE(shows(false));
    corvel::test::clickAt(sw, { (float) sw.getWidth() - 4.0f, 6.0f });
    EXPECT_TRUE(shows(true));
    strip.mode.onChange(corvel::kSlice); // a slice set shows its slices
    EXPECT_TRUE(shows(false));

    strip.mode.onChange(corvel::kLoop); // parked notes make a loop's roll worth a look
    EXPECT_TRUE(shows(false));
    EXPECT_TRUE(sw.rollAvailable);
    corvel::test::clickAt(sw, { (float) sw.getWidth() - 4.0f, 6.0f });
    EXPECT_TRUE(shows(true));
    window.switchBank(1); // another player: its own mode chooses
    EXPECT_FALSE(strip.rollShown());
}

// In a 1280 x 720 window an open edit row takes the view's room first and leaves the fader's
// rail knobs big enough to grab; the whole strip still fits.
TEST_F(Window, AnOpenEditRowInALowWindowLeavesTheRailKnobsUsable)
{
    for (const auto& [w, h] : { std::pair{ 1280, 696 }, std::pair{ 1100, 616 }, std::pair{ 1420, 900 } })
    {
        window.setSize(w, h); // the content under a 24 px menu bar
        for (int i = 0; i < MainComponent::kStrips; ++i)
            window.strip(i).setEditRowOpen(true);
        auto& strip = window.strip(3);
        for (auto* knob : { &strip.filter, &strip.eqHigh, &strip.eqMid, &strip.eqLow })
        {
            EXPECT_GE(knob->getHeight(), 30) << w << "x" << h;
            EXPECT_LE(knob->getBottom(), strip.getHeight()) << w << "x" << h;
        }
        EXPECT_GE(strip.volume.getHeight(), corvel::ui::StripComponent::kRailLeast) << w << "x" << h;
        EXPECT_GE(strip.editRow.getY(), strip.controls.record.getBottom()) << w << "x" << h;
        EXPECT_GE(strip.filter.getY(), strip.editRow.getBottom()) << w << "x" << h;
        EXPECT_GE(strip.viewArea().getHeight(), 0) << w << "x" << h;
    }
    EXPECT_EQ(window.strip(3).volume.getHeight(), corvel::ui::StripComponent::kRailHeight); // with room, the full rail
}

TEST_F(Window, TheEditRowOpensAsTheGeneralPageSaysAndApplyBringsEveryStripToIt)
{
    CORVEL_NEEDS_DISPLAY();
    EXPECT_FALSE(window.strip(0).isEditRowOpen()); // the default
    const int shut = window.strip(0).roll.getHeight();
    window.ensureSettings();
    auto& page = window.settingsWindow()->generalPage();
    page.openButton.onClick();
    page.applyButton.onClick();
    for (int i = 0; i < MainComponent::kStrips; ++i)
    {
        EXPECT_TRUE(window.strip(i).isEditRowOpen()) << i;
        EXPECT_TRUE(window.strip(i).editRow.isVisible()) << i;
        EXPECT_TRUE(window.strip(i).editToggle.isLit()) << i;
    }
    EXPECT_LT(window.strip(0).roll.getHeight(), shut); // the roll gives way to the open row

    window.strip(2).editToggle.onClick();
    EXPECT_FALSE(window.strip(2).isEditRowOpen());
    page.shutButton.onClick(); // the settings are the process's: leave them as found
    page.applyButton.onClick();
    EXPECT_FALSE(window.strip(0).isEditRowOpen());
}

TEST(WindowStart, NewStripsStartWithTheEditRowTheSettingsSay)
{
    corvel::test::TempAppData appData;
    auto& general = corvel::GeneralSettings::get();
    const bool was = general.editRowOpen;
    general.editRowOpen = true;
    {
        StandInRig rig;
        MainComponent window{ rig };
        for (int i = 0; i < MainComponent::kStrips; ++i)
            EXPECT_TRUE(window.strip(i).isEditRowOpen()) << i;
    }
    general.editRowOpen = was;
}
} // namespace
