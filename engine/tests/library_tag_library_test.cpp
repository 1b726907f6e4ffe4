#include "FileBytes.h"
#include "ForeignNames.h"
#include "TempAppData.h"
#include "TextCount.h"
#include "UnreadableFile.h"
#include "WaitUntil.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/library/Crates.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace corvel;
using namespace corvel::library;
using corvel::test::bytesOf;
using corvel::test::pumpUntil;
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
    for (const auto& f :
         folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.add(f.getFileName());
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, ".*"))
        names.addIfNotAlreadyThere(f.getFileName());
    names.sort(false);
    return names;
}

std::string key(const juce::File& f) { return pathKey(f.getFullPathName()); }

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
    write(fx.file("library-folders.txt"),
          "\n   \r\n  " + fx.kits.getFullPathName().toStdString() + "  \rnot/absolute\n");

    TagLibrary library;
    library.load();

    ASSERT_EQ(library.served.size(), 100u);
    EXPECT_EQ(library.served.front(), "/s/50.wav");
    EXPECT_EQ(library.served.back(), "/s/149.wav ") << "the CR goes, the blank stays";
    EXPECT_EQ(library.index().count(), 3u);
    EXPECT_EQ(bytesOf(fx.file("tags.csv")), juce::String(table)) << "nothing changed, nothing written";
    EXPECT_EQ(library.find("leftover"), nullptr);

    // The kits folder is listed (trimmed); the loops were adopted: inside the profile, two levels
    // below it, they group as Music/Loops.
    ASSERT_EQ(library.folderList(), (std::vector<std::string>{ key(fx.kits), key(fx.loops) }));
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

    // The same read on its own thread beside the start: the small files at once, the table's
    // refresh written by the reading itself.
    write(fx.file("tags.csv"), writeTagsCsv(rows));
    {
        TagLibrary beside;
        bool told = false;
        beside.startLoad([&] { told = true; });
        EXPECT_EQ(beside.vocab.instruments.size(), 1u) << "the small files are read at once";
        ASSERT_TRUE(pumpUntil([&] { return told; }));
        EXPECT_EQ(beside.find(juno->path)->userInstrument.value, std::optional<std::string>("juno"));
        EXPECT_TRUE(isCrlf(fx.file("tags.csv")));
        EXPECT_TRUE(beside.lastTagsSaved());
        EXPECT_FALSE(fx.file("tags.csv.writing").exists());
    }

    // A vocabulary without juno: reapplying drops the stale user instrument and saves.
    library.vocab = {};
    EXPECT_EQ(library.reapplyVocab(), 1);
    EXPECT_FALSE(library.find(juno->path)->userInstrument.value);
    EXPECT_EQ(library.reapplyVocab(), 0);
}

