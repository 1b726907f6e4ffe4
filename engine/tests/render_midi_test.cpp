#include "FileBytes.h"
#include "TempFolder.h"
#include "ToolRun.h"

#include "corvel/platform/Platform.h"
#include "corvel/render/MidiRollFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using corvel::MidiRoll;
using corvel::Note;
using corvel::PlayerSettings;
using corvel::SessionData;

namespace
{
constexpr int kDrums = 0, kKeys = 5; // instrument families

SessionData sessionWith(PlayerSettings player, int root = 0, int writtenRoot = -1)
{
    SessionData s;
    s.bpm = 124.0;
    s.root = root;
    s.writtenRoot = writtenRoot;
    s.players.push_back(std::move(player));
    return s;
}

PlayerSettings playerWith(std::vector<Note> notes, int family = kDrums)
{
    PlayerSettings p;
    p.family = family;
    p.notes = std::move(notes);
    return p;
}

std::vector<uint8_t> fileBytes(const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(data, data + block.getSize());
}

/** A drum roll at 124 BPM: a note on beat 0, and two starting together on beat 1. */
MidiRoll threeNoteRoll()
{
    return corvel::renderMidiRoll(
        sessionWith(playerWith({ { 0.0, 1.0, 0, 1.0f }, { 1.0, 0.5, 2, 0.5f }, { 1.0, 1.0, 4, 0.0f } })), 0);
}

class RenderMidiFile : public ::testing::Test
{
protected:
    void SetUp() override { folder = corvel::test::makeTempFolder("corvel-render-midi"); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};
} // namespace

TEST(RenderMidiRoll, NotesBecomeEventsInsideTheLoop)
{
    struct Case
    {
        const char* name;
        PlayerSettings player;
        int root, writtenRoot;
        Note note;
        double start, length;
        int midiNote, velocity;
    };
    PlayerSettings shifted = playerWith({}, kDrums);
    shifted.seqLengthBarsX100 = 100; // one bar from bar 2
    shifted.loopStartBarsX100 = 100;
    PlayerSettings slices = playerWith({});
    slices.mode = 2; // Slice
    slices.family = kKeys;
    const PlayerSettings drums = playerWith({}, kDrums);
    PlayerSettings oneBar = drums;
    oneBar.seqLengthBarsX100 = 100;
    const PlayerSettings keys = playerWith({}, kKeys);

    const Case cases[] = {
        { "velocity 0", drums, 0, -1, { 0, 1, 0, 0.0f }, 0, 1, 60, 1 },
        { "velocity 0.5", drums, 0, -1, { 0, 1, 0, 0.5f }, 0, 1, 60, 64 },
        { "velocity 1", drums, 0, -1, { 0, 1, 0, 1.0f }, 0, 1, 60, 127 },
        { "under 1/32 beat", drums, 0, -1, { 1, 0.001, 0, 1.0f }, 1, 1.0 / 32, 60, 127 },
        { "short at the loop end", drums, 0, -1, { 3.99, 0.001, 0, 1.0f }, 3.99, 0.01, 60, 127 },
        { "past the loop end", oneBar, 0, -1, { 3, 4, 0, 1.0f }, 3, 1, 60, 127 },
        { "from the loop start", shifted, 0, -1, { 5, 1, 0, 1.0f }, 1, 1, 60, 127 },
        { "slice 0", slices, 7, 0, { 0, 1, 0, 1.0f }, 0, 1, 36, 127 },
        { "slice 5", slices, 7, 0, { 0, 1, 5, 1.0f }, 0, 1, 41, 127 },
        { "drums in G", drums, 7, 0, { 0, 1, 3, 1.0f }, 0, 1, 63, 127 },
        { "keys from C to G", keys, 7, 0, { 0, 1, 0, 1.0f }, 0, 1, 55, 127 },
        { "keys from C to D", keys, 2, 0, { 0, 1, 0, 1.0f }, 0, 1, 62, 127 },
        { "keys from A to C", keys, 0, 9, { 0, 1, 0, 1.0f }, 0, 1, 63, 127 },
        { "keys in G, no written key", keys, 7, -1, { 0, 1, 0, 1.0f }, 0, 1, 60, 127 },
        { "clamped high", keys, 0, -1, { 0, 1, 100, 1.0f }, 0, 1, 127, 127 },
        { "clamped low", keys, 0, -1, { 0, 1, -100, 1.0f }, 0, 1, 0, 127 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerSettings p = c.player;
        p.notes = { c.note };
        const MidiRoll roll = corvel::renderMidiRoll(sessionWith(p, c.root, c.writtenRoot), 0);
        ASSERT_TRUE(roll.ok) << roll.error;
        ASSERT_EQ(roll.events.size(), 1u);
        EXPECT_NEAR(roll.events[0].start, c.start, 1e-9);
        EXPECT_NEAR(roll.events[0].length, c.length, 1e-9);
        EXPECT_EQ(roll.events[0].note, c.midiNote);
        EXPECT_EQ(roll.events[0].velocity, c.velocity);
    }
}

TEST(RenderMidiRoll, LoopLengthAndFailures)
{
    const MidiRoll toBeatNine
        = corvel::renderMidiRoll(sessionWith(playerWith({ { 8.0, 1.0, 0, 1.0f }, { 2.0, 1.0, 1, 1.0f } })), 0);
    ASSERT_TRUE(toBeatNine.ok);
    EXPECT_DOUBLE_EQ(toBeatNine.bars, 4.0); // 16 beats, from beat 0
    ASSERT_EQ(toBeatNine.events.size(), 2u);
    EXPECT_EQ(toBeatNine.events[0].start, 2.0); // sorted by start
    EXPECT_DOUBLE_EQ(toBeatNine.bpm, 124.0);

    PlayerSettings twoBars = playerWith({ { 0, 1, 0, 1.0f } });
    twoBars.seqLengthBarsX100 = 200;
    EXPECT_DOUBLE_EQ(corvel::renderMidiRoll(sessionWith(twoBars), 0).bars, 2.0);

    PlayerSettings outside = playerWith({ { 3.9, 1, 0, 1.0f }, { 8.0, 1, 0, 1.0f } });
    outside.seqLengthBarsX100 = 100;
    outside.loopStartBarsX100 = 100;
    PlayerSettings endless = playerWith({ { 0, 1, 0, 1.0f } });
    endless.seqLengthBarsX100 = 2000000000;

    struct Case
    {
        SessionData session;
        int player;
        const char* text;
    };
    const Case cases[] = {
        { sessionWith(twoBars), 1, "no such player" },
        { sessionWith(twoBars), -1, "no such player" },
        { sessionWith(playerWith({})), 0, "nothing written in the roll" },
        { sessionWith(outside), 0, "no notes inside the loop" },
        { sessionWith(endless), 0, "that loop is too long to write" },
    };
    for (const Case& c : cases)
    {
        const MidiRoll roll = corvel::renderMidiRoll(c.session, c.player);
        EXPECT_FALSE(roll.ok);
        EXPECT_EQ(roll.error, c.text);
        EXPECT_TRUE(roll.events.empty());
    }
}

TEST_F(RenderMidiFile, BytesAreExactWithRunningStatus)
{
    const MidiRoll roll = threeNoteRoll();
    ASSERT_TRUE(roll.ok);
    const juce::File file = folder.getChildFile("Kick.mid");
    juce::String error;
    ASSERT_TRUE(corvel::ui::writeRenderMidi(file, roll, "Kick", error)) << error;

    const std::vector<uint8_t> expected = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,    0, 1, 0, 1, 0x03, 0xC0, //
        'M',  'T',  'r',  'k',  0,    0,    0,    53,                           //
        0x00, 0xFF, 0x03, 0x04, 'K',  'i',  'c',  'k',                          // track name
        0x00, 0xFF, 0x51, 0x03, 0x07, 0x62, 0x1F,                               // 483871 us a quarter
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60,                         // 4/4
        0x00, 0x90, 0x3C, 0x7F,                                                 // on 60 at 0
        0x87, 0x40, 0x80, 0x3C, 0x00,                                           // off 60 at 960
        0x00, 0x90, 0x3E, 0x40,                                                 // on 62 at 960
        0x00, 0x40, 0x01,                                                       // on 64, running status
        0x83, 0x60, 0x80, 0x3E, 0x00,                                           // off 62 at 1440
        0x83, 0x60, 0x40, 0x00,                                                 // off 64 at 1920, running status
        0x8F, 0x00, 0xFF, 0x2F, 0x00,                                           // end of track at 3840
    };
    EXPECT_EQ(fileBytes(file), expected);

    // Nothing but the file is left in the folder: the hidden sibling was renamed over it.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    const juce::File unnamed = folder.getChildFile("unnamed.mid");
    ASSERT_TRUE(corvel::ui::writeRenderMidi(unnamed, roll, "", error));
    const std::vector<uint8_t> bytes = fileBytes(unnamed);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 22, bytes.begin() + 26), (std::vector<uint8_t>{ 0, 0xFF, 0x03, 0 }));
}

