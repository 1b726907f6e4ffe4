#pragma once
// The musician's sample library as the program keeps it: the tagged rows ("tags.csv"), the
// library folders ("library-folders.txt"), the musician's vocabulary ("vocabulary.txt") and the
// samples recently served to strips ("samples-served.txt"), all in the app-data folder.
// Message thread only; every change writes its file before it returns. The files are outside
// input: one larger than its limit is refused unread and kept as it is (moved aside, never
// written over, before the first save of that file), with a line in the diagnostics log.
// At start-up the table may be read on a thread of its own (startLoad): until its rows are in,
// every look at the rows and every change of them waits for it, so nothing ever reads, saves or
// merges into a library whose rows are still on their way. A file that stands there and cannot
// be read (another user's, a pipe) is refused the same way as one too large. Rows whose paths
// are not valid UTF-8 are kept exactly as written, and left out of everything that opens files.

#include "corvel/library/Crates.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/ServedHistory.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::ui
{
/** Far above what Corvel writes: a table of some 100,000 rows is a few tens of MB. */
inline constexpr int64_t kMaxTagsBytes = 256 * 1024 * 1024;
/** The folder list is a few KB even for a large library; this is some 2,500 long paths. */
inline constexpr int64_t kMaxFolderListBytes = 256 * 1024;
/** Over a thousand entries, typed one by one. The reading checks each entry against those before
    it, so the cost grows with the square of the size: 64 KB reads in tens of milliseconds. */
inline constexpr int64_t kMaxVocabularyBytes = 64 * 1024;

class TagLibrary
{
public:
    /** A library whose files live in `folder`; by default the app-data folder. Nothing is read
        until load(). */
    explicit TagLibrary(juce::File folder = {});
    /** Waits for a table still being read. */
    ~TagLibrary();
    TagLibrary(const TagLibrary&) = delete;
    TagLibrary& operator=(const TagLibrary&) = delete;

    std::vector<juce::File> folders; // in the order added; one entry per folder (library::sameFolder)
    library::UserVocab vocab;
    library::ServedHistory served;

    /** The rows and their path index; a table the start-up load is still reading is waited for
        and taken in first. Pointers into it are valid until the rows next change. */
    const library::SampleIndex& index() const;

    // The index's operations, under the library's names; each waits for the rows as index() does.
    unsigned int upsert(const std::vector<library::SampleTags>& rows);
    const library::SampleTags* find(std::string_view path) const { return index().find(path); }
    void clear();
    /** Removes the rows whose path starts with `prefix` (byte for byte); how many went. */
    int removeUnder(std::string_view prefix);
    std::vector<const library::SampleTags*> candidates(int family, int instrument, std::string_view name) const
    {
        return index().candidates(family, instrument, name);
    }
    std::vector<const library::SampleTags*> rowsForInstrument(int instrument) const
    {
        return index().rowsOfInstrument(instrument);
    }
    std::vector<const library::SampleTags*> rowsForUserInstrument(int instrument, std::string_view name) const
    {
        return index().rowsForUserInstrument(instrument, name);
    }
    std::vector<const library::SampleTags*> rowsForFamily(int family) const { return index().rowsInFamily(family); }

    /** The start-up load: the served history, then the table with the name parser and the
        vocabulary brought up to date (saved only when a row changed), the folders, and folders
        adopted for rows under none; done when it returns. */
    void load();
    /** The same load with the table read on a thread of its own, so that the window need not
        wait for a large library: the served history, the vocabulary and the folders are read at
        once; the rows come in on the message thread, at the first call that needs them or by
        themselves once read. Then the folders are adopted and `onRowsIn` is called, on the
        message thread (at once when there is no table). */
    void startLoad(std::function<void()> onRowsIn = {});
    /** False only while the start-up load is still reading the table. */
    bool rowsIn() const { return reading == nullptr; }

    /** The files the last load could not read (too large, or standing there unreadable: a file
        of another user's, a pipe), with why, as one line for the status line; empty when it read
        them all. Each is kept and moved aside as "<name>.refused" before it is next saved. */
    juce::String refusalNote() const;

    /** "tags.csv" through "tags.csv.writing"; true only when the complete table replaced it. */
    bool saveTags();
    /** How the last saveTags went (also the one inside importTags and reapplyVocab). */
    bool lastTagsSaved() const { return tagsSaved; }
    void saveFolders();
    void loadFolders();
    /** Writes "vocabulary.txt", or deletes it for an empty vocabulary. */
    bool saveVocab();
    void loadVocab();
    /** Writes "samples-served.txt", or deletes it for an empty history. */
    bool saveServed();
    void loadServed();

    /** Applies the vocabulary to every row again; saves the table when rows changed. */
    int reapplyVocab();
    /** Merges a tag table from elsewhere; the rows added, or -1 when the file is no file or is
        larger than kMaxTagsBytes. */
    int64_t importTags(const juce::File& file);
    /** Adds folders (that exist here) for the rows under none of the library's folders. */
    void adoptFolders();

    /** Every folder in key form ("/" separators), for the producer's folder digest. */
    std::vector<std::string> folderList() const;
    void addFolder(const juce::File& folder);
    void removeFolder(const juce::File& folder);
    void forgetFolders();
    int countRowsUnderFolder(const juce::File& folder) const;

    /** Records each path as served, in order, and saves the history. */
    void noteServedPaths(const std::vector<std::string>& paths);

    juce::File tagsFile() const { return fileNamed("tags.csv"); }
    juce::File foldersFile() const { return fileNamed("library-folders.txt"); }
    juce::File vocabFile() const { return fileNamed("vocabulary.txt"); }
    juce::File servedFile() const { return fileNamed("samples-served.txt"); }

private:
    struct TableRead;
    struct Reading;

    juce::File fileNamed(const char* name) const;
    bool hasFolder(const juce::File& folder) const;
    bool clearForSave(const juce::File& file, bool& refused) const;
    void noteRefusal(const juce::File& file, const juce::String& refusal) const;
    /** Joins a reading of the table and takes its rows in; nothing when none is going. */
    void settle() const;
    void takeIn(TableRead read) const;
    /** Reads "tags.csv" and brings its rows up to the current parser and vocabulary, writing it
        again when that changed a row; on any thread, touching nothing of the library. */
    static TableRead readTable(const juce::File& tags, const library::UserVocab& vocab);
    /** The end of either load on the message thread: folders adopted, `rowsArrived` told. */
    void finishLoad();

    juce::File home;
    // The rows a start-up load is still reading belong to the library already: a const look at
    // them waits for the reading and takes them in, so these change under const calls too.
    mutable library::SampleIndex table;
    mutable std::unique_ptr<Reading> reading;
    // A file refused at its last load, still where it was: the next save moves it aside first.
    mutable bool tagsRefused = false;
    bool foldersRefused = false, vocabRefused = false;
    mutable bool tagsSaved = true;
    mutable std::vector<std::pair<juce::String, juce::String>> refusals; // what the last load refused, and why
    bool arrivalDue = false; // the start-up load's end (finishLoad) has still to run
    std::function<void()> rowsArrived;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // what a posted arrival checks
};

/** The crates of a build from this library's rows. */
inline std::array<library::Crate, library::kCrateSlots> cratesForSheet(const TagLibrary& library,
                                                                       const library::SheetHead& sheet, int32_t seed,
                                                                       const library::ServedHistory* served)
{
    return library::cratesForSheet(library.index(), sheet, seed, served);
}
} // namespace corvel::ui
