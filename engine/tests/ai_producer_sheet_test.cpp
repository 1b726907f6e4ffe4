#include "corvel/ai/AiProducer.h"
#include "corvel/library/WordTables.h"

#include <gtest/gtest.h>

#include <functional>

using corvel::ui::AiProducer;
namespace CreateMode = corvel::ui::CreateMode;
using corvel::ui::CreateSettings;
using namespace corvel::library;

namespace
{
using Sheet = AiProducer::Sheet;

// Every instrument holds the style words the fixtures use, except where a case narrows it.
std::vector<std::string> heldStyles[18];

const std::vector<std::string>* allHeld()
{
    for (auto& list : heldStyles)
        list = { "dark", "punchy", "tape", "warm", "rhodes", "wide" };
    return heldStyles;
}

Sheet read(const std::string& reply, const AiProducer::Request* request = nullptr, const Target& target = {},
           const UserVocab* vocab = nullptr, const std::vector<LibraryFolder>* folders = nullptr)
{
    return AiProducer::parseMasterReply(juce::String::fromUTF8(reply.c_str()), target, request, vocab, allHeld(),
                                        folders);
}

const AiProducer::Request& defaults()
{
    static const AiProducer::Request request;
    return request;
}

std::string withSlots(const std::string& head, const std::string& slots = R"([{"instrument":"kick"}])")
{
    return "{" + head + (head.empty() ? "" : ",") + R"("slots":)" + slots + "}";
}
} // namespace

TEST(CreateSettings, DefaultsAndTheDefaultTest)
{
    const CreateSettings fresh;
    EXPECT_TRUE(fresh.isDefault());
    EXPECT_TRUE(fresh.keepBpm && fresh.keepKey && ! fresh.song);
    EXPECT_EQ(fresh.sections, (SectionSwitches{ false, true, true, true, false, false }));
    EXPECT_EQ(fresh.energies, (PinnedEnergies{}));
    EXPECT_EQ(fresh.fills, 3);
    for (const auto& s : fresh.slots)
    {
        EXPECT_TRUE(s.on);
        EXPECT_EQ(s.mode, CreateMode::Ai);
        EXPECT_EQ(s.family, -1);
        EXPECT_EQ(s.instrument, -1);
        EXPECT_TRUE(s.userInstrument.empty());
        EXPECT_FALSE(s.anyInstrument);
    }

    const std::vector<std::function<void(CreateSettings&)>> notDefault = {
        [](CreateSettings& c) { c.slots[3].on = false; },
        [](CreateSettings& c) { c.slots[0].mode = CreateMode::Midi; },
        [](CreateSettings& c) { c.slots[7].mode = CreateMode::Rnd; },
        [](CreateSettings& c) { c.slots[1].family = 0; },
        [](CreateSettings& c) { c.slots[2].instrument = 12; },
        [](CreateSettings& c) { c.slots[5].anyInstrument = true; },
        [](CreateSettings& c) { c.keepBpm = false; },
        [](CreateSettings& c) { c.keepKey = false; },
        [](CreateSettings& c) { c.song = true; },
    };
    for (size_t i = 0; i < notDefault.size(); ++i)
    {
        CreateSettings c;
        notDefault[i](c);
        EXPECT_FALSE(c.isDefault()) << i;
    }
    CreateSettings loop;
    loop.sections = { true, true, true, true, true, true };
    loop.energies[3] = 5;
    loop.fills = 6;
    loop.slots[0].userInstrument = "juno";
    EXPECT_TRUE(loop.isDefault()) << "song switches, fills and own names do not count in a loop";

    CreateSettings source;
    source.slots[4].userInstrument = "juno";
    const CreateSettings copy = source;
    source.slots[4].userInstrument = "moog";
    source.keepKey = false;
    EXPECT_EQ(copy.slots[4].userInstrument, "juno");
    EXPECT_TRUE(copy.keepKey);
}

