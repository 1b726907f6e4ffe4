#include "corvel/project/RecentProjects.h"

#include "corvel/io/AppData.h"
#include "corvel/platform/Platform.h"

namespace corvel::project
{
juce::File recentProjectsFile()
{
    const auto folder = corvel::appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("recent-projects.txt");
}

juce::StringArray readRecentProjects()
{
    const auto file = recentProjectsFile();
    return file.existsAsFile() ? io::readRecentProjects(file) : juce::StringArray();
}

juce::String recentLabel(const juce::String& path) { return platform::fileStemOf(path); }

bool isOpenable(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}
} // namespace corvel::project
