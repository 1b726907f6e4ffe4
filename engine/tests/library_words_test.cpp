#include "corvel/library/CanonicalWords.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace corvel::library;

namespace
{
std::string optText(const std::optional<int32_t>& v) { return v ? std::to_string(*v) : "none"; }

// Each operation turns its text into a text, so every case fits one table.
const std::map<std::string, std::function<std::string(const std::string&)>> kOps = {
    { "fold", [](const std::string& s) { return normaliseWord(s); } },
    { "genre", [](const std::string& s) { return canonicalGenre(s); } },
    { "style", [](const std::string& s) { return canonicalStyle(s); } },
    { "styleText", [](const std::string& s) { return styleText(splitWords(s)); } },
    { "instrument", [](const std::string& s) { return std::to_string(instrumentIndex(s)); } },
    { "pitch", [](const std::string& s) { return std::to_string(pitchClass(s)); } },
    { "scaleFamily", [](const std::string& s) { return std::string(scaleFamily(s)); } },
    { "kindName", [](const std::string& s) { return std::string(kindName(std::stoi(s))); } },
    { "kindText", [](const std::string& s) { return optText(csvKind(s)); } },
    { "bpmText", [](const std::string& s) { return optText(csvBpm(s)); } },
};

struct Case
{
    const char* op;
    const char* input;
    const char* expected;
};

const Case kCases[] = {
    { "fold", "Drum_&_Bass", "drumbass" },
    { "fold", "Drum and Bass", "drumandbass" },
    { "fold", "Hip Hop", "hiphop" },
    { "genre", "Drum_&_Bass", "drum-and-bass" },
    { "genre", "Drum and Bass", "drum-and-bass" },
    { "genre", "Hip Hop", "hip-hop" },
    { "genre", "LoFi", "lo-fi" },
    { "genre", "deep house", "house" },
    { "genre", "uk garage", "garage" },
    { "genre", "R&B", "soul" },
    { "genre", "nu disco", "disco" },
    { "genre", "metal", "rock" },
    { "genre", "latin jazz", "world" },
    { "genre", "Afro + Drill", "afrobeat" },
    { "genre", "", "" },
    { "genre", "-", "" },
    { "genre", "&&&", "" },
    { "genre", "polka", "" },
    { "style", "gtrs", "guitar" },
    { "style", "Lo Fi", "lo-fi" },
    { "style", "LoFi", "lo-fi" },
    { "style", "funk", "funky" },
    { "style", "house", "" },
    { "style", "", "" },
    { "styleText", "dark Dark gtr xyz warm wide deep soft", "dark guitar warm wide deep" },
    { "styleText", "xyz house", "" },
    { "styleText", "", "" },
    { "instrument", "_FX_", "17" },
    { "instrument", "Keys/Piano", "12" },
    { "instrument", "top loops", "8" },
    { "instrument", "Drum-Loops", "9" },
    { "instrument", "kick drum", "-1" },
    { "instrument", "___", "-1" },
    { "instrument", "", "-1" },
    { "pitch", "Bb", "10" },
    { "pitch", "E#", "5" },
    { "pitch", "Cb", "11" },
    { "pitch", "f#", "6" },
    { "pitch", "A#m", "10" },
    { "pitch", "G", "7" },
    { "pitch", "H", "-1" },
    { "pitch", "Am", "-1" },
    { "pitch", "", "-1" },
    { "scaleFamily", "mixolydian", "major" },
    { "scaleFamily", "dorian", "minor" },
    { "scaleFamily", "Major", "minor" },
    { "scaleFamily", "", "minor" },
    { "kindName", "2", "one-shot" },
    { "kindName", "0", "loop" },
    { "kindText", "LOOP", "0" },
    { "kindText", "oneshot", "1" },
    { "kindText", "ONE-SHOT", "1" },
    { "kindText", "unknown", "none" },
    { "kindText", "one shot", "none" },
    { "kindText", "", "none" },
    { "bpmText", "120.5", "120" },
    { "bpmText", " 120", "none" },
    { "bpmText", "0", "none" },
    { "bpmText", "-5", "none" },
    { "bpmText", "abc", "none" },
    { "bpmText", "174bpm", "174" },
    { "bpmText", "99999999999", "none" },
};
} // namespace

TEST(CanonicalWords, CaseTable)
{
    for (const auto& c : kCases)
        EXPECT_EQ(kOps.at(c.op)(c.input), c.expected) << c.op << "(\"" << c.input << "\")";
}

TEST(CanonicalWords, SplitWordsSkipsEmptyPieces)
{
    EXPECT_EQ(splitWords("  dark   warm "), (std::vector<std::string>{ "dark", "warm" }));
    EXPECT_TRUE(splitWords("").empty());
}