TEST(ProducerSheet, TopLevelValues)
{
    struct Case
    {
        const char* name;
        std::string reply;
        std::function<void(const Sheet&)> check;
    };
    Target given;
    given.bpm = 100;
    // clang-format off
    const Case cases[] = {
        { "fractional tempo", withSlots(R"("tempo":124.5)"), [](const Sheet& s) { EXPECT_EQ(s.target.bpm, 125); } },
        { "tempo below range", withSlots(R"("tempo":49,"genre":"house")"), [](const Sheet& s) { EXPECT_EQ(s.target.bpm, 100); } },
        { "bpm without tempo", withSlots(R"("bpm":90)"), [](const Sheet& s) { EXPECT_EQ(s.target.bpm, 90); } },
        { "tempo as a text", withSlots(R"("tempo":"120","bpm":90)"), [](const Sheet& s) { EXPECT_EQ(s.target.bpm, 90); } },
        { "swing clamped", withSlots(R"("tempo":120,"swing":80)"), [](const Sheet& s) { EXPECT_EQ(s.swing, 66); } },
        { "swing from the sheet", withSlots(R"("genre_sheet":" House ")"),
          [](const Sheet& s) {
              EXPECT_EQ(s.genreSheet, "house");
              EXPECT_EQ(s.swing, 56);
              EXPECT_EQ(s.target.genre, "house") << "the sheet gives the genre";
              EXPECT_FALSE(s.form.sections.empty());
          } },
        { "energy 0", withSlots(R"("tempo":120,"energy":0)"), [](const Sheet& s) { EXPECT_EQ(s.energy, 1); } },
        { "energy as a text", withSlots(R"("tempo":120,"energy":"4")"), [](const Sheet& s) { EXPECT_EQ(s.energy, 3); } },
        { "scale with a blank", withSlots(R"("tempo":120,"scale":"Minor ")"), [](const Sheet& s) { EXPECT_EQ(s.target.scale, "minor"); } },
        { "blues is no scale, mood is read", withSlots(R"("tempo":120,"scale":"blues","mood":"dorian")"),
          [](const Sheet& s) { EXPECT_EQ(s.target.scale, "dorian"); } },
        { "root", withSlots(R"("tempo":120,"root":" F# ")"), [](const Sheet& s) { EXPECT_EQ(s.target.root, "F#"); } },
        { "bad root", withSlots(R"("tempo":120,"root":"H")"), [](const Sheet& s) { EXPECT_FALSE(s.target.root); } },
        { "genre2 equal to genre", withSlots(R"("genre":"House","genre2":"house")"),
          [](const Sheet& s) {
              EXPECT_EQ(s.target.genre, "house");
              EXPECT_FALSE(s.target.genre2);
              EXPECT_EQ(s.genreSheet, "house") << "the genre picks its sheet";
          } },
        { "genre through its alias", withSlots(R"("genre":"dnb","genre2":"funk")"),
          [](const Sheet& s) {
              EXPECT_EQ(s.target.genre, "drum-and-bass");
              EXPECT_EQ(s.target.genre2, "funk");
          } },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Sheet s = read(c.reply, nullptr, given);
        EXPECT_TRUE(s.ok);
        c.check(s);
    }

    // Not usable: not an object, nothing to go on, no slots, empty slots, too deep.
    for (const std::string& reply :
         { std::string("[1,2]"), std::string("not json"), std::string(R"({"slots":[{"instrument":"kick"}]})"),
           std::string(R"({"genre":"house"})"), std::string(R"({"genre":"house","slots":[]})"),
           "{\"genre\":\"house\",\"slots\":[{\"instrument\":\"kick\"}],\"x\":" + std::string(100, '[')
               + std::string(100, ']') + "}",
           std::string(100000, '['),
           // A single-quoted string, which JUCE's parser reads, hiding a double quote.
           "{\"genre\":'\"',\"x\":" + std::string(100000, '[') })
        EXPECT_FALSE(read(reply).ok) << reply.substr(0, 80);
}

TEST(ProducerSheet, SlotsHeroesAndFolders)
{
    UserVocab vocab;
    vocab.instruments.push_back({ "juno", 11, { "junobass" } });
    const std::vector<LibraryFolder> folders = { { "Disco Pack", "/l/Disco Pack/", 5, 0, 0 },
                                                 { "Packs/Kicks", "/l/Packs/Kicks/", 3, 0, 0 },
                                                 { "A/Loops", "/a/Loops/", 2, 0, 0 },
                                                 { "B/Loops", "/b/Loops/", 2, 0, 0 } };
    const std::string reply = R"({"tempo":120,"folder":"disco pack","hero":2,"hero2":5,"slots":[
        {"slot":0,"instrument":"Keys-Piano","style":"dark, punchy;tape","intent":"stabs","folder":"kicks"},
        {"slot":0,"instrument":"bass"},
        null,
        {"instrument":"JunoBass","style":["warm","rhodes","wide","dark"],"brief":"the low line"},
        "kick",
        {"slot":12,"instrument":"top-loops","folder":"loops"},
        {"instrument":"theremin"},
        {"instrument":"chords","style":"wetness"},
        {"instrument":"fx"}]})";
    allHeld();
    heldStyles[12] = { "punchy", "tape" };
    const Sheet s = AiProducer::parseMasterReply(reply, {}, nullptr, &vocab, heldStyles, &folders);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.target.folder, std::make_pair(std::string("Disco Pack"), std::string("/l/Disco Pack/")));
    EXPECT_EQ(s.slots[0].instrument, 12) << "the first item for a strip wins";
    EXPECT_EQ(s.slots[0].styleWords, (std::vector<std::string>{ "punchy", "tape" })) << "only words the library holds";
    EXPECT_EQ(s.slots[0].folder, std::make_pair(std::string("Packs/Kicks"), std::string("/l/Packs/Kicks/")));
    EXPECT_EQ(s.intents[0], "stabs");
    EXPECT_EQ(s.roles[0], 2);
    EXPECT_EQ(s.slots[1].instrument, -1);
    EXPECT_EQ(s.slots[3].instrument, 11);
    EXPECT_EQ(s.slots[3].userInstrument, "juno");
    EXPECT_EQ(s.slots[3].styleWords.size(), 3u);
    EXPECT_EQ(s.intents[3], "the low line");
    EXPECT_EQ(s.slots[4].instrument, -1) << "an item that is no object";
    EXPECT_EQ(s.slots[5].instrument, 8) << "slot 12 at position 5 goes to strip 5";
    EXPECT_FALSE(s.slots[5].folder) << "two packs end in /Loops";
    EXPECT_EQ(s.slots[6].instrument, -1);
    EXPECT_EQ(s.slots[7].instrument, 13);
    EXPECT_TRUE(s.slots[7].styleWords.empty());
    EXPECT_EQ(s.hero, 5) << "hero on an unplanned strip gives way to hero2";
    EXPECT_EQ(s.hero2, -1);

    const Sheet same = read(withSlots(R"("tempo":120,"hero":0,"hero2":0)"));
    EXPECT_EQ(same.hero, 0);
    EXPECT_EQ(same.hero2, -1);
    const std::string longIntent(300, 'x');
    EXPECT_EQ(read(withSlots(R"("tempo":120)", R"([{"instrument":"kick","intent":")" + longIntent + "\"}]"))
                  .intents[0]
                  .length(),
              200);
}