TEST(TagLibrary, TheTableReadOnItsOwnThreadIsWaitedForByWhateverNeedsItsRows)
{
    Fixture fx;
    // Large enough that the reading is still going when the first call comes.
    auto rows = fx.rows();
    for (int i = 0; i < 20000; ++i)
        rows.push_back(parseSampleName(
            key(fx.loops.getChildFile("Pack " + juce::String(i % 40) + "/Kick " + juce::String(i) + ".wav"))));
    const std::string table = writeTagsCsv(rows);
    const std::string snare = key(fx.loops.getChildFile("Drums/Snare Loop.wav"));
    auto tempo = parseSampleName(snare);
    tempo.bpm.setByUser(int32_t(97));
    auto fresh = parseSampleName(key(fx.kits.getChildFile("New Hat.wav")));

    struct Case
    {
        const char* name;
        std::function<void(TagLibrary&)> first; // the first call after the start, before any message
        size_t rowsAfter;
    };
    const Case cases[] = {
        { "a look at the rows", [](TagLibrary& l) { EXPECT_NE(l.find(l.index().rows.back().path), nullptr); },
          rows.size() },
        { "a save", [](TagLibrary& l) { EXPECT_TRUE(l.saveTags()); }, rows.size() },
        { "a tempo saved and a new row",
          [&](TagLibrary& l) {
              l.upsert({ tempo, fresh });
              EXPECT_TRUE(l.saveTags());
          },
          rows.size() + 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(fx.file("tags.csv"), table);
        fx.file("library-folders.txt").deleteFile();
        TagLibrary library;
        int told = 0;
        library.startLoad([&] { ++told; });
        EXPECT_FALSE(library.rowsIn());
        c.first(library);
        EXPECT_TRUE(library.rowsIn()) << "the call waited for the rows";
        EXPECT_EQ(library.index().count(), c.rowsAfter);
        EXPECT_EQ(told, 0) << "the arrival is told on the message loop, after the folders";
        ASSERT_TRUE(pumpUntil([&] { return told > 0; }));
        EXPECT_EQ(told, 1);
        auto adopted = library.folderList();
        std::sort(adopted.begin(), adopted.end());
        EXPECT_EQ(adopted, (std::vector<std::string>{ key(fx.loops), key(fx.kits) }));

        // What reached the disk is the whole table, with whatever came in meanwhile merged.
        TagLibrary reread;
        reread.load();
        EXPECT_EQ(reread.index().count(), c.rowsAfter);
        EXPECT_EQ(reread.find(snare)->bpm.value, library.find(snare)->bpm.value);
        EXPECT_TRUE(
            diagnostics::readAll().contains("library: " + juce::String(int(rows.size())) + " rows in from tags.csv"));
    }
}

TEST(TagLibrary, AThreadedLoadEndsQuietlyWhenTheLibraryGoesAndAtOnceWithoutATable)
{
    Fixture fx;
    write(fx.file("tags.csv"), writeTagsCsv(fx.rows()));
    write(fx.file("vocabulary.txt"), "instrument juno parent=chords\r\n");

    // Gone while it reads: the arrival still queued tells nobody.
    bool told = false;
    {
        TagLibrary library;
        library.startLoad([&] { told = true; });
    }
    ASSERT_TRUE(corvel::test::drainMessages()); // the library joined its thread as it went
    EXPECT_FALSE(told);

    // Without a table there is nothing to wait for: the arrival is told at once.
    fx.file("tags.csv").deleteFile();
    TagLibrary empty;
    empty.startLoad([&] { told = true; });
    EXPECT_TRUE(told);
    EXPECT_TRUE(empty.rowsIn());
    EXPECT_EQ(empty.vocab.instruments.size(), 1u);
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
    EXPECT_EQ(loaded.index().rows, library.index().rows);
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

TEST(TagLibrary, NotesWithCarriageReturnsNeverDriftThroughSaves)
{
    Fixture fx;
    auto row = fx.rows().front();
    row.notes = tagField<std::string>("take one\r\r\ntake two\r\n", 1.0f, TagSource::user);
    {
        TagLibrary library;
        library.upsert({ row });
        ASSERT_TRUE(library.saveTags());
    }
    for (int start = 0; start < 3; ++start)
    {
        TagLibrary library;
        library.load();
        ASSERT_NE(library.find(row.path), nullptr);
        EXPECT_EQ(library.find(row.path)->notes, row.notes) << "start " << start;
        ASSERT_TRUE(library.saveTags());
    }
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
    // Linux paths are case-sensitive, so another spelling names another folder.
    const juce::File upper(fx.kits.getFullPathName().toUpperCase());
    const Case cases[] = {
        { "the same folder again", [&] { library.addFolder(fx.kits); }, 1, false },
        { "another letter case is another folder", [&] { library.addFolder(upper); }, 2, true },
        { "an empty path", [&] { library.addFolder(juce::File()); }, 2, false },
        { "removing a folder not listed", [&] { library.removeFolder(fx.loops); }, 2, false },
        { "removing by its own spelling", [&] { library.removeFolder(upper); }, 1, true },
        { "a new folder", [&] { library.addFolder(fx.loops); }, 2, true },
    };
    for (const Case& c : cases)
    {
        list.deleteFile();
        c.change();
        EXPECT_EQ(library.folders.size(), c.folders) << c.name;
        EXPECT_EQ(list.existsAsFile(), c.written) << c.name;
    }
    EXPECT_EQ(library.folderList(), (std::vector<std::string>{ key(fx.kits), key(fx.loops) }));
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
    EXPECT_EQ(library.folderList(), (std::vector<std::string>{ key(fx.home.getChildFile("Music/Loops")),
                                                               key(fx.home.getChildFile("Samples/Kits")) }));
    EXPECT_TRUE(isCrlf(fx.file("tags.csv")));
    EXPECT_EQ(library.importTags(foreign), 0) << "known paths merge";
    EXPECT_EQ(library.folders.size(), 2u);
}

namespace
{
/** The bytes, then zeros up to `size` (a sparse file: no time or disk spent on them), then `after`. */
void writeLarge(const juce::File& file, const std::string& bytes, int64_t size, const std::string& after = {})
{
    write(file, bytes);
    ASSERT_EQ(::truncate(file.getFullPathName().toRawUTF8(), off_t(size)), 0);
    if (! after.empty())
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk() && out.write(after.data(), after.size()));
    }
}

/** The file's first and last bytes, for comparing large files without reading them whole. */
std::string endsOf(const juce::File& file)
{
    juce::FileInputStream in(file);
    std::string head(64, '\0'), tail(64, '\0');
    head.resize(size_t(std::max(0, in.read(head.data(), int(head.size())))));
    in.setPosition(std::max<int64_t>(0, in.getTotalLength() - 64));
    tail.resize(size_t(std::max(0, in.read(tail.data(), int(tail.size())))));
    return head + "|" + tail;
}
} // namespace

