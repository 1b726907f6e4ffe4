#include "corvel/library/SampleTags.h"
#include "corvel/library/TagAnswer.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
TagField<std::string> text(const char* value, float confidence, TagSource source)
{
    return tagField<std::string>(value, confidence, source);
}

SampleTags rowAt(const char* path)
{
    SampleTags r;
    r.path = path;
    return r;
}
} // namespace

TEST(TagMerging, AnswersNeverOverwriteProtectedFields)
{
    struct Case
    {
        TagField<std::string> stored;
        const char* answer;
        TagField<std::string> expected;
    };
    const auto taken = text("techno", 0.8f, TagSource::ai);
    const Case cases[] = {
        { text("house", 1.0f, TagSource::user), "techno", text("house", 1.0f, TagSource::user) },
        { text("house", 0.3f, TagSource::user), "techno", text("house", 0.3f, TagSource::user) },
        { text("house", 0.95f, TagSource::filename), "techno", text("house", 0.95f, TagSource::filename) },
        { text("house", 0.9f, TagSource::folder), "techno", text("house", 0.9f, TagSource::folder) },
        { text("house", 0.85f, TagSource::filename), "techno", taken },
        { TagField<std::string>{}, "techno", taken },
        { TagField<std::string>{}, "drum & bass", text("drum-and-bass", 0.8f, TagSource::ai) },
        { text("house", 0.5f, TagSource::ai), "jazz", text("house", 0.5f, TagSource::ai) },
    };
    for (const auto& c : cases)
    {
        auto r = rowAt("a.wav");
        r.genre = c.stored;
        TagAnswer a;
        a.genre = c.answer;
        r.applyAnswer(a);
        EXPECT_EQ(r.genre, c.expected) << c.answer << " over " << c.stored.confidence;
    }

    // A cleared field is protected only by being the musician's; an empty one at 0.95 takes the answer.
    auto r = rowAt("a.wav");
    r.kind.source = TagSource::user;
    r.bpm.confidence = 0.95f;
    TagAnswer a;
    a.kind = 1;
    a.bpm = 120;
    a.notes = "";
    r.applyAnswer(a);
    EXPECT_EQ(r.kind.value, 1) << "only a value is protected; the library's upsert keeps a cleared field";
    EXPECT_EQ(r.bpm, tagField<int32_t>(120, 0.8f, TagSource::ai));
    EXPECT_FALSE(r.notes.value) << "empty notes are no answer";
}

TEST(TagMerging, AnswerFieldsThatDependOnEachOther)
{
    TagAnswer a;
    a.instrument = 13;
    a.userInstrument = "juno";
    a.genre = "house";
    a.genre2 = "House";
    a.style = { "bright", "gtr", "warm", "wide", "deep" };

    auto firm = rowAt("a.wav");
    firm.instrument = tagField<int32_t>(12, 0.95f, TagSource::filename);
    firm.style = text("dark warm", 0.6f, TagSource::filename);
    firm.applyAnswer(a);
    EXPECT_EQ(firm.instrument.value, 12);
    EXPECT_FALSE(firm.userInstrument.value);
    EXPECT_FALSE(firm.voicing.value) << "the instrument did not come from the model";
    EXPECT_EQ(firm.genre.value, "house");
    EXPECT_FALSE(firm.genre2.value) << "a second genre equal to the genre is dropped";
    EXPECT_EQ(firm.style, text("dark warm bright guitar wide", 0.8f, TagSource::ai));

    auto loose = rowAt("a.wav");
    loose.instrument = tagField<int32_t>(12, 0.7f, TagSource::folder);
    loose.applyAnswer(a);
    EXPECT_EQ(loose.instrument, tagField<int32_t>(13, 0.8f, TagSource::ai));
    EXPECT_EQ(loose.userInstrument, text("juno", 0.8f, TagSource::ai));
    EXPECT_EQ(loose.voicing, tagField<int32_t>(1, 0.8f, TagSource::ai));

    TagAnswer odd;
    odd.instrument = 18;
    odd.userInstrument = "juno";
    odd.voicing = 0;
    auto r = rowAt("a.wav");
    r.applyAnswer(odd);
    EXPECT_FALSE(r.instrument.value);
    EXPECT_FALSE(r.userInstrument.value);
    EXPECT_EQ(r.voicing, tagField<int32_t>(0, 0.8f, TagSource::ai));
}

