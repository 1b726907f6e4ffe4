#include "corvel/library/Tokens.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
std::string written(const TokenList& tokens)
{
    std::string out;
    for (const auto& t : tokens)
        out += (out.empty() ? "" : "|") + t.first;
    return out;
}
} // namespace

TEST(Tokenizer, CaseTable)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Deep_House-KickLoop 01.wav", "Deep|House|Kick|Loop|01|wav" },
        { "hiHat", "hi|Hat" },
        { "HiHAT", "Hi|HAT" },
        { "DnB", "Dn|B" },
        { "AmChord", "Am|Chord" },
        { "120BPM", "120BPM" },
        { "808Kick", "808Kick" },
        { "kick808Snare", "kick808Snare" },
        { "a  b", "a|b" },
        { "", "" },
        { "__--..", "" },
        { "(x)[y]{z},a&b+c/d\\e", "x|y|z|a|b|c|d|e" },
        { "D:\tTab's#1", "D:\tTab's#1" },
        { "CaféBar", "CaféBar" }, // only an ASCII lower-case letter before the capital splits
        { "Kick.01.wav", "Kick|01|wav" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(written(tokenize(text)), expected) << text;

    const auto t = tokenize("HiHAT Ünter");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].second, "hat");
    EXPECT_EQ(t[2].second, "Ünter") << "only A to Z are lowered";
}

TEST(Tokenizer, ExtensionsAndComponents)
{
    const std::pair<const char*, const char*> names[] = {
        { "loop.wav", "loop" }, { "x.WAV", "x" },         { "take.flac", "take" }, { "song.final", "song" },
        { "Vol.2", "Vol" },     { ".hidden", ".hidden" }, { "name.", "name." },    { "song.master", "song.master" },
        { "a.b-c", "a.b-c" },   { "noext", "noext" },     { "a.b.aiff", "a.b" },
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(stripExtension(name), expected) << name;

    EXPECT_EQ(pathComponents("C:/Samples/./Kicks/..//x.wav"),
              (std::vector<std::string>{ "C:", "Samples", "Kicks", "x.wav" }));
    EXPECT_EQ(pathComponents("C:\\Samples\\.\\Kicks\\..\\\\x.wav"),
              (std::vector<std::string>{ "C:", "Samples", "Kicks", "x.wav" }));
    EXPECT_TRUE(pathComponents("//./..").empty());
}

TEST(Tokenizer, PathTokensNearestFolderFirst)
{
    auto p = tokenizePath("Packs/Deep House/Vol.2/KickLoop_Hard 01.wav");
    EXPECT_EQ(written(p.file), "Kick|Loop|Hard|01");
    EXPECT_EQ(written(p.folders), "Vol|2|Deep|House|Packs");

    p = tokenizePath("/home/mia/Kick.01.wav");
    EXPECT_EQ(written(p.file), "Kick|01");
    EXPECT_EQ(written(p.folders), "mia|home");

    p = tokenizePath("kick.wav");
    EXPECT_EQ(written(p.file), "kick");
    EXPECT_TRUE(p.folders.empty());

    p = tokenizePath("/./");
    EXPECT_TRUE(p.file.empty() && p.folders.empty());
}

TEST(Tokenizer, ContainsJoinsAtMostTwoTokens)
{
    const auto t = tokenize("open hiHat");
    const std::pair<const char*, bool> cases[] = {
        { "hihat", true },      { "openhi", true }, { "open", true },  { "Hat", false },
        { "openhihat", false }, { "", false },      { "hiha", false }, { "hat", true },
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(tokensContain(t, word), expected) << word;
    EXPECT_FALSE(tokensContain({}, "open"));
    EXPECT_TRUE(tokensContain(tokenize("Deep House"), "deephouse"));
}

TEST(Tokenizer, PathWords)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Drums/KICKS/Kick_Hard.wav", "Drums KICKS Kick Hard" },
        { "Kicks/kicks_01.wav", "Kicks 01" },
        { "Packs/Vol.2/Deep.House/Kick.wav", "Packs Vol Deep Kick" },
        { "D:/Samples/Kick.wav", "D: Samples Kick" },
        { "", "" },
        { "//", "" },
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(pathWords(path), expected) << path;

    const std::tuple<const char*, const char*, const char*> under[] = {
        { "D:/Samples/", "D:/Samples/Drums/Kick.wav", "Samples Drums Kick" },
        { "D:\\Samples", "D:\\Samples\\Drums\\Kick.wav", "Samples Drums Kick" },
        { "/home/mia/Music", "/home/mia/Music/Loops/a.wav", "Music Loops a" },
        { "D:/Samples", "D:/SamplesX/a.wav", "D: Samples X a" },
        { "D:/Samples", "D:/Samples/", "D: Samples" },
        { "d:/samples", "D:/Samples/a.wav", "D: Samples a" },
        { "", "D:/Samples/a.wav", "D: Samples a" },
        { "Samples", "Samples/a.wav", "Samples a" },
    };
    for (const auto& [root, path, expected] : under)
        EXPECT_EQ(pathWordsUnder(root, path), expected) << root << " " << path;
}
