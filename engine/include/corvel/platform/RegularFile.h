#pragma once
// Every file Corvel reads from the musician's folders is opened here. A named pipe, a socket or
// a device can stand where a settings file or a sample should be (a sync tool, a copied folder, a
// link to /dev/zero): opening a pipe for reading waits for a writer that never comes, and a
// device never ends. Only regular files are opened, and they are opened without waiting.

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel::platform
{
/** Why `file` cannot be read as a file, in a few words for a log line ("a named pipe, not a
    file", "missing", "unreadable for this user"); empty when it is a regular file (links
    followed) that this user may read. Opens nothing. */
juce::String readingProblem(const juce::File& file);

/** Whether `file` itself (not a link) is a regular file that belongs to this user: what Corvel
    wrote itself into a folder that every user writes to, such as the temporary folder. */
bool isOwnRegularFile(const juce::File& file);

/** Copies a regular file through openForReading into `target` (created or replaced); false,
    with nothing left at `target`, when it is no regular file or any write fails. */
bool copyRegularFile(const juce::File& file, const juce::File& target);

/** A stream over a regular file, or null with `problem` set as readingProblem says. A file that
    is swapped for something else between the look and the open is refused as well. */
std::unique_ptr<juce::InputStream> openForReading(const juce::File& file, juce::String& problem);
} // namespace corvel::platform
