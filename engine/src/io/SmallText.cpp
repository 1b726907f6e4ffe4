#include "corvel/io/SmallText.h"

#include "corvel/io/Utf8Text.h"

#include <algorithm>

namespace corvel::io
{
namespace
{
// The bytes from the start of the file, at most `maxBytes`, and whether the file goes on.
juce::String readStart(const juce::File& file, int64_t maxBytes, bool& cut)
{
    cut = false;
    juce::FileInputStream in(file);
    if (! in.openedOk() || maxBytes <= 0)
        return {};
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, (::ssize_t) maxBytes);
    cut = ! in.isExhausted();
    return decodeText(bytes.getData(), bytes.getSize());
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
std::optional<std::string> readBytesWithin(const juce::File& file, int64_t maxBytes)
{
    if (file.getSize() > maxBytes)
        return std::nullopt;
    juce::FileInputStream in(file);
    if (! in.openedOk())
        return std::string {};
    // The file may have grown since its length was asked: one byte past the limit tells.
    std::string bytes(size_t(std::max<int64_t>(0, std::min<int64_t>(in.getTotalLength(), maxBytes))) + 1, '\0');
    const int got = in.read(bytes.data(), int(bytes.size()));
    if (int64_t(got) > maxBytes)
        return std::nullopt;
    bytes.resize(size_t(std::max(0, got)));
    return bytes;
}

std::string readTail(const juce::File& file, int64_t maxBytes)
{
    juce::FileInputStream in(file);
    if (! in.openedOk() || maxBytes <= 0)
        return {};
    const int64_t length = in.getTotalLength();
    // One byte before the window as well: whether it is a line feed tells if the first line is whole.
    const int64_t start = std::max<int64_t>(0, length - maxBytes - 1);
    if (! in.setPosition(start))
        return {};
    std::string bytes(size_t(length - start), '\0');
    const int got = in.read(bytes.data(), int(bytes.size()));
    bytes.resize(size_t(std::max(0, got)));
    if (start > 0 || int64_t(bytes.size()) > maxBytes)
    {
        const size_t feed = bytes.find('\n');
        bytes.erase(0, feed == std::string::npos ? bytes.size() : feed + 1);
    }
    return bytes;
}

juce::StringArray readRecentProjects(const juce::File& file)
{
    // A path is at most 4096 bytes, and each line may end in CR LF.
    constexpr int64_t kMaxBytes = int64_t(kRecentProjectsKept) * (4096 + 2);
    return readFirstLines(file, kRecentProjectsKept, kMaxBytes);
}
} // namespace corvel::io
