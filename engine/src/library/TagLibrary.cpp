#include "corvel/library/TagLibrary.h"

#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/FolderGroups.h"
#include "corvel/library/RowRefresh.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/library/VocabularyFile.h"
#include "corvel/platform/Platform.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace corvel::ui
{
namespace
{
/** The text with CR LF line ends, or, for an empty text, no file at all; true when the file is
    as asked afterwards (a file that was never there counts as deleted). */
bool writeOrDelete(const juce::File& target, const std::string& text)
{
    if (target == juce::File())
        return false;
    if (text.empty())
        return ! target.existsAsFile() || target.deleteFile();
    return io::writeBytesReplacing(target, io::toCrlf(std::string_view(text)));
}

juce::String fromBytes(std::string_view bytes) { return io::decodeUtf8(bytes); }

std::string keyOf(const juce::File& folder) { return library::pathKey(folder.getFullPathName()); }

juce::String sizeText(int64_t bytes)
{
    constexpr int64_t kKb = 1024, kMb = 1024 * 1024;
    if (bytes >= kMb)
        return juce::String(double(bytes) / double(kMb), 1) + " MB";
    return juce::String((bytes + kKb - 1) / kKb) + " KB";
}

/** The file's bytes; empty, with `refusal` empty, when it is missing or a folder stands there
    (nothing to say: the library simply has none). A file that stands there and cannot be read
    whole, too large or unreadable, is refused: `refusal` says why, the log says so once, and no
    text stands in for it, so nothing is written over it unmoved. */
std::string readWithin(const juce::File& file, int64_t maxBytes, juce::String& refusal)
{
    refusal.clear();
    if (file == juce::File() || file.isDirectory())
        return {};
    juce::String problem;
    if (auto bytes = io::readBytesWithin(file, maxBytes, &problem))
        return std::move(*bytes);
    refusal = problem.isNotEmpty()
                  ? problem
                  : sizeText(file.getSize()) + ", larger than the " + sizeText(maxBytes) + " it may be";
    diagnostics::log("library: " + file.getFileName() + " not read: " + refusal + "; kept as it is");
    return {};
}

/** One line for rows the library keeps but cannot open: their paths are not UTF-8. */
void logUnusableRows(int count, const juce::String& from)
{
    if (count <= 0)
        return;
    diagnostics::log("library: " + juce::String(count) + (count == 1 ? " row" : " rows") + " of " + from
                     + (count == 1 ? " names a path" : " name paths") + " that is not valid UTF-8: kept as "
                     + "written, left out of folders, the kind pass, picks and loads");
}

/** The table through "tags.csv.writing" (itself written through a hidden temporary file), then
    moved over "tags.csv". */
bool writeTable(const juce::File& target, const std::vector<library::SampleTags>& rows)
{
    const juce::File staging = target.getSiblingFile(target.getFileName() + ".writing");
    const bool written = io::writePartsReplacing(
        staging, [&rows](const io::PartWriter& write) { return library::writeTagsFile(rows, write); });
    return written && platform::replaceFileDurably(staging, target);
}
} // namespace

struct TagLibrary::TableRead
{
    library::SampleIndex index;
    juce::String refusal; // why the table was not read; empty when it was (or there is none)
    int unusable = 0;     // rows whose paths are not valid UTF-8
    bool changed = false; // the refresh changed rows, so the table was written again
    bool saved = false;   // ... and that write worked
    double ms = 0;
};

// A reading of the table on its own thread: the thread fills `read`, which the message thread
// takes once it has joined the thread.
struct TagLibrary::Reading
{
    std::thread thread;
    TableRead read;
};

bool TagLibrary::clearForSave(const juce::File& file, bool& refused) const
{
    if (! refused || ! file.existsAsFile())
    {
        refused = false;
        return true;
    }
    const juce::File aside = file.getSiblingFile(file.getFileName() + ".refused").getNonexistentSibling(false);
    if (! file.moveFileTo(aside))
    {
        diagnostics::log("library: " + file.getFileName() + " not saved: the refused file could not be moved aside");
        return false;
    }
    refused = false;
    diagnostics::log("library: the refused " + file.getFileName() + " moved aside as " + aside.getFileName()
                     + " before saving");
    return true;
}

TagLibrary::TagLibrary(juce::File folder) : home(std::move(folder)) {}

TagLibrary::~TagLibrary()
{
    *alive = false; // an arrival still queued finds nobody to tell
    if (reading != nullptr && reading->thread.joinable())
        reading->thread.join();
}

juce::File TagLibrary::fileNamed(const char* name) const
{
    const juce::File base = home == juce::File() ? appDataFolder() : home;
    return base == juce::File() ? juce::File() : base.getChildFile(name);
}

TagLibrary::TableRead TagLibrary::readTable(const juce::File& tags, const library::UserVocab& vocab)
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    TableRead read;
    read.index = library::SampleIndex::fromCsv(readWithin(tags, kMaxTagsBytes, read.refusal));
    read.unusable = library::countUnusablePaths(read.index.rows);
    // In place: the rows keep their positions and paths, so the path index stays as it is. A
    // refused table has no rows, so nothing is written over it.
    read.changed = library::refreshRows(read.index.rows, vocab, library::RefreshSteps::nameAndVocabulary) > 0;
    if (read.changed)
        read.saved = writeTable(tags, read.index.rows);
    read.ms = juce::Time::getMillisecondCounterHiRes() - start;
    return read;
}

