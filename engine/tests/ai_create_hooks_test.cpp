// The start-up hooks that set the CREATE settings: keep, song and energies, fills, and the
// per-slot words with their instruments.

#include "corvel/ai/CreateHooks.h"

#include "corvel/library/UserVocab.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;

TEST(CreateHooks, KeepSongEnergyAndFillsReadTheirValues)
{
    struct Keep
    {
        const char* value;
        bool bpm, key;
    };
    for (const Keep& c : { Keep{ "bpm,key", true, true }, Keep{ "BPM", true, false }, Keep{ "key", false, true },
                           Keep{ "", false, false } })
    {
        CreateSettings s;
        readKeepHook(s, c.value);
        EXPECT_EQ(s.keepBpm, c.bpm) << c.value;
        EXPECT_EQ(s.keepKey, c.key) << c.value;
    }

    CreateSettings s;
    readSongHooks(s, "", "5,5");
    EXPECT_FALSE(s.song);
    readSongHooks(s, "1", "2, 4");
    EXPECT_TRUE(s.song);
    EXPECT_EQ(s.sections, (corvel::library::SectionSwitches{ false, true, true, true, false, false }));
    EXPECT_EQ(s.energies, (corvel::library::PinnedEnergies{ 0, 2, 4, 0, 0, 0 })); // verse, then build-up

    CreateSettings listed;
    readSongHooks(listed, "intro, chorus,bridge,nonsense", "9,1,-3");
    EXPECT_EQ(listed.sections, (corvel::library::SectionSwitches{ true, false, false, true, false, true }));
    EXPECT_EQ(listed.energies, (corvel::library::PinnedEnergies{ 5, 0, 0, 1, 0, 0 }));

    for (const auto& [value, fills] :
         std::vector<std::pair<const char*, int>>{ { "5", 5 }, { "0", 1 }, { "40", 6 }, { "", 3 } })
    {
        CreateSettings f;
        readFillsHook(f, value);
        EXPECT_EQ(f.fills, fills) << value;
    }
}

TEST(CreateHooks, SlotWordsSetModesAndInstrumentsAndMissingWordsKeepTheirSlot)
{
    corvel::library::UserVocab vocab;
    corvel::library::UserInstrument own;
    own.name = "grumblor";
    own.parent = 11;
    ASSERT_EQ(vocab.addInstrument(own), "");

    CreateSettings s;
    s.slots[7].mode = CreateMode::Midi;
    readSlotsHook(s, "off, RND:bass ,midi,rnd:Harmony,ai:kick,ai:Grumblor,sing", &vocab);
    EXPECT_FALSE(s.slots[0].on);
    EXPECT_TRUE(s.slots[1].on);
    EXPECT_EQ(s.slots[1].mode, CreateMode::Rnd);
    EXPECT_EQ(s.slots[1].instrument, 11);
    EXPECT_EQ(s.slots[1].family, 4);
    EXPECT_EQ(s.slots[2].mode, CreateMode::Midi);
    EXPECT_EQ(s.slots[3].family, 5);
    EXPECT_EQ(s.slots[3].instrument, -1);
    EXPECT_EQ(s.slots[4].instrument, 0);
    EXPECT_EQ(s.slots[5].instrument, 11);
    EXPECT_EQ(s.slots[5].userInstrument, "grumblor");
    EXPECT_EQ(s.slots[6].mode, CreateMode::Ai);   // an unknown word keeps the slot
    EXPECT_EQ(s.slots[7].mode, CreateMode::Midi); // a missing word too

    readSlotsHook(s, "rnd:nothing-like-this", nullptr);
    EXPECT_TRUE(s.slots[0].on);
    EXPECT_EQ(s.slots[0].mode, CreateMode::Rnd);
    EXPECT_EQ(s.slots[0].instrument, -1);
}
} // namespace