TEST(ProducerSheet, TheRequestIsMergedOverTheAnswer)
{
    AiProducer::Request request;
    request.create.keepBpm = true;
    request.create.keepKey = true;
    request.stripInstruments = { 0, -1, -1, 11, 5, -1, -1, 14 };
    auto& slots = request.create.slots;
    slots[0].on = false;
    slots[1].mode = CreateMode::Rnd;
    slots[2].mode = CreateMode::Midi; // on an empty strip
    slots[3].mode = CreateMode::Midi; // keeps the bass
    slots[4].instrument = 12;         // pinned
    slots[4].userInstrument = "rhodes";
    slots[5].family = 4; // Bass: its default is bass
    slots[6].family = 5; // Harmony, and the answer gave chords
    Target given;
    given.bpm = 98;
    given.root = "D";
    const std::string reply = R"({"tempo":128,"root":"A","scale":"major","slots":[
        {"instrument":"kick"},{"instrument":"snare"},{"instrument":"leads"},{"instrument":"chords"},
        {"instrument":"kick"},{"instrument":"leads"},{"instrument":"chords"},{"instrument":"leads","style":"dark"}]})";
    const Sheet s = read(reply, &request, given);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.target.bpm, 98);
    EXPECT_EQ(s.target.root, "D");
    EXPECT_FALSE(s.target.scale) << "the given target's scale, unset";
    const int instruments[8] = { -1, -1, -1, 11, 12, 11, 13, 14 };
    const bool kept[8] = { true, true, true, false, false, false, false, false };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(s.slots[size_t(i)].instrument, instruments[i]) << i;
        EXPECT_EQ(s.kept[size_t(i)], kept[i]) << i;
    }
    EXPECT_TRUE(s.notesOnly[3]);
    EXPECT_EQ(s.roles[3], 2) << "the answer's role stays on a notes-only strip";
    EXPECT_EQ(s.roles[0], -1);
    EXPECT_TRUE(s.slots[4].exact);
    EXPECT_EQ(s.slots[4].userInstrument, "rhodes");
    EXPECT_EQ(s.roles[4], 2);
    EXPECT_EQ(s.roles[5], 1);
    EXPECT_FALSE(s.slots[5].exact);
    EXPECT_EQ(s.slots[7].styleWords, (std::vector<std::string>{ "dark" }));

    // Nothing planned by the answer, but the request pins a strip: usable.
    AiProducer::Request pin;
    pin.create.slots[2].instrument = 0;
    EXPECT_TRUE(read(R"({"genre":"house","slots":[]})", &pin).ok);
    AiProducer::Request keepNotes;
    keepNotes.create.slots[3].mode = CreateMode::Midi;
    keepNotes.stripInstruments[3] = 11;
    EXPECT_TRUE(read(R"({"genre":"house","slots":[]})", &keepNotes).ok);
    EXPECT_FALSE(read(R"({"genre":"house","slots":[]})", &defaults()).ok);
}

