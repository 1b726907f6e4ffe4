#pragma once
// The musician's sample library as the program keeps it: the tagged rows ("tags.csv"), the
// library folders ("library-folders.txt"), the musician's vocabulary ("vocabulary.txt") and the
// samples recently served to strips ("samples-served.txt"), all in the app-data folder.
// Message thread only; every change writes its file before it returns. The files are outside
// input: one larger than its limit is refused unread and kept as it is (moved aside, never
// written over, before the first save of that file), with a line in the diagnostics log.

#include "corvel/library/Crates.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/ServedHistory.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>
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

    library::SampleIndex index;
    std::vector<juce::File> folders; // in the order added; one entry per folder (library::sameFolder)
    library::UserVocab vocab;
    library::ServedHistory served;

    // The index's operations, under the library's names.
    unsigned int upsert(const std::vector<library::SampleTags>& rows) { return index.upsert(rows); }
    const library::SampleTags* find(std::string_view path) const { return index.find(path); }
    void clear() { index.clear(); }
    /** Removes the rows whose path starts with `prefix` (byte for byte); how many went. */
    int removeUnder(std::string_view prefix) { return index.removeUnder(prefix); }
    std::vector<const library::SampleTags*> candidates(int family, int instrument, std::string_view name) const
    {
        return index.candidates(family, instrument, name);
    }
    std::vector<const library::SampleTags*> rowsForInstrument(int instrument) const
    {
        return index.rowsOfInstrument(instrument);
    }
    std::vector<const library::SampleTags*> rowsForUserInstrument(int instrument, std::string_view name) const
    {
        return index.rowsForUserInstrument(instrument, name);
    }
    std::vector<const library::SampleTags*> rowsForFamily(int family) const { return index.rowsInFamily(family); }

    /** The start-up load: the served history, then the table with the name parser and the
        vocabulary brought up to date (saved only when a row changed), the folders, and folders
        adopted for rows under none. */
    void load();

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
    juce::File fileNamed(const char* name) const;
    bool hasFolder(const juce::File& folder) const;
    std::string readWithin(const juce::File& file, int64_t maxBytes, bool& refused) const;
    bool clearForSave(const juce::File& file, bool& refused) const;

    juce::File home;
    // A file refused at its last load, still where it was: the next save moves it aside first.
    bool tagsRefused = false, foldersRefused = false, vocabRefused = false;
    bool tagsSaved = true;
};

/** The crates of a build from this library's rows. */
inline std::array<library::Crate, library::kCrateSlots> cratesForSheet(const TagLibrary& library,
                                                                       const library::SheetHead& sheet, int32_t seed,
                                                                       const library::ServedHistory* served)
{
    return library::cratesForSheet(library.index, sheet, seed, served);
}
} // namespace corvel::ui
