#include "corvel/io/SmallText.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/RegularFile.h"

#include <algorithm>

namespace corvel::io
{
namespace
{
// Large enough that a small file takes one read, small enough never to matter.
constexpr int kChunkBytes = 64 * 1024;

/** Up to `maxBytes` bytes from the stream's position, in chunks, so that a length the file
    system reports wrongly never sizes a buffer. */
std::string readUpTo(juce::InputStream& in, int64_t maxBytes)
{
    std::string bytes;
    while (int64_t(bytes.size()) < maxBytes)
    {
        const size_t had = bytes.size();
        const int want = int(std::min<int64_t>(kChunkBytes, maxBytes - int64_t(had)));
        bytes.resize(had + size_t(want));
        const int got = in.read(bytes.data() + had, want);
        bytes.resize(had + size_t(std::max(0, got)));
        if (got < want)
            break;
    }
    return bytes;
}

// Once: some of these files are read again and again.
void logUnread(const juce::File& file, const juce::String& problem)
{
    diagnostics::logOnce("read: " + file.getFullPathName() + " not read: " + problem);
}
} // namespace

std::unique_ptr<juce::InputStream> openRegular(const juce::File& file)
{
    juce::String problem;
    auto in = platform::openForReading(file, problem);
    // A missing file is the usual first run; anything else standing there is worth a line.
    if (in == nullptr && problem != "missing")
        logUnread(file, problem);
    return in;
}

namespace
{
// The bytes from the start of the file, at most `maxBytes`, and whether the file goes on.
juce::String readStart(const juce::File& file, int64_t maxBytes, bool& cut)
{
    cut = false;
    if (maxBytes <= 0)
        return {};
    const auto in = openRegular(file);
    if (in == nullptr)
        return {};
    auto bytes = readUpTo(*in, maxBytes + 1);
    cut = int64_t(bytes.size()) > maxBytes;
    bytes.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), maxBytes)));
    return decodeText(bytes.data(), bytes.size());
}
} // namespace

juce::String readFirstLine(const juce::File& file, int64_t maxBytes)
{
    bool cut = false;
    const auto text = readStart(file, maxBytes, cut);
    const int end = text.indexOfAnyOf("\r\n");
    return end >= 0 ? text.substring(0, end) : text;
}

juce::StringArray readFirstLines(const juce::File& file, int maxLines, int64_t maxBytes)
{
    bool cut = false;
    const auto text = readStart(file, maxBytes, cut);
    juce::StringArray lines;
    lines.addLines(text);
    // A file that goes on past the limit has its last line cut somewhere in the middle.
    if (cut && ! text.endsWithChar('\n') && ! lines.isEmpty())
        lines.remove(lines.size() - 1);
    lines.removeEmptyStrings(true);
    if (lines.size() > maxLines)
        lines.removeRange(maxLines, lines.size());
    return lines;
}

std::optional<std::string> readBytesWithin(const juce::File& file, int64_t maxBytes, juce::String* problem)
{
    if (problem != nullptr)
        problem->clear();
    juce::String why;
    const auto in = platform::openForReading(file, why);
    if (in == nullptr)
    {
        // Only a file that is not there reads as nothing: one that stands there and cannot be
        // read must never look empty, or its caller would write over what it holds.
        if (why == "missing")
            return std::string{};
        if (problem != nullptr)
            *problem = why;
        else
            logUnread(file, why);
        return std::nullopt;
    }
    if (in->getTotalLength() > maxBytes)
        return std::nullopt;
    // The file may have grown since its length was asked: one byte past the limit tells.
    auto bytes = readUpTo(*in, std::max<int64_t>(0, maxBytes) + 1);
    if (int64_t(bytes.size()) > maxBytes)
        return std::nullopt;
    return bytes;
}

std::string readTail(juce::InputStream& in, int64_t maxBytes)
{
    if (maxBytes <= 0)
        return {};
    const int64_t length = in.getTotalLength();
    // One byte before the window as well: whether it is a line feed tells if the first line is whole.
    const int64_t start = std::max<int64_t>(0, length - maxBytes - 1);
    if (! in.setPosition(start))
        return {};
    auto bytes = readUpTo(in, maxBytes + 1);
    if (start > 0 || int64_t(bytes.size()) > maxBytes)
    {
        const size_t feed = bytes.find('\n');
        bytes.erase(0, feed == std::string::npos ? bytes.size() : feed + 1);
    }
    return bytes;
}

std::string readTail(const juce::File& file, int64_t maxBytes)
{
    const auto in = openRegular(file);
    return in == nullptr ? std::string() : readTail(*in, maxBytes);
}

juce::StringArray readRecentProjects(const juce::File& file)
{
    // A path is at most 4096 bytes, and each line may end in CR LF.
    constexpr int64_t kMaxBytes = int64_t(kRecentProjectsKept) * (4096 + 2);
    return readFirstLines(file, kRecentProjectsKept, kMaxBytes);
}
} // namespace corvel::io
