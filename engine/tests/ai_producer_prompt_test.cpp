#include "corvel/ai/AiProducer.h"
#include "corvel/library/BuiltInDocs.h"

#include <gtest/gtest.h>

using corvel::ui::AiProducer;
namespace CreateMode = corvel::ui::CreateMode;
using namespace corvel::library;

namespace
{
AiProducer::Request looseRequest()
{
    AiProducer::Request r;
    r.create.keepBpm = false;
    r.create.keepKey = false;
    return r;
}

UserVocab vocabWith(int parent)
{
    UserVocab vocab;
    vocab.instruments.push_back({ "rhodes73", parent, {} });
    UserWord word;
    word.name = "gloomy";
    word.genre = "house";
    word.style = { "dark" };
    word.bpmLow = 118;
    word.bpmHigh = 124;
    vocab.words.push_back(word);
    return vocab;
}
} // namespace

TEST(ProducerPrompt, SystemPromptFillsEveryPlaceholder)
{
    for (const UserVocab& vocab : { UserVocab{}, vocabWith(12) })
    {
        const std::string prompt = AiProducer::masterSystemPrompt(vocab).toStdString();
        for (const char* name : { "{instruments}", "{own_instruments}", "{genres}", "{styles}", "{own_words}",
                                  "{scales}", "{max_slot_style}" })
            EXPECT_EQ(prompt.find(name), std::string::npos) << name;
        EXPECT_NE(prompt.find("THE INSTRUMENTS: [" + AiProducer::instrumentList(vocab).toStdString() + "]"),
                  std::string::npos);
        EXPECT_NE(prompt.find("THE SCALES: [minor,major,dorian,phrygian,mixolydian]"), std::string::npos);
        EXPECT_NE(prompt.find("THE GENRES: [house,techno,"), std::string::npos);
        EXPECT_NE(prompt.find("THE STYLE WORDS: [dark,bright,warm,"), std::string::npos);
        EXPECT_NE(prompt.find("up to 3 style words"), std::string::npos);
        EXPECT_EQ(prompt.find("THE MUSICIAN'S OWN") == std::string::npos, vocab.empty());
    }

    const UserVocab keys = vocabWith(12);
    EXPECT_TRUE(AiProducer::instrumentList(keys).endsWith(",fx,rhodes73"));
    EXPECT_EQ(AiProducer::ownInstrumentsBlock(keys),
              "THE MUSICIAN'S OWN INSTRUMENTS, each a kind of one of the eighteen and answered by its own name: "
              "rhodes73 = a kind of keys_piano (mono);");
    EXPECT_TRUE(AiProducer::ownInstrumentsBlock(vocabWith(13)).endsWith("= a kind of chords (poly);"));
    EXPECT_TRUE(AiProducer::ownInstrumentsBlock(vocabWith(11)).endsWith("= a kind of bass;"));
    EXPECT_EQ(AiProducer::ownWordsBlock(keys),
              "THE MUSICIAN'S OWN WORDS, each a bundle of the genres and style words above; a brief that says one "
              "means its parts, so answer the parts: gloomy = house + dark, 118-124 bpm;");
    EXPECT_EQ(AiProducer::ownInstrumentsBlock({}), "");
    EXPECT_EQ(AiProducer::ownWordsBlock({}), "");
    EXPECT_EQ(AiProducer::instrumentWord(8), "top_loops");
    EXPECT_EQ(AiProducer::instrumentWord(18), "");
    EXPECT_EQ(AiProducer::roleOf(9), 0);
    EXPECT_EQ(AiProducer::roleOf(11), 1);
    EXPECT_EQ(AiProducer::roleOf(12), 2);
    EXPECT_EQ(AiProducer::roleOf(15), 3);
    EXPECT_EQ(AiProducer::roleOf(17), 4);
    EXPECT_EQ(AiProducer::roleOf(18), -1);
    EXPECT_STREQ(AiProducer::roleName(3), "melody");
    EXPECT_STREQ(AiProducer::roleName(5), "?");
    EXPECT_EQ(AiProducer::instrumentsOfRole(2), (std::vector<int>{ 12, 13 }));
}