TEST(TagLibrary, OversizedFilesAreRefusedAndKeptThroughTheNextSave)
{
    constexpr int64_t kFiftyMb = 50 * 1024 * 1024;
    Fixture fx;
    struct Case
    {
        const char* name;
        std::string head;
        int64_t size;
        std::function<void(TagLibrary&)> save; // the change that would have written over the file
    };
    const Case cases[] = {
        { "vocabulary.txt", "instrument juno parent=chords\n", ui::kMaxVocabularyBytes + 1,
          [](TagLibrary& l) { EXPECT_TRUE(l.saveVocab()); } }, // an empty vocabulary deletes its file
        { "library-folders.txt", fx.kits.getFullPathName().toStdString() + "\n", kFiftyMb,
          [&fx](TagLibrary& l) { l.addFolder(fx.loops); } },
        { "tags.csv", writeTagsCsv(fx.rows()), ui::kMaxTagsBytes + 1,
          [&fx](TagLibrary& l) {
              l.upsert(fx.rows());
              EXPECT_TRUE(l.saveTags());
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = fx.file(c.name);
        writeLarge(file, c.head, c.size);
        const std::string before = endsOf(file);

        TagLibrary library;
        library.load();
        EXPECT_TRUE(library.vocab.empty());
        EXPECT_TRUE(library.folders.empty());
        EXPECT_EQ(library.index().count(), 0u);
        EXPECT_EQ(file.getSize(), c.size) << "the load writes nothing";
        EXPECT_TRUE(diagnostics::readAll().contains(juce::String("library: ") + c.name + " not read: "));

        library.load(); // a second load still knows the file as refused
        c.save(library);
        const juce::File aside = fx.file((std::string(c.name) + ".refused").c_str());
        ASSERT_TRUE(aside.existsAsFile());
        EXPECT_EQ(aside.getSize(), c.size);
        EXPECT_EQ(endsOf(aside), before) << "moved, not rewritten";
        EXPECT_LT(file.getSize(), 100 * 1024) << "the new save took its place";
        EXPECT_TRUE(diagnostics::readAll().contains(juce::String("moved aside as ") + c.name + ".refused"));
        file.deleteFile();
        aside.deleteFile();
    }

    // A table from elsewhere that is too large merges nothing and touches nothing.
    const juce::File foreign = fx.home.getChildFile("huge.csv");
    writeLarge(foreign, writeTagsCsv(fx.rows()), ui::kMaxTagsBytes + 1);
    TagLibrary library;
    EXPECT_EQ(library.importTags(foreign), -1);
    EXPECT_EQ(library.index().count(), 0u);
    EXPECT_FALSE(fx.file("tags.csv").exists());
}

namespace
{
std::string rawBytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}
} // namespace

TEST(TagLibrary, FilesThatCannotBeOpenedAreRefusedAndKeptThroughTheNextSave)
{
    // Such a file (another user's, say) once read as an empty one: the first ANALYZE wrote a new
    // table over every row of the other folders, and the start wrote the folder list over.
    Fixture fx;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::function<void(TagLibrary&)> save; // the change that would have written over the file
    };
    const Case cases[] = {
        { "tags.csv", writeTagsCsv(fx.rows()),
          [&fx](TagLibrary& l) {
              l.upsert({ fx.rows()[0] });
              EXPECT_TRUE(l.saveTags());
          } },
        // Written over at start already: the load adopts folders for the table's rows.
        { "library-folders.txt", fx.kits.getFullPathName().toStdString() + "\n", [](TagLibrary&) {} },
        { "vocabulary.txt", "instrument juno parent=chords\n", [](TagLibrary& l) { EXPECT_TRUE(l.saveVocab()); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = fx.file(c.name);
        write(file, c.bytes);
        if (juce::String(c.name) != "tags.csv")
            write(fx.file("tags.csv"), writeTagsCsv(fx.rows()));
        const auto logBefore = diagnostics::readAll();
        {
            const corvel::test::UnreadableFile unreadable(file);
            if (! unreadable.isUnreadable())
                GTEST_SKIP() << corvel::test::UnreadableFile::kSkipReason;
            TagLibrary library;
            library.load();
            const auto said = diagnostics::readAll().substring(logBefore.length());
            EXPECT_EQ(corvel::test::occurrences(said, juce::String("library: ") + c.name
                                                          + " not read: unreadable for this user; kept as it is\n"),
                      1)
                << said;
            EXPECT_EQ(library.refusalNote(), juce::String("could not read ") + c.name + ": unreadable for this user"
                                                 + juce::String::fromUTF8(" — ")
                                                 + "kept as it is, and the library goes on without it");
            c.save(library);
        }
        const juce::File aside = fx.file((std::string(c.name) + ".refused").c_str());
        ASSERT_TRUE(aside.existsAsFile());
        ::chmod(aside.getFullPathName().toRawUTF8(), 0644);
        EXPECT_EQ(bytesOf(aside), juce::String(c.bytes)) << "moved aside as it was, before anything was written";
        EXPECT_TRUE(diagnostics::readAll().contains(juce::String("moved aside as ") + c.name + ".refused"));
        file.deleteFile();
        aside.deleteFile();
        fx.file("tags.csv").deleteFile();
        fx.file("library-folders.txt").deleteFile();
    }
}

TEST(TagLibrary, RowsWhosePathsAreNotUtf8AreKeptAsWrittenAndOfferedToNothingThatOpensFiles)
{
    // Such a row (a Latin-1 folder name another program wrote) once overflowed the heap at every
    // start: the folder adoption and the kind pass made its path a juce::String through JUCE's
    // unsized conversion, which sizes "\xe0 ..." as ending at the \xe0 and then copies every byte.
    constexpr int kVocals = 15; // none of the fixture's rows
    Fixture fx;
    const std::string folder = key(fx.home)
                               + "/\xe0 danser toute la nuit, les sons de la soir\xe9"
                                 "e, volume un";
    const std::string sample = folder + "/Son \xe9.wav";
    corvel::test::ForeignNames foreign; // goes before the fixture's folder, which JUCE removes
    ASSERT_TRUE(foreign.folder(folder));
    ASSERT_TRUE(foreign.file(sample));
    SampleTags latin1 = parseSampleName(sample);
    latin1.instrument = tagField<int32_t>(kVocals, 1.0f, TagSource::user);
    ASSERT_FALSE(latin1.kind.value) << "a row the kind pass would take up";
    auto rows = fx.rows();
    rows.push_back(latin1);
    const std::string table = writeTagsCsv(rows);
    write(fx.file("tags.csv"), table);

    TagLibrary library;
    library.load();
    ASSERT_EQ(library.index().count(), 4u);
    ASSERT_NE(library.find(sample), nullptr) << "kept, under its own bytes";
    EXPECT_EQ(library.folderList(), (std::vector<std::string>{ key(fx.loops), key(fx.kits) }));
    EXPECT_TRUE(diagnostics::readAll().contains(
        "library: 1 row of tags.csv names a path that is not valid UTF-8: kept as written, left out of folders, "
        "the kind pass, picks and loads\n"));

    const auto unsettled = ui::KindPass::rowsToSettle(library.index());
    EXPECT_TRUE(
        std::none_of(unsettled.begin(), unsettled.end(), [&](const SampleTags& r) { return r.path == sample; }));
    EXPECT_TRUE(library.rowsForInstrument(kVocals).empty()) << "no pick offers it";
    SheetHead sheet;
    sheet.slots[0].instrument = kVocals;
    EXPECT_TRUE(cratesForSheet(library, sheet, 7, nullptr)[0].empty());

    // Any save writes its line back exactly as it was.
    const auto lineOf = [&sample](const std::string& text) {
        const size_t at = text.find(sample);
        const size_t start = text.rfind('\n', at) + 1, end = text.find_first_of("\r\n", at);
        return at == std::string::npos ? std::string() : text.substr(start, end - start);
    };
    library.upsert({ parseSampleName(key(fx.kits.getChildFile("Clap.wav"))) });
    ASSERT_TRUE(library.saveTags());
    const auto saved = rawBytesOf(fx.file("tags.csv"));
    EXPECT_FALSE(lineOf(table).empty());
    EXPECT_EQ(lineOf(saved), lineOf(table));
    EXPECT_EQ(saved.find("�"), std::string::npos) << "no replacement character anywhere";
}

TEST(TagLibrary, TheServedHistoryIsReadFromTheEndOfALargeFile)
{
    Fixture fx;
    std::string newest;
    for (int i = 0; i < 150; ++i)
        newest += "/s/" + std::to_string(i) + ".wav\r\n";
    struct Case
    {
        const char* name;
        std::string after;
        size_t entries;
        const char* last;
    };
    const Case cases[] = {
        { "a long history after 50 MB with no line end", newest, 100, "/s/149.wav" },
        { "50 MB of one line", "", 0, nullptr },
        { "one line after the long one", "\n/s/only.wav", 1, "/s/only.wav" },
    };
    for (const Case& c : cases)
    {
        writeLarge(fx.file("samples-served.txt"), "/first.wav\n", 50 * 1024 * 1024, c.after);
        TagLibrary library;
        library.load();
        ASSERT_EQ(library.served.size(), c.entries) << c.name;
        if (c.last != nullptr)
        {
            EXPECT_EQ(library.served.back(), c.last) << c.name;
        }
        EXPECT_FALSE(wasServed(library.served, "/first.wav")) << c.name;
    }
}
