#pragma once
// The musician's API keys, each sealed for the current user in a file of its own under the
// app-data folder's "keys" folder. Keys never appear in any settings file or log.

#include <juce_core/juce_core.h>

namespace corvel::ui
{
/** appDataFolder()/"keys"/<name>".dpapi". */
juce::File keyFile(const juce::String& name);

/** Seals and stores the key (an empty key removes the file and returns true). The new file
    replaces the old one only once it is sealed and written whole, so a failure keeps the old key
    and returns false. Key files are readable by the user alone. */
bool writeKey(const juce::String& name, const juce::String& key);

/** The stored key; empty when there is none, it cannot be opened, or "CORVEL_NO_KEYCHAIN" is set. */
juce::String readKey(const juce::String& name);

/** Deletes the key's file. */
void removeKey(const juce::String& name);
} // namespace corvel::ui
