#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvel::library
{
/** The library's key of a file path: backslashes become "/", as UTF-8 bytes. */
std::string pathKey(const juce::String& path);

/** A folder as a prefix that matches whole folders only: backslashes become "/", plus a final "/". */
juce::String folderPrefix(const juce::String& folder);
} // namespace corvel::library
