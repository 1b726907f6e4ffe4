#pragma once
// Library rows for the AI panel's table tests, and reading tags.csv back.

#include "corvel/library/SampleIndex.h"
#include "corvel/library/SampleTags.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace corvel::test
{
inline library::SampleTags rowAt(const std::string& path)
{
    library::SampleTags row;
    row.path = path;
    return row;
}

inline library::SampleTags rowWith(const std::string& path, int instrument, const char* genre = nullptr)
{
    auto row = rowAt(path);
    row.instrument = library::tagField(int32_t(instrument), 0.9f, library::TagSource::filename);
    if (genre != nullptr)
        row.genre = library::tagField(std::string(genre), 0.8f, library::TagSource::ai);
    return row;
}

/** tags.csv as a table again (empty when missing). */
inline library::SampleIndex readTagsCsv(const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return library::SampleIndex::fromCsv(file.loadFileAsString().toStdString());
}
} // namespace corvel::test
