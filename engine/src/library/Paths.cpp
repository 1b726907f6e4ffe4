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
} // namespace corvel::library