TEST(ProducerPrompt, TheStripsAsTheyAre)
{
    Target target;
    EXPECT_EQ(AiProducer::constraintsForPrompt(looseRequest(), target), "") << "nothing settled, no block";

    AiProducer::Request keep; // both keeps on by default
    EXPECT_EQ(AiProducer::constraintsForPrompt(keep, target), "") << "keeps without a tempo or root say nothing";
    target.bpm = 124;
    target.root = "F#";
    EXPECT_EQ(AiProducer::constraintsForPrompt(keep, target),
              "THE STRIPS AS THEY ARE\ntempo: FIXED at 124 BPM\nkey: FIXED at F# minor\n");
    target.scale = "dorian";
    EXPECT_EQ(AiProducer::constraintsForPrompt(keep, target),
              "THE STRIPS AS THEY ARE\ntempo: FIXED at 124 BPM\nkey: FIXED at F# dorian\n");

    AiProducer::Request strips = looseRequest();
    strips.stripInstruments = { 0, -1, -1, 11, -1, 14, 4, -1 };
    strips.create.slots[0].on = false;
    strips.create.slots[1].on = false;
    strips.create.slots[2].instrument = 12;
    strips.create.slots[3].mode = CreateMode::Midi;
    strips.create.slots[4].mode = CreateMode::Midi;
    strips.create.slots[5].mode = CreateMode::Rnd;
    strips.create.slots[6].family = 5;
    strips.create.slots[7].instrument = 11;
    strips.create.slots[7].userInstrument = "juno";
    EXPECT_EQ(AiProducer::constraintsForPrompt(strips, target),
              "THE STRIPS AS THEY ARE\n"
              "slot 0: KEEP (kick, stays exactly as it is)\n"
              "slot 1: KEEP (empty, stays exactly as it is)\n"
              "slot 2: MUST BE keys_piano\n"
              "slot 3: NOTES ONLY (bass stays, write a new part for it)\n"
              "slot 4: KEEP (empty)\n"
              "slot 5: KEEP (leads, the musician chose the sample)\n"
              "slot 6: MUST BE one of the Harmony instruments\n"
              "slot 7: MUST BE juno\n");
}

TEST(ProducerPrompt, SongBlockAndUserMessage)
{
    const SectionSwitches none{};
    EXPECT_EQ(AiProducer::songAskBlock(none, PinnedEnergies{ 5, 5, 5, 5, 5, 5 }), "");

    const SectionSwitches introChorus{ true, false, false, true, false, false };
    const PinnedEnergies pinned{ 0, 4, 0, 5, 0, 0 }; // the verse is pinned but not asked for
    const juce::String song = AiProducer::songAskBlock(introChorus, pinned);
    const juce::String head
        = "SONG: the musician wants a whole song, not a loop. Answer the \"song\" object. The section "
          "TYPES asked for (you decide the order from the sheet's form): intro, chorus.\n"
          "Energy the musician pinned (keep these exactly): chorus 5.\n"
          "THE SHEETS' FORMS (follow the one you pick; every word is one of intro, verse, build-up, "
          "chorus, post-chorus, bridge):\n";
    EXPECT_TRUE(song.startsWith(head)) << song;
    const juce::String forms = song.substring(head.length());
    for (const std::string& name : genreSheetNames())
    {
        const Form form = parseFormBlock(genreSheet(name));
        const juce::String entry = juce::String(name) + ":\n" + juce::String(formatFormBlock(form)) + "\n";
        EXPECT_EQ(forms.contains(entry), ! form.sections.empty()) << name;
    }
    EXPECT_FALSE(AiProducer::songAskBlock(introChorus, PinnedEnergies{}).contains("Energy the musician pinned"));

    Target target;
    const std::string digest = "instruments available (name: count) — ask only for these:\n  kick: 2";
    const juce::String digestText = juce::String::fromUTF8(digest.c_str());
    EXPECT_EQ(AiProducer::masterUserMessage("dark disco", looseRequest(), target, digest, ""),
              "BRIEF: dark disco\n\nWHAT THE LIBRARY HOLDS:\n" + digestText);

    AiProducer::Request request = looseRequest();
    request.stripInstruments[0] = 0;
    request.create.slots[0].on = false;
    request.create.song = true;
    request.create.sections = introChorus;
    request.create.energies = pinned;
    EXPECT_EQ(AiProducer::masterUserMessage("dark disco", request, target, digest, "  Disco Pack: 5"),
              "BRIEF: dark disco\n\nTHE STRIPS AS THEY ARE\nslot 0: KEEP (kick, stays exactly as it is)\n\n"
              "WHAT THE LIBRARY HOLDS:\n"
                  + digestText + "\nYOUR FOLDERS:\n  Disco Pack: 5\n" + song);
    request.create.sections = none;
    EXPECT_FALSE(AiProducer::masterUserMessage("x", request, target, digest, "").contains("SONG:"));
}
