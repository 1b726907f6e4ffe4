#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/Sheets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace corvel::library;

namespace
{
// The table order callers rely on.
const char* const kExpectedPaths[] = {
    "genres/disco.md",        "genres/drum-and-bass.md", "genres/funk.md",         "genres/hip-hop.md",
    "genres/house.md",        "genres/hyperpop.md",      "genres/lo-fi.md",        "genres/psychedelic.md",
    "genres/rock.md",         "genres/techno.md",        "prompts/roles/bass.md",  "prompts/roles/chords.md",
    "prompts/roles/drums.md", "prompts/roles/melody.md", "prompts/roles/other.md", "prompts/producer.md",
    "prompts/writer.md",
};

std::string readSourceFile(const std::string& relativePath)
{
    std::ifstream in(std::string(CORVEL_DOCS_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find("\r\n")); }
} // namespace

TEST(EmbeddedDocs, TableHoldsEverySourceFileByteForByteInOrder)
{
    ASSERT_EQ(kEmbeddedDocCount, std::size(kExpectedPaths));
    for (size_t i = 0; i < kEmbeddedDocCount; ++i)
    {
        const EmbeddedDoc& doc = kEmbeddedDocs[i];
        SCOPED_TRACE(doc.path);
        EXPECT_STREQ(doc.path, kExpectedPaths[i]);
        const std::string source = readSourceFile(kExpectedPaths[i]);
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(std::string_view(doc.text, doc.size), source);
        EXPECT_EQ(doc.text[doc.size], '\0');
    }
}

TEST(EmbeddedDocs, EveryLineEndsInCrLf)
{
    // A checkout or an editor that rewrites line ends would change what the model is sent.
    for (const EmbeddedDoc& doc : kEmbeddedDocs)
    {
        const std::string_view text(doc.text, doc.size);
        SCOPED_TRACE(doc.path);
        for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at byte " << at;
        EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
    }
}

TEST(EmbeddedDocs, TitleLines)
{
    const std::pair<const char*, const char*> cases[] = {
        { "genres/disco.md", "# Disco — genre sheet" },
        { "genres/drum-and-bass.md", "# Drum and bass — genre sheet" },
        { "genres/funk.md", "# Funk — genre sheet" },
        { "genres/hip-hop.md", "# Hip-hop — genre sheet" },
        { "genres/house.md", "# House — genre sheet" },
        { "genres/hyperpop.md", "# Hyperpop — genre sheet" },
        { "genres/lo-fi.md", "# Lo-fi — genre sheet" },
        { "genres/psychedelic.md", "# Psychedelic — genre sheet (psytrance and goa)" },
        { "genres/rock.md", "# Rock — genre sheet" },
        { "genres/techno.md", "# Techno — genre sheet" },
        { "prompts/roles/bass.md", "# The bass player — role file" },
        { "prompts/roles/chords.md", "# The chords player — role file" },
        { "prompts/roles/drums.md", "# The drum programmer — role file" },
        { "prompts/roles/melody.md", "# The lead writer — role file" },
        { "prompts/roles/other.md", "# The atmosphere player — role file" },
        { "prompts/producer.md", "# The executive producer — system prompt, v2 (live since 2026-09-15)" },
        { "prompts/writer.md", "# The writer — system prompt, v2 (live since 2026-09-15)" },
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(firstLine(findDoc(path)), title) << path;
}

TEST(EmbeddedDocs, FindDocMatchesPathsExactly)
{
    const std::string_view producer = findDoc("prompts/producer.md");
    EXPECT_EQ(producer.data(), kEmbeddedDocs[15].text);
    EXPECT_EQ(producer.size(), kEmbeddedDocs[15].size);

    for (const char* miss : { "prompts/producer", "/prompts/producer.md", "", "Prompts/producer.md",
                              "prompts/producer.md ", "prompts\\producer.md", "genres/" })
    {
        const std::string_view found = findDoc(miss);
        EXPECT_EQ(found.data(), nullptr) << '"' << miss << '"';
        EXPECT_EQ(found.size(), 0u);
    }
}

TEST(EmbeddedDocs, GenreAndRoleLookups)
{
    EXPECT_EQ(genreSheet("techno").data(), findDoc("genres/techno.md").data());
    EXPECT_EQ(roleFile("bass").data(), findDoc("prompts/roles/bass.md").data());
    for (const char* miss : { "", "Techno", "techno ", "producer", "roles/bass" })
        EXPECT_EQ(genreSheet(miss).data(), nullptr) << miss;
    for (const char* miss : { "", "Bass", "bass ", "../producer" })
        EXPECT_EQ(roleFile(miss).data(), nullptr) << miss;
}

TEST(EmbeddedDocs, GenreSheetNamesAreTheTenSheetsSorted)
{
    const std::vector<std::string> expected = { "disco",    "drum-and-bass", "funk",        "hip-hop", "house",
                                                "hyperpop", "lo-fi",         "psychedelic", "rock",    "techno" };
    EXPECT_EQ(genreSheetNames(), expected);
    std::set<std::string> paths;
    for (const EmbeddedDoc& doc : kEmbeddedDocs)
        EXPECT_TRUE(paths.insert(doc.path).second) << "duplicate " << doc.path;
}
