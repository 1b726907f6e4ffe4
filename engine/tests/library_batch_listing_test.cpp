#include "corvel/library/BatchListing.h"

#include <gtest/gtest.h>

using namespace corvel::library;

TEST(BatchFacts, ProtectedFieldsAreKnownTheRestGuessed)
{
    struct Case
    {
        const char* name;
        SampleTags row;
        std::string known;
        std::string draft;
    };
    SampleTags mixed;
    mixed.kind = tagField<int32_t>(0, 1.0f, TagSource::user);
    mixed.bpm = tagField<int32_t>(124, 0.95f, TagSource::filename);
    mixed.instrument = tagField<int32_t>(11, 0.6f, TagSource::folder);
    mixed.style = tagField<std::string>("dark warm", 0.5f, TagSource::filename);

    SampleTags keyed;
    keyed.kind = tagField<int32_t>(1, 0.89f, TagSource::filename);
    keyed.root = tagField<std::string>("A", 0.9f, TagSource::filename);
    keyed.scale = tagField<std::string>("minor", 0.3f, TagSource::ai);
    keyed.instrument = tagField<int32_t>(12, 0.95f, TagSource::filename);
    keyed.genre = tagField<std::string>("lo-fi", 0.5f, TagSource::ai);
    keyed.genre2 = tagField<std::string>("house", 1.0f, TagSource::user);
    keyed.notes = tagField<std::string>("vinyl", 1.0f, TagSource::user);
    keyed.style = tagField<std::string>("dusty", 0.9f, TagSource::filename);

    SampleTags own = keyed;
    own.userInstrument = tagField<std::string>("rhodes", 0.8f, TagSource::ai);
    own.root = tagField<std::string>("C#", 0.7f, TagSource::ai);
    own.scale = {};

    SampleTags cleared; // cleared by hand: no value, source user
    cleared.genre.setByUser(std::nullopt);
    cleared.bpm.setByUser(std::nullopt);

    const Case cases[] = {
        { "user kind, sure tempo, guessed bass and style", mixed, "{k:loop b:124}", "?{in:bass s:dark,warm}" },
        { "key from the root's field, keys/piano written with _", keyed, "{key:Am in:keys_piano}",
          "?{k:oneshot g:lo-fi}" },
        { "a guessed user instrument goes with the guesses", own, "{in:keys_piano}",
          "?{k:oneshot key:C# in:rhodes g:lo-fi}" },
        { "nothing set", cleared, "", "" },
    };
    for (const Case& c : cases)
    {
        const auto [known, draft] = factBraces(c.row);
        EXPECT_EQ(known, c.known) << c.name;
        EXPECT_EQ(draft, c.draft) << c.name;
    }
    EXPECT_EQ(confidentFacts(mixed), "k:loop b:124");
    EXPECT_EQ(draftFacts(mixed), "in:bass s:dark,warm");
}

TEST(BatchListing, HeadingsNumbersAndBraces)
{
    EXPECT_EQ(batchListing({}), "");
    const std::vector<BatchLine> lines = {
        { "Drums/Kicks", "Kick Hard 01", "{k:oneshot}", "?{in:kick}" },
        { "Drums/Kicks", "Kick Soft", "", "" },
        { "", "Loose Loop", "", "?{k:loop}" },
        { "Drums/Kicks", "Kick 3", "{b:120}", "" },
    };
    EXPECT_EQ(batchListing(lines), "# Drums/Kicks\n"
                                   "1 Kick Hard 01 {k:oneshot} ?{in:kick}\n"
                                   "2 Kick Soft\n"
                                   "# (root)\n"
                                   "3 Loose Loop ?{k:loop}\n"
                                   "# Drums/Kicks\n"
                                   "4 Kick 3 {b:120}\n");
}
