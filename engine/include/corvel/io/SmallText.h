#pragma once
// Reading the small text files Corvel keeps beside its settings. Each is read only as far as
// its use needs, so an outsized file neither delays the caller nor stays in memory, and only a
// regular file is read: a named pipe, a socket or a device in its place reads as a missing file
// and leaves a log line.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvel::io
{
/** The file as a stream when it is a regular file; otherwise null, and, unless it is simply
    missing, one log line saying what stands there instead. */
std::unique_ptr<juce::InputStream> openRegular(const juce::File& file);

/** The file's first line without its line end, reading at most `maxBytes`; empty when the file
    is missing or unreadable. */
juce::String readFirstLine(const juce::File& file, int64_t maxBytes = 1024);

/** The first `maxLines` non-empty lines (line ends removed), reading at most `maxBytes`; a line
    the limit cuts is left out. */
juce::StringArray readFirstLines(const juce::File& file, int maxLines, int64_t maxBytes);

/** The file's bytes as they are; empty when the file is missing. Nothing when it holds more than
    `maxBytes` (never read further than one byte past that, whatever its length says), and nothing
    when something stands there that cannot be read (a folder, a pipe, a device, a file this user
    may not read), so a caller never takes such a file for an empty one. `problem`, when given,
    says why it could not be read (empty when it was only too large), and the caller then logs it
    in its own words; otherwise the reason goes to the log, once. */
std::optional<std::string> readBytesWithin(const juce::File& file, int64_t maxBytes, juce::String* problem = nullptr);

/** The file's last `maxBytes` bytes as they are; when that cuts into the file, the cut line
    before the first line feed is left out. Empty when missing or unreadable. */
std::string readTail(const juce::File& file, int64_t maxBytes);

/** The same from an open stream (its length as it reports it), reading at most `maxBytes` + 1. */
std::string readTail(juce::InputStream& in, int64_t maxBytes);

/** The recent projects "recent-projects.txt" keeps, and the most ever read from it. */
inline constexpr int kRecentProjectsKept = 8;

/** The first kRecentProjectsKept paths of a recent-projects file, reading no more than that
    many paths of the longest length can take. */
juce::StringArray readRecentProjects(const juce::File& file);
} // namespace corvel::io
