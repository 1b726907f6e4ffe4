#include "corvel/io/TextFiles.h"

#include "corvel/platform/DurableFile.h"
#include "corvel/platform/Platform.h"

namespace corvel::io
{
namespace
{
bool canWriteBeside(const juce::File& target)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    return target.getParentDirectory().createDirectory().wasOk();
}
} // namespace

// Through the bytes: juce::String::replace rebuilds the string at every line, which takes
// minutes on a full project's text.
juce::String toCrlf(const juce::String& text)
{
    const auto bytes = toCrlf(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return juce::String::fromUTF8(bytes.data(), (int) bytes.size());
}

std::string toCrlf(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

bool writeWhole(const juce::File& file, std::string_view bytes)
{
    bool written = false;
    {
        file.deleteFile();
        juce::FileOutputStream out(file, 16384);
        if (out.openedOk())
        {
            // A full disk shows only after the buffer is flushed: check the stream's state then,
            // so that only a complete file counts.
            written = out.write(bytes.data(), bytes.size());
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    if (! written)
        file.deleteFile();
    return written;
}

bool writeWholeDurably(const juce::File& file, std::string_view bytes)
{
    bool written = false;
    {
        file.deleteFile();
        platform::DurableFile out(file);
        written = out.isOpen() && out.write(bytes) && out.finish();
    }
    if (! written)
        file.deleteFile();
    return written;
}

bool writeBytesReplacing(const juce::File& target, std::string_view bytes, const juce::File& sibling)
{
    if (! canWriteBeside(target))
        return false;
    if (writeWhole(sibling, bytes) && platform::replaceFile(sibling, target))
        return true;
    sibling.deleteFile();
    return false;
}

bool writeBytesReplacing(const juce::File& target, std::string_view bytes)
{
    if (! canWriteBeside(target))
        return false;
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    return writeBytesReplacing(target, bytes, temp.getFile());
}

bool writePartsReplacing(const juce::File& target, const std::function<bool(const PartWriter&)>& produce)
{
    if (! canWriteBeside(target))
        return false;
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    const juce::File sibling = temp.getFile();
    bool written = false;
    {
        platform::DurableFile out(sibling);
        written = out.isOpen() && produce([&out](std::string_view part) { return out.write(part); }) && out.finish();
    }
    if (written && platform::replaceFileDurably(sibling, target))
        return true;
    sibling.deleteFile();
    return false;
}

bool writeBytesDurably(const juce::File& target, std::string_view bytes)
{
    return writePartsReplacing(target, [bytes](const PartWriter& write) { return write(bytes); });
}

bool writeTextReplacing(const juce::File& target, const juce::String& text, const juce::File& sibling)
{
    return writeBytesReplacing(target, std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()), sibling);
}

bool writeTextReplacing(const juce::File& target, const juce::String& text)
{
    return writeBytesReplacing(target, std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace corvel::io