TEST(TagMerging, TakeUserFieldsCopiesOnlyTheMusiciansFields)
{
    auto older = rowAt("a.wav");
    older.notes = text("mine", 1.0f, TagSource::user);
    older.kind.source = TagSource::user; // cleared
    older.kind.confidence = 1.0f;
    older.bpm = tagField<int32_t>(90, 0.8f, TagSource::filename);
    older.asked = 3;

    auto fresh = rowAt("a.wav");
    fresh.kind = tagField<int32_t>(0, 0.95f, TagSource::filename);
    fresh.bpm = tagField<int32_t>(120, 0.95f, TagSource::filename);
    EXPECT_TRUE(fresh.takeUserFields(older));
    EXPECT_EQ(fresh.notes, older.notes);
    EXPECT_EQ(fresh.kind, older.kind);
    EXPECT_EQ(fresh.bpm.value, 120);
    EXPECT_EQ(fresh.asked, 3);
    EXPECT_TRUE(fresh.askedTwice());

    auto plain = rowAt("a.wav");
    plain.asked = 5;
    EXPECT_FALSE(fresh.takeUserFields(plain));
    EXPECT_EQ(fresh.asked, 5);
}

TEST(TagMerging, RefreshFromNameIsStable)
{
    auto r = rowAt("Pads/Dark Piano.wav");
    r.style = text("hard", 0.6f, TagSource::ai);
    EXPECT_TRUE(r.refreshFromName());
    EXPECT_EQ(r.style, text("dark piano hard", 0.6f, TagSource::ai));
    EXPECT_EQ(r.instrument, tagField<int32_t>(12, 0.95f, TagSource::filename));
    EXPECT_EQ(r.voicing, tagField<int32_t>(0, 0.7f, TagSource::filename));
    const auto once = r;
    EXPECT_FALSE(r.refreshFromName());
    EXPECT_EQ(r, once);

    auto claimed = rowAt("Pads/Dark Piano.wav");
    claimed.instrument.source = TagSource::user;
    claimed.voicing.source = TagSource::user;
    claimed.style.source = TagSource::user;
    const auto before = claimed;
    EXPECT_FALSE(claimed.refreshFromName());
    EXPECT_EQ(claimed, before);

    auto fresh = rowAt("Loops/Warm Chords.wav");
    EXPECT_TRUE(fresh.refreshFromName());
    EXPECT_EQ(fresh.style, text("warm", 0.85f, TagSource::filename));
    EXPECT_EQ(fresh.voicing, tagField<int32_t>(1, 0.85f, TagSource::filename));
    EXPECT_FALSE(fresh.kind.value) << "kind, tempo, key and genres are not re-read";

    // A row stored before glued names were read takes the words they hold at its next load.
    auto glued = rowAt("Drums/Kick01_Dirty02.wav");
    EXPECT_TRUE(glued.refreshFromName());
    EXPECT_EQ(glued.instrument, tagField<int32_t>(0, 0.95f, TagSource::filename));
    EXPECT_EQ(glued.style, text("dirty", 0.85f, TagSource::filename));

    EXPECT_FALSE(rowAt("").refreshFromName());
}

TEST(TagMerging, TakeEditsWritesOnlyWhatTheMusicianChangedOntoTheRowAsItIsNow)
{
    auto opened = rowAt("a.wav");
    opened.bpm = tagField<int32_t>(90, 0.8f, TagSource::filename);
    opened.instrument = tagField<int32_t>(12, 0.8f, TagSource::filename);
    opened.asked = 1;

    // While the dialog was open the kind pass settled the kind and the tagger answered a genre.
    auto now = opened;
    now.kind = tagField<int32_t>(1, 0.65f, TagSource::duration);
    now.genre = text("house", 0.8f, TagSource::ai);
    now.userInstrument = text("rhodes", 0.8f, TagSource::ai);
    now.asked = 2;

    auto edited = opened;
    edited.bpm.setByUser(128);
    auto saved = now;
    saved.takeEdits(opened, edited);
    EXPECT_EQ(saved.bpm, edited.bpm);
    EXPECT_EQ(saved.kind, now.kind);
    EXPECT_EQ(saved.genre, now.genre);
    EXPECT_EQ(saved.userInstrument, now.userInstrument);
    EXPECT_EQ(saved.asked, 2);

    // What the edits mean together holds on the row as it is now: no name of the musician's
    // without its instrument, no second genre equal to the first.
    edited = opened;
    edited.instrument.setByUser(std::nullopt);
    edited.genre2.setByUser("house");
    saved = now;
    saved.takeEdits(opened, edited);
    EXPECT_FALSE(saved.instrument.value.has_value());
    EXPECT_FALSE(saved.userInstrument.value.has_value());
    EXPECT_TRUE(saved.userInstrument.isUserSet());
    EXPECT_EQ(saved.genre, now.genre);
    EXPECT_FALSE(saved.genre2.value.has_value());
    EXPECT_TRUE(saved.genre2.isUserSet());
}
