#pragma once
// Small texts the build's files share: UTF-8 literals, file names of paths, instrument names.

#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"

#include <juce_core/juce_core.h>

namespace buildtext
{
inline juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

inline juce::String utf8(const std::string& text) { return corvel::io::decodeUtf8(text); }

/** The part of a path after its last "/" or "\"; the whole path without either. */
inline juce::String fileNameOf(const juce::String& path)
{
    const int cut = juce::jmax(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    return path.substring(cut + 1);
}

inline bool isFile(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}

inline juce::String instrumentName(int instrument)
{
    if (instrument < 0 || instrument >= corvel::library::kInstrumentCount)
        return {};
    const auto& name = corvel::library::kInstruments[instrument].name;
    return juce::String(name.data(), name.size());
}

inline juce::String quoted(const juce::String& text) { return "\"" + text + "\""; }

/** Bars of a part: its beats / 4, halves away from zero, kept to 1..8. */
inline int partBars(double beats) { return juce::jlimit(1, 8, (int) std::lround(beats / 4.0)); }
} // namespace buildtext
