#include "corvel/project/ProjectFile.h"

#include "corvel/io/TextFiles.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"
#include "corvel/project/ScenesJson.h"
#include "corvel/project/SessionJson.h"

namespace corvel::project
{
juce::String toJson(const SessionData& session, const SceneGrid* grid)
{
    auto root = sessionToJson(session);
    if (grid != nullptr && !isFreshGrid(*grid))
        root.getDynamicObject()->setProperty("scenes", scenesToJson(*grid));
    return juce::JSON::toString(root);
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
    if (parsed.failed() || !isJsonObject(root))
    {
        error = "not a project file: " + notAProject(parsed, root);
        return false;
    }

    // Read into copies, so a refusal leaves the open project exactly as it was.
    SessionData session;
    if (!sessionFromJson(root, session, error))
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
    const auto parsed = parseJson(text, root, kMaxProjectBytes);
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
        error = "could not open " + file.getFullPathName() + ": larger than the "
                + juce::String(kMaxProjectBytes / (1024 * 1024)) + " MB a project may be";
        return false;
    }
    juce::var root;
    const auto parsed = readJsonFile(file, root, kMaxProjectBytes);
    return fromParsed(parsed, root, out, error, grid);
}

juce::File backupFileFor(const juce::File& file)
{
    return file.getSiblingFile(file.getFileName() + ".bak");
}

bool save(const juce::File& file, const SessionData& session, juce::String& error, const SceneGrid* grid)
{
    if (file.existsAsFile())
        file.copyFileTo(backupFileFor(file)); // a failed backup must not stop the save

    if (io::writeTextReplacing(file, io::toCrlf(toJson(session, grid))))
        return true;
    error = "could not write " + file.getFullPathName();
    return false;
}
} // namespace corvel::project
