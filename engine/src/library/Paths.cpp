#include "corvel/library/Paths.h"

namespace corvel::library
{
std::string pathKey(const juce::String& path)
{
    return path.replaceCharacter('\\', '/').toStdString();
}

juce::String folderPrefix(const juce::String& folder)
{
    return folder.replaceCharacter('\\', '/') + "/";
}

bool sameFolder(const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase(b);
}

juce::String lastPathComponent(const juce::String& path)
{
    const int cut = juce::jmax(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    return cut < 0 ? path : path.substring(cut + 1);
}
} // namespace corvel::library
