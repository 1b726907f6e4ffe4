#include "corvel/ui/ai/TagChoices.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"

namespace corvel::ui
{
juce::StringArray genreChoices()
{
    juce::StringArray items{ juce::String::fromUTF8("—") };
    for (const auto genre : library::kGenres)
        items.add(juce::String(genre.data(), genre.size()));
    return items;
}

juce::StringArray rootChoices()
{
    return { juce::String::fromUTF8("—"), "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

std::string sharpRoot(const std::string& root)
{
    static const std::pair<const char*, const char*> flats[]
        = { { "Db", "C#" }, { "Eb", "D#" }, { "Gb", "F#" }, { "Ab", "G#" }, { "Bb", "A#" } };
    for (const auto& [flat, sharp] : flats)
        if (root == flat)
            return sharp;
    return root;
}

int genreIndex(const std::string& genre)
{
    return std::max(0, genreChoices().indexOf(corvel::io::decodeUtf8(genre), false, 1));
}

int rootIndex(const std::string& root)
{
    return std::max(0, rootChoices().indexOf(corvel::io::decodeUtf8(sharpRoot(root)), false, 1));
}

std::vector<std::string> parseAliases(const juce::String& text)
{
    std::vector<std::string> out;
    for (const auto& piece : juce::StringArray::fromTokens(text, ",;", ""))
        if (const auto trimmed = piece.trim(); trimmed.isNotEmpty())
            out.push_back(trimmed.toStdString());
    return out;
}
} // namespace corvel::ui
