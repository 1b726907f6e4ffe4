#include "FileBytes.h"
#include "TempAppData.h"

#include "corvel/library/NameParser.h"
#include "corvel/library/Paths.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/platform/Platform.h"
#include "corvel/ui/TagLibrary.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::library;
using corvel::test::bytesOf;
using corvel::test::TempAppData;
using corvel::ui::TagLibrary;

namespace
{
void write(const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
}

/** Every line feed of the file has its carriage return, and the file ends in one. */
bool isCrlf(const juce::File& file)
{
    const juce::String bytes = bytesOf(file);
    return bytes.isNotEmpty() && bytes.endsWith("\r\n") && ! bytes.replace("\r\n", "").containsChar('\n');
}

/** The files in the app-data folder, hidden ones included, by name. */
juce::StringArray filesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.add(f.getFileName());
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, ".*"))
        names.addIfNotAlreadyThere(f.getFileName());
    names.sort(false);
    return names;
}

std::string key(const juce::File& f)
{
    return pathKey(f.getFullPathName());
}

/** A library fixture: rows parsed from their names (so the load's refresh changes nothing), in
    real folders under the temporary home. */
struct Fixture
{
    TempAppData appData;
    juce::File home = appData.home();
    juce::File loops = home.getChildFile("Music/Loops");
    juce::File kits = home.getChildFile("Samples/Kits");

    Fixture()
    {
        loops.getChildFile("Drums").createDirectory();
        kits.createDirectory();
        appData.appData().createDirectory();
    }

    std::vector<SampleTags> rows() const
    {
        return { parseSampleName(key(loops.getChildFile("Dark Kick 124bpm.wav"))),
                 parseSampleName(key(loops.getChildFile("Drums/Snare Loop.wav"))),
                 parseSampleName(key(kits.getChildFile("Hat.wav"))) };
    }

    juce::File file(const char* name) const { return appData.appData().getChildFile(name); }
};
} // namespace

TEST(TagLibrary, LoadReadsEveryFileAndAdoptsFolders)
{
    Fixture fx;
    std::string served;
    for (int i = 0; i < 150; ++i)
        served += "/s/" + std::to_string(i) + (i == 149 ? ".wav \r\n" : ".wav\r\n");
    write(fx.file("samples-served.txt"), served);
    const std::string table = writeTagsCsv(fx.rows()); // LF line ends: a rewrite would show as CR LF
    write(fx.file("tags.csv"), table);
    write(fx.file("tags.csv.writing"), "leftover,from,a,crash\n");
    write(fx.file("library-folders.txt"), "\n   \r\n  " + fx.kits.getFullPathName().toStdString() + "  \rnot/absolute\n");

    TagLibrary library;
    library.load();

    ASSERT_EQ(library.served.size(), 100u);
    EXPECT_EQ(library.served.front(), "/s/50.wav");
    EXPECT_EQ(library.served.back(), "/s/149.wav ") << "the CR goes, the blank stays";
    EXPECT_EQ(library.index.count(), 3u);
    EXPECT_EQ(bytesOf(fx.file("tags.csv")), juce::String(table)) << "nothing changed, nothing written";
    EXPECT_EQ(library.find("leftover"), nullptr);

    // The kits folder is listed (trimmed); the loops were adopted: inside the profile, two levels
    // below it, they group as Music/Loops.
    ASSERT_EQ(library.folderList(), (std::vector<std::string> { key(fx.kits), key(fx.loops) }));
    EXPECT_EQ(bytesOf(fx.file("library-folders.txt")),
              fx.kits.getFullPathName() + "\r\n" + fx.loops.getFullPathName() + "\r\n");
    EXPECT_EQ(library.countRowsUnderFolder(fx.loops), 2);
    EXPECT_EQ(library.countRowsUnderFolder(fx.home.getChildFile("Music/Loop")), 0);
}

TEST(TagLibrary, VocabularyAppliedAndTableRewrittenWhenARowChanges)
{
    Fixture fx;
    auto rows = fx.rows();
    rows.push_back(parseSampleName(key(fx.kits.getChildFile("Juno Stab.wav"))));
    write(fx.file("tags.csv"), writeTagsCsv(rows));
    write(fx.file("vocabulary.txt"), "instrument juno parent=chords\r\n");

    TagLibrary library;
    library.load();
    const SampleTags* juno = library.find(key(fx.kits.getChildFile("Juno Stab.wav")));
    ASSERT_NE(juno, nullptr);
    EXPECT_EQ(juno->userInstrument.value, std::optional<std::string>("juno"));
    EXPECT_TRUE(isCrlf(fx.file("tags.csv")));
    EXPECT_FALSE(fx.file("tags.csv.writing").exists());

    TagLibrary again;
    again.load();
    EXPECT_EQ(again.find(juno->path)->userInstrument.value, juno->userInstrument.value);

    // A vocabulary without juno: reapplying drops the stale user instrument and saves.
    library.vocab = {};
    EXPECT_EQ(library.reapplyVocab(), 1);
    EXPECT_FALSE(library.find(juno->path)->userInstrument.value);
    EXPECT_EQ(library.reapplyVocab(), 0);
}