void TagLibrary::takeIn(TableRead read) const
{
    table = std::move(read.index);
    tagsRefused = read.refusal.isNotEmpty();
    noteRefusal(tagsFile(), read.refusal);
    if (read.changed)
        tagsSaved = read.saved;
    logUnusableRows(read.unusable, "tags.csv");
}

void TagLibrary::noteRefusal(const juce::File& file, const juce::String& refusal) const
{
    if (refusal.isNotEmpty())
        refusals.emplace_back(file.getFileName(), refusal);
}

juce::String TagLibrary::refusalNote() const
{
    settle();
    if (refusals.empty())
        return {};
    // Files refused for one reason are named together: "tags.csv and vocabulary.txt: unreadable
    // for this user".
    juce::StringArray reasons, groups;
    for (const auto& refused : refusals)
        reasons.addIfNotAlreadyThere(refused.second);
    for (const juce::String& reason : reasons)
    {
        juce::StringArray names;
        for (const auto& [name, why] : refusals)
            if (why == reason)
                names.add(name);
        const auto last = names.strings.getLast();
        names.remove(names.size() - 1);
        groups.add((names.isEmpty() ? last : names.joinIntoString(", ") + " and " + last) + ": " + reason);
    }
    const bool one = refusals.size() == 1;
    return "could not read " + groups.joinIntoString("; ") + juce::String::fromUTF8(" — ")
           + (one ? "kept as it is, and the library goes on without it"
                  : "kept as they are, and the library goes on without them");
}

void TagLibrary::settle() const
{
    if (reading == nullptr)
        return;
    if (reading->thread.joinable())
        reading->thread.join();
    const auto done = std::move(reading);
    diagnostics::log("library: " + juce::String(int64_t(done->read.index.count())) + " rows in from tags.csv, read in "
                     + juce::String(juce::roundToInt(done->read.ms)) + " ms");
    takeIn(std::move(done->read));
}

const library::SampleIndex& TagLibrary::index() const
{
    settle();
    return table;
}

unsigned int TagLibrary::upsert(const std::vector<library::SampleTags>& rows)
{
    settle();
    return table.upsert(rows);
}

void TagLibrary::clear()
{
    settle();
    table.clear();
}

int TagLibrary::removeUnder(std::string_view prefix)
{
    settle();
    return table.removeUnder(prefix);
}

void TagLibrary::load()
{
    settle();
    refusals.clear();
    loadServed();
    // Without a table the vocabulary and folders are still read, so a later save of either
    // keeps what its file holds.
    loadVocab();
    const bool hasTable = tagsFile().existsAsFile();
    if (hasTable)
        takeIn(readTable(tagsFile(), vocab));
    loadFolders();
    if (hasTable)
        adoptFolders();
}

void TagLibrary::startLoad(std::function<void()> onRowsIn)
{
    settle();
    refusals.clear();
    loadServed();
    loadVocab();
    loadFolders();
    if (! tagsFile().existsAsFile())
    {
        if (onRowsIn)
            onRowsIn();
        return;
    }
    rowsArrived = std::move(onRowsIn);
    arrivalDue = true;
    auto fresh = std::make_unique<Reading>();
    try
    {
        fresh->thread = std::thread([this, into = fresh.get(), tags = tagsFile(), words = vocab, token = alive] {
            into->read = readTable(tags, words);
            juce::MessageManager::callAsync([this, token] {
                if (*token)
                    finishLoad();
            });
        });
    }
    catch (const std::system_error&)
    {
        takeIn(readTable(tagsFile(), vocab)); // no thread to be had: read here, as load() does
        finishLoad();
        return;
    }
    reading = std::move(fresh);
}

void TagLibrary::finishLoad()
{
    settle();
    if (! std::exchange(arrivalDue, false))
        return;
    adoptFolders();
    if (const auto tell = std::move(rowsArrived))
        tell();
}

bool TagLibrary::saveTags()
{
    settle();
    tagsSaved = false;
    const juce::File target = tagsFile();
    if (target == juce::File() || ! clearForSave(target, tagsRefused))
        return false;
    tagsSaved = writeTable(target, table.rows);
    return tagsSaved;
}

void TagLibrary::saveFolders()
{
    std::string text;
    for (const juce::File& folder : folders)
        text.append(folder.getFullPathName().toStdString()).append("\n");
    if (const juce::File target = foldersFile(); target != juce::File() && clearForSave(target, foldersRefused))
        io::writeBytesReplacing(target, io::toCrlf(std::string_view(text)));
}

