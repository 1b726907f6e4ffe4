#include "corvel/ui/Theme.h"

#include "corvel/app/AppData.h"
#include "corvel/io/SmallText.h"

namespace theme
{
namespace
{
const Palette kDark{
    juce::Colour(0xff15171c), juce::Colour(0xff1f232b), juce::Colour(0xffe8eaf0), juce::Colour(0xff8a91a1),
    juce::Colour(0xffed5a6d), juce::Colour(0xff5ae3ae), juce::Colour(0xfff3ac49),
};

// The status colours are darker here so that they stay readable on a pale background.
const Palette kLight{
    juce::Colour(0xfff1f2f5), juce::Colour(0xffffffff), juce::Colour(0xff1b1e24), juce::Colour(0xff5f6675),
    juce::Colour(0xffc9283d), juce::Colour(0xff12a070), juce::Colour(0xffb8730f),
};

Mode current = Mode::dark;
} // namespace

Mode modeFromText(const juce::String& text)
{
    return text.trim().equalsIgnoreCase("LIGHT") ? Mode::light : Mode::dark;
}

void loadMode()
{
    const auto folder = corvel::appDataFolder();
    const auto file = folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("display.txt");
    setMode(file.existsAsFile() ? modeFromText(corvel::io::readFirstLine(file)) : Mode::dark);
}

void setMode(Mode mode)
{
    current = mode;
}

Mode mode()
{
    return current;
}

const Palette& colours()
{
    return current == Mode::light ? kLight : kDark;
}

juce::Colour windowBackground()
{
    return colours().windowBackground;
}
} // namespace theme
