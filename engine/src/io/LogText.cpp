#include "corvel/io/LogText.h"

namespace corvel::diagnostics
{
juce::String withoutControls(const juce::String& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
        out += control ? juce::juce_wchar(' ') : c;
    }
    return out;
}
} // namespace corvel::diagnostics
