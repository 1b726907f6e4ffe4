#pragma once
// The plain-text listing of one tagger batch: samples under their folder headings, one numbered
// line each with what is known for sure in "{...}" and what the parser only guessed in "?{...}".

#include "corvel/library/SampleTags.h"

#include <string>
#include <utility>
#include <vector>

namespace corvel::library
{
struct BatchLine
{
    std::string group; // folder heading; empty at the library's root
    std::string name;  // the sample's name as the model should see it
    std::string known; // "{...}" or empty
    std::string draft; // "?{...}" or empty
};

/** "k:loop b:124 key:Am in:bass g:house" from the protected fields (the musician's, or at 0.9
    or more); never style words. Empty when there are none. */
std::string confidentFacts(const SampleTags& row);

/** The same items from the set fields that are not protected, plus "s:" and the style words
    joined by commas. */
std::string draftFacts(const SampleTags& row);

/** The two facts texts framed as "{...}" and "?{...}", each empty when its text is. */
std::pair<std::string, std::string> factBraces(const SampleTags& row);

/** "# group" before each run of one group ("(root)" for none), then "n name known draft". */
std::string batchListing(const std::vector<BatchLine>& lines);
} // namespace corvel::library
