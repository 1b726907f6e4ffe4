#include "corvel/io/TextFiles.h"

#include "corvel/platform/Platform.h"

namespace corvel::io
{
juce::String toCrlf(const juce::String& text)
{
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

bool writeTextReplacing(const juce::File& target, const juce::String& text, const juce::File& sibling)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;

    bool written = false;
    {
        sibling.deleteFile();
        juce::FileOutputStream out(sibling, 16384);
        if (out.openedOk())
        {
            const auto* utf8 = text.toRawUTF8();
            written = out.write(utf8, text.getNumBytesAsUTF8());
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    if (written && platform::replaceFile(sibling, target))
        return true;
    sibling.deleteFile();
    return false;
}

bool writeTextReplacing(const juce::File& target, const juce::String& text)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    return writeTextReplacing(target, text, temp.getFile());
}
} // namespace corvel::io
