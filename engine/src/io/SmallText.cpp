#include "corvel/io/SmallText.h"

#include "corvel/io/Utf8Text.h"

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
juce::StringArray readRecentProjects(const juce::File& file)
{
    // A path is at most 4096 bytes, and each line may end in CR LF.
    constexpr int64_t kMaxBytes = int64_t(kRecentProjectsKept) * (4096 + 2);
    return readFirstLines(file, kRecentProjectsKept, kMaxBytes);
}
} // namespace corvel::io
