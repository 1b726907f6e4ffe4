#include "corvel/io/Paths.h"

#include "corvel/io/Utf8Text.h"

namespace corvel::library
{
namespace
{
/** The folder with "/" separators and without separators at its end: "/srv/loops/" and
    "/srv/loops" are one folder. The root keeps its one separator. */
juce::String plainFolder(const juce::String& folder)
{
    juce::String plain = folder.replaceCharacter('\\', '/');
    while (plain.length() > 1 && plain.endsWithChar('/'))
        plain = plain.dropLastCharacters(1);
    return plain;
}
} // namespace

bool isUsablePath(std::string_view path) { return ! path.empty() && io::isValidUtf8(path); }

std::string pathKey(const juce::String& path) { return path.replaceCharacter('\\', '/').toStdString(); }

juce::String folderPrefix(const juce::String& folder)
{
    const juce::String plain = plainFolder(folder);
    return plain == "/" ? plain : plain + "/";
}

bool sameFolder(const juce::String& a, const juce::String& b)
{
    const juce::String x = plainFolder(a), y = plainFolder(b);
    return juce::File::areFileNamesCaseSensitive() ? x == y : x.equalsIgnoreCase(y);
}

juce::String lastPathComponent(const juce::String& path)
{
    // A folder named with its separator at the end is named by the component before it.
    juce::String trimmed = path;
    while (trimmed.length() > 1 && (trimmed.endsWithChar('/') || trimmed.endsWithChar('\\')))
        trimmed = trimmed.dropLastCharacters(1);
    const int cut = juce::jmax(trimmed.lastIndexOfChar('/'), trimmed.lastIndexOfChar('\\'));
    return cut < 0 || trimmed.length() == 1 ? trimmed : trimmed.substring(cut + 1);
}
} // namespace corvel::library