TEST(ProducerSheet, ProgressionsAndChordNames)
{
    struct Case
    {
        const char* progression;
        int keyRoot;
        Progression expected;
    };
    // clang-format off
    const Case cases[] = {
        { R"([{"chord":"0:m7","beats":64},"Fm7","x"])", 0, { { 0, "m7", 32 }, { 5, "m7", 4 } } },
        { R"(["CM7","Cmaj7","Cm7","CM","Cmaj","cMaj9","C#","Bbsus4"])", 0,
          { { 0, "M7", 4 }, { 0, "M7", 4 }, { 0, "m7", 4 }, { 0, "M", 4 }, { 0, "M", 4 }, { 0, "M9", 4 }, { 1, "", 4 },
            { 10, "sus4", 4 } } },
        { R"(["Am","C"])", 9, { { 0, "m", 4 }, { 3, "", 4 } } },
        { R"(["Am","C"])", -1, { { 9, "m", 4 }, { 0, "", 4 } } },
        { R"([{"chord":"-2:sus4","beats":0},{"chord":"14"},{"chord":"3:blues"},{"beats":2},7,null,"Cmaj13th"])", 0,
          { { -2, "sus4", 1 }, { 14, "", 4 }, { 3, "", 4 } } },
        { R"(["0","1","2","3","4","5","6","7","8"])", 0,
          { { 0, "", 4 }, { 1, "", 4 }, { 2, "", 4 }, { 3, "", 4 }, { 4, "", 4 }, { 5, "", 4 }, { 6, "", 4 }, { 7, "", 4 } } },
        { R"({"chord":"0:m7"})", 0, {} },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(AiProducer::readProgression(juce::String(c.progression), c.keyRoot), c.expected) << c.progression;

    const Sheet s = read(withSlots(R"("tempo":120,"root":"A","progression":["Am","FM7","G"])"));
    EXPECT_EQ(s.progression, (Progression{ { 0, "m", 4 }, { 8, "M7", 4 }, { 10, "", 4 } }));
}

TEST(ProducerSheet, SongOnlyWithASongRequest)
{
    AiProducer::Request request;
    request.create.song = true;
    request.create.sections = { false, true, false, true, false, false };
    request.create.energies[3] = 5;
    const std::string reply
        = R"({"genre_sheet":"house","tempo":124,"root":"C","slots":[{"instrument":"kick"},{"instrument":"bass"}],
        "song":{"anchor":"drop","sections":[
          {"type":"drop","name":"Drop","bars":16,"energy":2,"plays":[0,1,6],"intents":{"1":"full line","7":"x"},
           "progression":["Fm"],"fill":"true"},
          {"type":"verse","bars":8,"energy":2,"plays":[0],"intents":[{"slot":0,"intent":"sparse"},{"slot":9,"intent":"no"}]},
          {"type":"chorus","bars":4}],
        "order":["verse","chorus","verse","chorus"],"fill_band":[0,1,1,7]}})";
    const Sheet s = read(reply, &request);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.song.sections.size(), 2u);
    const SongSection& chorus = s.song.sections[0];
    EXPECT_EQ(chorus.type, 3);
    EXPECT_EQ(chorus.bars, 16);
    EXPECT_EQ(chorus.energy, 5) << "the pinned energy wins";
    EXPECT_TRUE(chorus.plays[0] && chorus.plays[1] && ! chorus.plays[6]);
    EXPECT_EQ(chorus.intents[1], "full line");
    EXPECT_EQ(chorus.progression, (Progression{ { 5, "m", 4 } }));
    EXPECT_TRUE(chorus.fill);
    EXPECT_EQ(s.song.sections[1].intents[0], "sparse");
    EXPECT_EQ(s.song.anchor, 0);
    EXPECT_EQ(s.song.order, (std::vector<int>{ 1, 0, 1, 0 }));
    EXPECT_TRUE(s.song.fillBand[0] && s.song.fillBand[1] && ! s.song.fillBand[7]);

    AiProducer::Request loop = request;
    loop.create.song = false;
    EXPECT_EQ(read(reply, &loop).song.anchor, -1);
    EXPECT_EQ(read(reply).song.anchor, -1) << "no request, no song";

    const SongBlock block
        = AiProducer::readSongBlock(juce::JSON::parse(R"({"anchor":"null","sections":[1,{"type":"x"}]})"), 0);
    EXPECT_EQ(block.anchor, "");
    EXPECT_EQ(block.sections.size(), 1u);
    EXPECT_TRUE(AiProducer::readSongBlock(juce::var("text"), 0).sections.empty());
}
