#pragma once
// One file's answer from the AI tagger, as its reader hands it over; merged into a row by
// SampleTags::applyAnswer, which never overwrites what is better known.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvel::library
{
struct TagAnswer
{
    std::optional<int32_t> kind; // 0 loop, 1 one-shot
    std::optional<int32_t> bpm;
    std::optional<std::string> root;
    std::optional<std::string> scale;
    std::optional<int32_t> voicing; // 0 mono, 1 poly
    std::optional<int32_t> instrument;
    std::optional<std::string> userInstrument;
    std::optional<std::string> genre;
    std::optional<std::string> genre2;
    std::vector<std::string> style;
    std::optional<std::string> notes;
};
} // namespace corvel::library
