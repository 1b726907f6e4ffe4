#pragma once
// A fresh folder in the system temp folder, made atomically (mkdtemp): test processes run side by
// side, and two of them must never be handed the same "nonexistent" name.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace corvel::test
{
inline juce::File makeTempFolder(const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getChildFile(prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return juce::File(juce::String(pattern));
}
} // namespace corvel::test
