#include "corvel/project/ProjectFile.h"

#include "corvel/io/FolderEntries.h"
#include "corvel/io/TextFiles.h"
#include "corvel/platform/Platform.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"
#include "corvel/project/ScenesJson.h"
#include "corvel/project/SessionJson.h"

#include "JsonSink.h"
#include "ProjectWriters.h"

#include <algorithm>

namespace corvel::project
{
namespace
{
// The fewest bytes a note and a player take in the text: a note on its six lines (its four keys
// at their indent, the shallowest numbers "0.0" and "0") is never under 100, a player's sixty
// keys never under 600.
constexpr int64_t kFewestNoteBytes = 100, kFewestPlayerBytes = 600;
// What they usually take, to reserve the text once.
constexpr int64_t kUsualNoteBytes = 150, kUsualPlayerBytes = 2400;

struct Counts
{
    int64_t notes = 0, players = 0;

    void add(const SessionData& s)
    {
        players += int64_t(s.players.size());
        for (const auto& p : s.players)
            notes += int64_t(p.notes.size() + p.fill.size());
    }
};

Counts countsOf(const SessionData& session, const SceneGrid* grid)
{
    Counts counts;
    counts.add(session);
    if (grid != nullptr)
        for (const auto& cell : grid->cells)
            if (cell.used)
            {
                counts.add(cell.session);
                for (size_t p = 0; p < cell.fills.size(); ++p)
                    counts.notes += int64_t(cell.fills[p].size() + cell.variant[p].size());
            }
    return counts;
}
} // namespace

bool exceedsSaveLimit(const SessionData& session, const SceneGrid* grid)
{
    const auto counts = countsOf(session, grid);
    return counts.notes * kFewestNoteBytes + counts.players * kFewestPlayerBytes > kMaxProjectBytes;
}

std::string documentText(const SessionData& session, const SceneGrid* grid)
{
    const auto counts = countsOf(session, grid);
    std::string text;
    text.reserve(size_t(std::min<int64_t>(counts.notes * kUsualNoteBytes + counts.players * kUsualPlayerBytes + 4096,
                                          kMaxProjectBytes + 1)));
    TextSink sink(text);
    sink.beginObject();
    writeSessionFields(sink, session);
    if (grid != nullptr && ! isFreshGrid(*grid))
    {
        sink.key("scenes");
        writeScenes(sink, *grid);
    }
    sink.endObject();
    return text;
}

juce::String toJson(const SessionData& session, const SceneGrid* grid)
{
    const auto text = documentText(session, grid);
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

namespace
{
/** Why a text that read as JSON, or did not, is no project; never empty. */
juce::String notAProject(const juce::Result& parsed, const juce::var& root)
{
    if (parsed.failed())
        return parsed.getErrorMessage().isNotEmpty() ? parsed.getErrorMessage() : "it is not JSON";
    // The parser takes nothing but an object or a list at the top.
    return root.isVoid() ? "it is empty" : "it holds a list, not a JSON object";
}

bool fromParsed(const juce::Result& parsed, const juce::var& root, SessionData& out, juce::String& error,
                SceneGrid* grid)
{
    if (parsed.failed() || ! isJsonObject(root))
    {
        error = "not a project file: " + notAProject(parsed, root);
        return false;
    }

    // Read into copies, so a refusal leaves the open project exactly as it was.
    SessionData session;
    if (! sessionFromJson(root, session, error))
        return false;
    SceneGrid scenes;
    if (grid != nullptr && isJsonObject(root["scenes"]))
        scenesFromJson(root["scenes"], scenes);

    out = std::move(session);
    if (grid != nullptr)
        *grid = std::move(scenes);
    return true;
}
} // namespace

bool fromJson(const juce::String& text, SessionData& out, juce::String& error, SceneGrid* grid)
{
    juce::var root;
    const auto parsed = parseJson(text, root, kMaxProjectBytes, kMaxJsonDepth, kMaxProjectValues);
    return fromParsed(parsed, root, out, error, grid);
}

bool load(const juce::File& file, SessionData& out, juce::String& error, SceneGrid* grid)
{
    const auto problem = platform::readingProblem(file);
    if (problem == "missing" || problem == "a folder, not a file")
    {
        error = "no such project: " + file.getFullPathName();
        return false;
    }
    if (problem.isNotEmpty())
    {
        error = "could not read " + file.getFullPathName() + ": " + problem;
        return false;
    }
    if (file.getSize() > kMaxProjectBytes)
    {
        error = file.getFileName() + " is larger than the " + juce::String(kMaxProjectBytes / (1024 * 1024))
                + " MB a project may be";
        return false;
    }
    juce::var root;
    const auto parsed = readJsonFile(file, root, kMaxProjectBytes, kMaxProjectValues);
    if (! fromParsed(parsed, root, out, error, grid))
        return false;
    removeSaveLeftovers(file);
    return true;
}

juce::File backupFileFor(const juce::File& file) { return file.getSiblingFile(file.getFileName() + ".bak"); }

namespace
{
constexpr const char* kSaving = ".saving-";

/** A hidden sibling of its own for each file a save writes, named so a later save knows it. */
juce::File savingSibling(const juce::File& file)
{
    return file.getSiblingFile("." + file.getFileName() + kSaving
                               + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
}

bool isHex(const juce::String& text) { return text.isNotEmpty() && text.containsOnly("0123456789abcdef"); }

/** What a save killed on its way left beside `file`: this version's siblings, and the hidden
    temporary files of earlier versions (".<name>_temp<hex>.corvel"). */
bool isLeftover(const juce::String& name, const juce::File& file)
{
    if (name.startsWith("." + file.getFileName() + kSaving)
        || name.startsWith("." + backupFileFor(file).getFileName() + kSaving))
        return true;
    const auto earlier = "." + file.getFileNameWithoutExtension() + "_temp";
    const auto extension = file.getFileExtension();
    return name.startsWith(earlier) && name.endsWith(extension) && name.length() > earlier.length() + extension.length()
           && isHex(name.substring(earlier.length(), name.length() - extension.length()));
}

juce::String megabytes(int64_t bytes) { return juce::String(double(bytes) / (1024.0 * 1024.0), 1) + " MB"; }

/** Makes "<name>.bak" the project as it is on disk: through a hidden sibling (a second name for
    the same file where the file system allows it, else a copy), which then replaces the old
    backup in one rename. A kill at any moment leaves the old backup or the new one, never a
    part of either. */
void refreshBackup(const juce::File& file)
{
    const auto backup = backupFileFor(file);
    const auto staging = savingSibling(backup);
    const bool made = platform::linkOrCopy(file, staging);
    // A failed backup does not stop the save. A rename between two names of one file (a save
    // killed once the backup named the project's file) does nothing and leaves the staging.
    if (! made || ! platform::replaceFileDurably(staging, backup) || staging.exists())
        staging.deleteFile();
}
} // namespace

void removeSaveLeftovers(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (file.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;
    // The system's own listing: JUCE's folder iterator overflows the heap on a name that is not
    // UTF-8, and no leftover of this project's is named so.
    for (const auto& sibling : platform::readFolder(folder).files)
        if (isLeftover(sibling.getFileName(), file))
            sibling.deleteFile();
}

bool saveText(const juce::File& file, const std::string& text, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
    {
        error = "could not write " + file.getFullPathName();
        return false;
    }
    if (int64_t(text.size()) > kMaxProjectBytes)
    {
        error = "the project is too large to save: " + megabytes(int64_t(text.size())) + ", more than the "
                + juce::String(kMaxProjectBytes / (1024 * 1024)) + " MB Corvel can open again; " + file.getFileName()
                + " on disk is kept as it was";
        return false;
    }
    removeSaveLeftovers(file);
    const auto fresh = savingSibling(file);
    // The new text first, whole and on the disk (a power cut after the rename must not find the
    // name on an empty file); only then does the old backup make way, and the new file last, each
    // rename synced to the disk with its folder.
    if (! io::writeWholeDurably(fresh, text))
    {
        error = "could not write " + file.getFullPathName();
        return false;
    }
    if (platform::readingProblem(file).isEmpty())
        refreshBackup(file);
    if (platform::replaceFileDurably(fresh, file))
        return true;
    fresh.deleteFile();
    error = "could not write " + file.getFullPathName();
    return false;
}

bool save(const juce::File& file, const SessionData& session, juce::String& error, const SceneGrid* grid,
          juce::String* written)
{
    // Refused before a byte is printed when even its shortest text would be too long: printing
    // it would hold the window for seconds only to refuse it.
    if (exceedsSaveLimit(session, grid))
    {
        error = "the project is too large to save: more than the " + juce::String(kMaxProjectBytes / (1024 * 1024))
                + " MB Corvel can open again; " + file.getFileName() + " on disk is kept as it was";
        return false;
    }
    const auto text = documentText(session, grid);
    if (! saveText(file, text, error))
        return false;
    if (written != nullptr)
        *written = juce::String::fromUTF8(text.data(), (int) text.size());
    return true;
}
} // namespace corvel::project
