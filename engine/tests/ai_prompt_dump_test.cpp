// The prompt dump: the producer's library texts and the tagger's texts for a folder's first
// three files, in blocks, with the library's first folder standing in when none is named.

#include "TempAppData.h"
#include "TestWav.h"

#include "corvel/ai/PromptDump.h"
#include "corvel/ai/TaggerTexts.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/NameParser.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel;

TEST(PromptDump, PrintsTheDigestTheSheetsAndTheTaggerTextsForAFoldersFirstThreeFiles)
{
    test::TempAppData appData;
    const juce::File pack = appData.home().getChildFile("Samples/Soul Keys");
    ASSERT_TRUE(pack.createDirectory());
    for (const char* name : { "D Rhodes Chords 90bpm.wav", "a Piano Loop Am.wav", "c Pad Long.wav", "b Kick.wav" })
        ASSERT_TRUE(test::writeSineWav(pack.getChildFile(name), 48000.0, 2, 4800)) << name;

    ui::TagLibrary library(appData.appData());
    library.upsert({ library::parseSampleName("/music/Keys/Rhodes Chords Cm 90bpm.wav"),
                     library::parseSampleName("/music/Keys/Ambient Pad.wav") });
    library.addFolder(pack);

    const auto named = ui::promptDump(library, pack.getFullPathName());
    const auto fallback = ui::promptDump(library, "1");
    EXPECT_EQ(fallback, named) << "a value that names no folder takes the library's first";

    const char* blocks[] = { "===== wide digest =====\n", "===== crate sheet: keys/piano, chords, ambient =====\n",
                             "===== tagger system prompt =====\n", "===== tagger batch: the first 3 audio files under ",
                             "===== done =====\n" };
    int at = -1;
    for (const char* block : blocks)
    {
        const int next = named.indexOf(block);
        EXPECT_GT(next, at) << block;
        at = next;
    }
    EXPECT_TRUE(named.endsWith("===== done =====\n"));
    EXPECT_TRUE(named.contains(juce::String::fromUTF8(library::wideDigest(library, library.vocab).c_str())));
    EXPECT_TRUE(
        named.contains(juce::String::fromUTF8(library::crateSheet(library, { 12, 13, 16 }, library.vocab).c_str())));
    EXPECT_TRUE(named.contains(ui::taggerSystemPrompt(library.vocab)));

    // Sorted without regard to case, the kick comes second and the Rhodes file is fourth: left out.
    const auto files = ui::listAudioFiles(pack.getFullPathName());
    ASSERT_EQ(files.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(named.contains("words sent for " + files[i] + ": "
                                   + ui::wordsSentFor(files[i], pack.getFullPathName()) + "\n"))
            << files[i];
    EXPECT_FALSE(named.contains("words sent for " + files[3]));
    EXPECT_TRUE(named.contains("Kick")) << "the batch text names the files";
}

TEST(PromptDump, WithoutAnyFolderTheTaggerPartSaysSo)
{
    test::TempAppData appData;
    ui::TagLibrary library(appData.appData());
    const auto dump = ui::promptDump(library, "");
    EXPECT_TRUE(dump.contains("===== tagger batch: the first 3 audio files under no folder =====\nno audio files\n"))
        << dump;
    EXPECT_TRUE(dump.endsWith("===== done =====\n"));
}
} // namespace
