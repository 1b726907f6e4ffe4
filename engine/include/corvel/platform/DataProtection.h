#pragma once
// Sealing small secrets for the current user, in place of an operating-system key store.
// A random per-user master key lives in the user's data folder ($XDG_DATA_HOME/Corvel, else
// ~/.local/share/Corvel), readable by the user alone, and is made on the first protect. Blobs are
// authenticated encryption under it, bound to an entropy text, so another user's master key,
// another entropy or any damage makes opening fail. Nothing here ever prompts or logs.

#include <juce_core/juce_core.h>

namespace corvel::platform
{
/** The per-user base folder for data ($XDG_DATA_HOME when absolute, else ~/.local/share); empty
    when no home folder can be found. */
juce::File userDataBase();

/** Where the master key is kept: userDataBase()/Corvel/"master.key". */
juce::File masterKeyFile();

/** Seals `size` bytes; the blob is self-contained (version, nonce, cipher text and tag). False when
    the master key cannot be read or made. */
bool protectData(const void* data, size_t size, const juce::String& entropy, juce::MemoryBlock& blob);

/** Opens a blob of protectData into `plain` (which the caller wipes after use). False for a blob
    sealed under another master key or entropy, a damaged blob, or no master key. */
bool unprotectData(const juce::MemoryBlock& blob, const juce::String& entropy, juce::MemoryBlock& plain);

/** Writes the bytes, readable and writable by the user alone (mode 0600), through a hidden
    temporary file beside `target` that then replaces it; the old file stays when any step fails. */
bool writePrivateFile(const juce::File& target, const juce::MemoryBlock& data);

/** Overwrites the bytes with zeros in a way the compiler cannot drop. */
void wipe(juce::MemoryBlock& block);
} // namespace corvel::platform