TEST_F(RenderMidiFile, MidicsvAndMidoReadTheSameNotes)
{
    if (! corvel::test::toolExists("midicsv") || ! juce::File("/usr/bin/python3").existsAsFile())
        GTEST_SKIP() << "needs midicsv and /usr/bin/python3";
    const juce::File file = folder.getChildFile("roll.mid");
    juce::String error;
    ASSERT_TRUE(corvel::ui::writeRenderMidi(file, threeNoteRoll(), "Kick", error)) << error;

    const juce::String csv = corvel::test::runTool({ "midicsv", file.getFullPathName() });
    for (const char* line :
         { "0, 0, Header, 1, 1, 960", "1, 0, Tempo, 483871", "1, 0, Note_on_c, 0, 60, 127",
           "1, 960, Note_off_c, 0, 60, 0", "1, 960, Note_on_c, 0, 62, 64", "1, 960, Note_on_c, 0, 64, 1",
           "1, 1440, Note_off_c, 0, 62, 0", "1, 1920, Note_off_c, 0, 64, 0", "1, 3840, End_track" })
        EXPECT_TRUE(csv.contains(line)) << line << "\n" << csv;

    const juce::String script
        = "import mido,sys\n"
          "m=mido.MidiFile(sys.argv[1]);t=0;out=[m.type,m.ticks_per_beat]\n"
          "for msg in m.tracks[0]:\n"
          "  t+=msg.time\n"
          "  if msg.type=='set_tempo': out.append(msg.tempo)\n"
          "  if msg.type in('note_on','note_off'): out.append((msg.type,t,msg.note,msg.velocity))\n"
          "print(out)\n";
    const juce::String mido
        = corvel::test::runTool({ "/usr/bin/python3", "-c", script, file.getFullPathName() }).trim();
    EXPECT_EQ(mido, "[1, 960, 483871, ('note_on', 0, 60, 127), ('note_off', 960, 60, 0), ('note_on', 960, 62, 64), "
                    "('note_on', 960, 64, 1), ('note_off', 1440, 62, 0), ('note_off', 1920, 64, 0)]");
}

TEST_F(RenderMidiFile, FailedWriteKeepsTheOldFileAndLeavesNoSibling)
{
    const MidiRoll roll = threeNoteRoll();
    juce::String error;
    EXPECT_FALSE(corvel::ui::writeRenderMidi(folder.getChildFile("missing").getChildFile("a.mid"), roll, "a", error));
    EXPECT_EQ(error, "could not open a.mid");

    const juce::File file = folder.getChildFile("b.mid");
    ASSERT_TRUE(file.replaceWithText("old"));
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(corvel::ui::writeRenderMidi(file, roll, "b", error));
    EXPECT_EQ(error, "could not write b.mid");
    EXPECT_EQ(corvel::test::bytesOf(file), "old");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}