void TagLibrary::loadFolders()
{
    folders.clear();
    juce::StringArray lines;
    juce::String refusal;
    lines.addLines(fromBytes(readWithin(foldersFile(), kMaxFolderListBytes, refusal))); // LF, CR LF and CR alike
    foldersRefused = refusal.isNotEmpty();
    noteRefusal(foldersFile(), refusal);
    for (const juce::String& line : lines)
    {
        const juce::String path = line.trim();
        // A line that is no absolute path would name a folder relative to wherever Corvel was
        // started; such a line is skipped rather than guessed at.
        if (path.isNotEmpty() && juce::File::isAbsolutePath(path))
            folders.emplace_back(path);
    }
}

bool TagLibrary::saveVocab()
{
    if (! clearForSave(vocabFile(), vocabRefused))
        return false;
    return writeOrDelete(vocabFile(), vocab.empty() ? std::string{} : library::formatVocabulary(vocab));
}

void TagLibrary::loadVocab()
{
    juce::String refusal;
    vocab = library::parseVocabulary(readWithin(vocabFile(), kMaxVocabularyBytes, refusal));
    vocabRefused = refusal.isNotEmpty();
    noteRefusal(vocabFile(), refusal);
}

bool TagLibrary::saveServed() { return writeOrDelete(servedFile(), library::servedText(served)); }

void TagLibrary::loadServed()
{
    // Only the newest kServedHistoryLimit entries are kept: the file's end holds them (a path is at
    // most 4096 bytes, with a CR LF). An older, longer history is Corvel's own and is dropped at
    // the next save, as it always was.
    constexpr int64_t kTail = int64_t(library::kServedHistoryLimit) * (4096 + 2);
    served = library::parseServed(io::readTail(servedFile(), kTail));
}

int TagLibrary::reapplyVocab()
{
    settle();
    const auto changed = int(library::refreshRows(table.rows, vocab, library::RefreshSteps::vocabulary));
    if (changed > 0)
        saveTags();
    return changed;
}

int64_t TagLibrary::importTags(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return -1;
    juce::String refusal;
    const std::string text = readWithin(file, kMaxTagsBytes, refusal);
    if (refusal.isNotEmpty())
        return -1;
    const auto rows = library::SampleIndex::fromCsv(text).rows;
    logUnusableRows(library::countUnusablePaths(rows), file.getFileName());
    const auto added = int64_t(upsert(rows));
    saveTags();
    adoptFolders();
    return added;
}

void TagLibrary::adoptFolders()
{
    std::vector<std::string> prefixes;
    for (const juce::File& folder : folders)
        prefixes.push_back(library::folderPrefix(folder.getFullPathName()).toStdString());
    // Only the rows under none of the folders have anything to adopt: the others are left out
    // here already, so a large library lying in its folders copies no paths.
    // A path that is not UTF-8 names no folder JUCE could open: its row adopts none.
    std::vector<std::string> paths;
    for (const library::SampleTags& row : index().rows)
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&row](const std::string& prefix) {
                             return ! prefix.empty() && row.path.compare(0, prefix.size(), prefix) == 0;
                         })
            && library::isUsablePath(row.path))
            paths.push_back(row.path);
    const auto groups = library::foldersToAdopt(paths, prefixes, keyOf(platform::userProfileFolder()));
    if (groups.empty())
        return;
    // A table from another machine names folders that are not here (other drives, other homes):
    // only folders that exist on this machine join the list.
    bool added = false;
    for (const std::string& group : groups)
    {
        bool valid = false;
        const juce::String path = io::decodeUtf8(group, &valid);
        if (valid && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory())
        {
            folders.emplace_back(path);
            added = true;
        }
    }
    if (added)
        saveFolders();
}

std::vector<std::string> TagLibrary::folderList() const
{
    std::vector<std::string> list;
    for (const juce::File& folder : folders)
        list.push_back(keyOf(folder));
    return list;
}

bool TagLibrary::hasFolder(const juce::File& folder) const
{
    return std::any_of(folders.begin(), folders.end(), [&folder](const juce::File& f) {
        return library::sameFolder(f.getFullPathName(), folder.getFullPathName());
    });
}

void TagLibrary::addFolder(const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || hasFolder(folder))
        return;
    folders.push_back(folder);
    saveFolders();
}

void TagLibrary::removeFolder(const juce::File& folder)
{
    const size_t before = folders.size();
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&folder](const juce::File& f) {
                                     return library::sameFolder(f.getFullPathName(), folder.getFullPathName());
                                 }),
                  folders.end());
    if (folders.size() < before)
        saveFolders();
}

void TagLibrary::forgetFolders()
{
    folders.clear();
    saveFolders();
}

int TagLibrary::countRowsUnderFolder(const juce::File& folder) const
{
    const std::string prefix = library::folderPrefix(folder.getFullPathName()).toStdString();
    const auto& rows = index().rows;
    return int(std::count_if(rows.begin(), rows.end(), [&prefix](const library::SampleTags& row) {
        return row.path.compare(0, prefix.size(), prefix) == 0;
    }));
}

void TagLibrary::noteServedPaths(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        library::noteServed(served, path);
    saveServed();
}
} // namespace corvel::ui
