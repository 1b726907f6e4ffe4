#include "RoutingFile.h"

#include "corvel/io/AppData.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/SettingsFile.h"

namespace corvel::ui::routing
{
juce::File tableFile(const char* name)
{
    const auto folder = appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile(name);
}

bool saveTable(const juce::File& target, const juce::var& root)
{
    if (target.getFullPathName().isEmpty())
        return false;
    // The rename replaces the old table in one step, so there is never a moment without one.
    const auto sibling = target.getSiblingFile(target.getFileName() + ".tmp");
    return io::writeTextReplacing(target, io::toCrlf(juce::JSON::toString(root)), sibling);
}

juce::var loadTable(const juce::File& source)
{
    return source.getFullPathName().isEmpty() ? juce::var() : project::readSettingsFile(source);
}
} // namespace corvel::ui::routing