TEST(TagLibrary, SavesWriteCrlfThroughASiblingAndEmptyOnesDelete)
{
    Fixture fx;
    const juce::StringArray before = filesIn(fx.appData.appData());
    TagLibrary library;
    library.upsert(fx.rows());
    library.vocab.instruments.push_back({ "juno", 13, {} });
    library.addFolder(fx.kits);
    library.noteServedPaths({ "/a.wav", "/b.wav", "/a.wav", "" });

    EXPECT_TRUE(library.saveTags());
    EXPECT_TRUE(library.saveVocab());
    for (const char* name : { "tags.csv", "vocabulary.txt", "library-folders.txt", "samples-served.txt" })
        EXPECT_TRUE(isCrlf(fx.file(name))) << name;
    EXPECT_EQ(bytesOf(fx.file("samples-served.txt")), "/b.wav\r\n/a.wav\r\n");
    EXPECT_EQ(filesIn(fx.appData.appData()).size(), before.size() + 4) << "no sibling or temporary file left";

    TagLibrary loaded;
    loaded.load();
    EXPECT_EQ(loaded.index.rows, library.index.rows);
    EXPECT_EQ(loaded.vocab, library.vocab);

    library.served.clear();
    library.vocab = {};
    EXPECT_TRUE(library.saveServed());
    EXPECT_TRUE(library.saveVocab());
    EXPECT_FALSE(fx.file("samples-served.txt").exists());
    EXPECT_FALSE(fx.file("vocabulary.txt").exists());
    EXPECT_TRUE(library.saveServed()) << "already gone";
    library.forgetFolders();
    EXPECT_EQ(bytesOf(fx.file("library-folders.txt")), "");
}

TEST(TagLibrary, AFailedReplaceKeepsTheOldTable)
{
    Fixture fx;
    TagLibrary library;
    library.upsert(fx.rows());
    ASSERT_TRUE(library.saveTags());
    const juce::String saved = bytesOf(fx.file("tags.csv"));
    library.clear();
    platform::testing::failNextReplaces(1);
    EXPECT_FALSE(library.saveTags()) << "the staging file never replaced";
    EXPECT_EQ(bytesOf(fx.file("tags.csv")), saved);
    platform::testing::failNextReplaces(0);

    ASSERT_TRUE(fx.file("tags.csv").deleteFile() && fx.file("tags.csv").createDirectory());
    EXPECT_FALSE(library.saveTags()) << "a folder where the table should be";
}

TEST(TagLibrary, FolderListChanges)
{
    Fixture fx;
    TagLibrary library;
    const juce::File list = fx.file("library-folders.txt");
    library.addFolder(fx.kits);
    ASSERT_TRUE(list.deleteFile());

    struct Case
    {
        const char* name;
        std::function<void()> change;
        size_t folders;
        bool written;
    };
    const juce::File upper(fx.kits.getFullPathName().toUpperCase());
    const Case cases[] = {
        { "the same folder in other letter case", [&] { library.addFolder(upper); }, 1, false },
        { "an empty path", [&] { library.addFolder(juce::File()); }, 1, false },
        { "removing a folder not listed", [&] { library.removeFolder(fx.loops); }, 1, false },
        { "a new folder", [&] { library.addFolder(fx.loops); }, 2, true },
        { "removing ignores case", [&] { library.removeFolder(upper); }, 1, true },
    };
    for (const Case& c : cases)
    {
        list.deleteFile();
        c.change();
        EXPECT_EQ(library.folders.size(), c.folders) << c.name;
        EXPECT_EQ(list.existsAsFile(), c.written) << c.name;
    }
    EXPECT_EQ(library.folderList(), std::vector<std::string> { key(fx.loops) });
}

TEST(TagLibrary, ImportAdoptsOnlyFoldersThatExistHere)
{
    Fixture fx;
    TagLibrary library;
    library.load();
    EXPECT_EQ(library.importTags(fx.loops), -1) << "a folder";
    EXPECT_EQ(library.importTags(fx.loops.getChildFile("missing.csv")), -1);
    EXPECT_EQ(library.importTags(juce::File()), -1);

    auto rows = fx.rows();
    rows.push_back(parseSampleName("D:/Packs/Funk/Bass/c.wav"));
    rows.push_back(parseSampleName("/nowhere/at/all/x.wav"));
    const juce::File foreign = fx.home.getChildFile("other-machine.csv");
    write(foreign, writeTagsCsv(rows));

    EXPECT_EQ(library.importTags(foreign), 5);
    EXPECT_EQ(library.folderList(), (std::vector<std::string> { key(fx.home.getChildFile("Music/Loops")),
                                                                 key(fx.home.getChildFile("Samples/Kits")) }));
    EXPECT_TRUE(isCrlf(fx.file("tags.csv")));
    EXPECT_EQ(library.importTags(foreign), 0) << "known paths merge";
    EXPECT_EQ(library.folders.size(), 2u);
}
