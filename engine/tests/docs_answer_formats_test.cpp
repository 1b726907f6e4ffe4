// The answer formats the producer and writer prompts ask for. Each template is filled with sample
// values in place of its descriptions, parsed as JSON, and its keys compared with what the answer
// readers take: a prompt that asks for a key no reader reads, or words a value differently, loses
// the model's answer silently.
#include "corvel/ai/AiProducer.h"
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/Chords.h"
#include "corvel/library/Fill.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/StepGrid.h"
#include "corvel/library/WordTables.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>

using namespace corvel::library;

namespace
{
const char* const kProducerOpener = "Reply with ONLY this JSON object:";
const char* const kWriterOpeners[] = {
    "Reply with ONLY this JSON object:",
    "Reply to THE THIRD CALL with ONLY this JSON object:",
    "Reply to THE FOURTH CALL with ONLY this JSON object:",
    "Reply to THE FIFTH CALL with ONLY this JSON object:",
};

std::string producerBody() { return promptBody(findDoc("prompts/producer.md")); }
std::string writerBody() { return promptBody(findDoc("prompts/writer.md")); }

/** The byte range of the JSON template after the opener: from the first '{' to its matching '}',
    braces inside quoted texts not counted. Empty when the opener or a balanced object is missing. */
std::pair<size_t, size_t> templateSpan(std::string_view body, std::string_view opener)
{
    const size_t at = body.find(opener);
    if (at == std::string_view::npos)
        return { 0, 0 };
    const size_t open = body.find('{', at + opener.size());
    if (open == std::string_view::npos)
        return { 0, 0 };
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < body.size(); ++i)
    {
        const char c = body[i];
        if (c == '"')
            quoted = ! quoted;
        else if (! quoted && c == '{')
            ++depth;
        else if (! quoted && c == '}' && --depth == 0)
            return { open, i + 1 };
    }
    return { 0, 0 };
}

std::string collapseBlanks(std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (! blank)
            out += c;
        else if (! out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

struct Sample
{
    std::string description; // as the template words it, key included
    std::string value;
};

/** The template after the opener, blanks collapsed, each description replaced by its sample. */
juce::var filledAnswer(const std::string& body, std::string_view opener, const std::vector<Sample>& samples)
{
    const auto [from, to] = templateSpan(body, opener);
    if (to == 0)
    {
        ADD_FAILURE() << "no JSON template after \"" << opener << '"';
        return {};
    }
    std::string text = collapseBlanks(std::string_view(body).substr(from, to - from));
    for (const Sample& s : samples)
    {
        size_t at = text.find(s.description);
        EXPECT_NE(at, std::string::npos) << "the template no longer says: " << s.description;
        for (; at != std::string::npos; at = text.find(s.description, at + s.value.size()))
            text.replace(at, s.description.size(), s.value);
    }
    juce::var parsed;
    const juce::Result result = juce::JSON::parse(juce::String::fromUTF8(text.c_str()), parsed);
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage() << "\n" << text;
    EXPECT_TRUE(parsed.isObject()) << text;
    return parsed;
}

std::set<std::string> keysOf(const juce::var& value)
{
    std::set<std::string> keys;
    if (juce::DynamicObject* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            keys.insert(property.name.toString().toStdString());
    return keys;
}

bool isNumber(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

template <typename List>
bool holds(const List& list, const juce::var& word)
{
    const std::string text = word.toString().toStdString();
    for (const auto& entry : list)
        if (std::string_view(entry) == text)
            return true;
    return false;
}

/** The quoted items after "The qualities are exactly these seventeen:" up to the full stop. */
std::vector<std::string> qualitiesListedIn(std::string_view body)
{
    const std::string_view lead = "The qualities are exactly these seventeen: ";
    const size_t at = body.find(lead);
    if (at == std::string_view::npos)
        return {};
    const size_t end = body.find("\".", at);
    std::vector<std::string> items;
    for (size_t open = body.find('"', at); open != std::string_view::npos && open <= end;
         open = body.find('"', body.find('"', open + 1) + 1))
        items.emplace_back(body.substr(open + 1, body.find('"', open + 1) - open - 1));
    return items;
}
} // namespace

TEST(AnswerFormats, ProducerTemplateReadsAsTheSheetReaderExpects)
{
    const std::string body = fillTemplate(producerBody(), { { "max_slot_style", "3" } });
    const juce::var answer = filledAnswer(
        body, kProducerOpener,
        {
            { R"("genre_sheet": "one of the sheets")", R"("genre_sheet": "disco")" },
            { R"("tempo": number)", R"("tempo": 118)" },
            { R"("root": "a note name from C to B")", R"("root": "A")" },
            { R"("scale": "one of the scales")", R"("scale": "dorian")" },
            { R"("genre": "one of the genres")", R"("genre": "disco")" },
            { R"("genre2": "one of the genres or null")", R"("genre2": "funk")" },
            { R"("folder": "one of YOUR FOLDERS, exactly as listed, or null")", R"("folder": null)" },
            { R"(, one object per chord])", R"(, {"chord": "5:M7", "beats": 4}])" },
            { R"("swing": 50-66)", R"("swing": 54)" },
            { R"("energy": 1-5)", R"("energy": 4)" },
            { R"("hero": strip number 0-7)", R"("hero": 1)" },
            { R"("hero2": strip number 0-7 or null)", R"("hero2": null)" },
            { R"("slot": 0-7)", R"("slot": 0)" },
            { R"("instrument": "one of the instruments")", R"("instrument": "keys_piano")" },
            { R"("style": ["up to 3 style words, ranked"])", R"("style": ["rhodes", "warm"])" },
            { R"("intent": "one line")", R"("intent": "offbeat stabs that answer the bass")" },
            { R"("folder": "one of YOUR FOLDERS for this strip alone, or omitted")", R"("folder": "Disco Pack")" },
            { "null for a strip left empty, exactly eight entries, slot 0 to 7 in order",
              "null, null, null, null, null, null, null" },
            { R"("song": omitted unless the brief ends with a SONG block, else {)", R"("song": {)" },
            { R"("anchor": "the type written first: chorus unless the brief is about another section")",
              R"("anchor": "chorus")" },
            { R"("type": "one of the six types asked for")", R"("type": "chorus")" },
            { R"("name": "the sheet's own word for it, else the type")", R"("name": "chorus")" },
            { R"("bars": from the sheet's form)", R"("bars": 16)" },
            { R"("plays": [the strip numbers that run in the section])", R"("plays": [0, 1, 2])" },
            { R"("intent": "what changes from the anchor")", R"("intent": "the full line")" },
            { ", one per strip that plays]", R"(, {"slot": 1, "intent": "open hats"}])" },
            { R"("progression": only where the section changes the harmony)",
              R"("progression": [{"chord": "3:M", "beats": 8}])" },
            { R"("fill": true when the seam out of it is a fill)", R"("fill": true)" },
            { ", exactly one per type asked for ]", R"(, {"type": "verse", "energy": 2, "plays": [0, 1]}])" },
            { R"("fill_band": [one to three strip numbers, five at the most])", R"("fill_band": [0, 1])" },
            { R"("order": ["type words in play order, repeats allowed"])", R"("order": ["verse", "chorus", "verse"])" },
        });

    ASSERT_TRUE(answer.isObject());

    // The keys the sheet reader takes, and nothing it would drop.
    EXPECT_EQ(keysOf(answer),
              (std::set<std::string>{ "genre_sheet", "tempo", "root", "scale", "genre", "genre2", "folder",
                                      "progression", "swing", "energy", "hero", "hero2", "slots", "song" }));
    for (const char* key : { "tempo", "swing", "energy", "hero" })
        EXPECT_TRUE(isNumber(answer[key])) << key;
    const std::vector<std::string> sheets = genreSheetNames();
    EXPECT_TRUE(holds(sheets, answer["genre_sheet"]));
    EXPECT_TRUE(holds(kScales, answer["scale"]));
    EXPECT_TRUE(holds(kGenres, answer["genre"]) && holds(kGenres, answer["genre2"]));

    const juce::var& progression = answer["progression"];
    ASSERT_TRUE(progression.isArray());
    ASSERT_EQ(progression.size(), 2);
    EXPECT_EQ(keysOf(progression[0]), (std::set<std::string>{ "chord", "beats" }));
    EXPECT_EQ(progression[0]["chord"].toString(), "0:m7"); // the template's own example
    EXPECT_TRUE(isNumber(progression[0]["beats"]));

    const juce::var& slots = answer["slots"];
    ASSERT_TRUE(slots.isArray());
    EXPECT_EQ(slots.size(), 8);
    EXPECT_EQ(keysOf(slots[0]), (std::set<std::string>{ "slot", "instrument", "style", "intent", "folder" }));
    EXPECT_TRUE(isNumber(slots[0]["slot"]));
    EXPECT_TRUE(slots[0]["style"].isArray());
    for (int i = 1; i < slots.size(); ++i)
        EXPECT_TRUE(slots[i].isVoid()) << i;

    const juce::var& song = answer["song"];
    EXPECT_EQ(keysOf(song), (std::set<std::string>{ "anchor", "sections", "fill_band", "order" }));
    EXPECT_TRUE(song["fill_band"].isArray() && song["order"].isArray());
    const juce::var& sections = song["sections"];
    ASSERT_TRUE(sections.isArray());
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(keysOf(sections[0]),
              (std::set<std::string>{ "type", "name", "bars", "energy", "plays", "intents", "progression", "fill" }));
    EXPECT_TRUE(isNumber(sections[0]["bars"]) && isNumber(sections[0]["energy"]));
    EXPECT_TRUE(sections[0]["plays"].isArray() && sections[0]["progression"].isArray());
    EXPECT_TRUE(sections[0]["fill"].isBool());
    const juce::var& intents = sections[0]["intents"];
    ASSERT_TRUE(intents.isArray());
    ASSERT_EQ(intents.size(), 2);
    EXPECT_EQ(keysOf(intents[0]), (std::set<std::string>{ "slot", "intent" }));

    // The same answer through the sheet reader: every value the template asks for is taken.
    corvel::ui::AiProducer::Request request;
    request.create.keepBpm = false;
    request.create.keepKey = false;
    request.create.song = true;
    request.create.sections = { false, true, false, true, false, false };
    std::vector<std::string> held[18];
    held[12] = { "rhodes", "warm" };
    const std::vector<LibraryFolder> folders = { { "Disco Pack", "/l/Disco Pack/", 4, 0, 0.0f } };
    const auto sheet
        = corvel::ui::AiProducer::parseMasterReply(juce::JSON::toString(answer), {}, &request, nullptr, held, &folders);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.genreSheet, "disco");
    EXPECT_EQ(sheet.target.bpm, 118);
    EXPECT_EQ(sheet.target.root, "A");
    EXPECT_EQ(sheet.target.scale, "dorian");
    EXPECT_EQ(sheet.target.genre, "disco");
    EXPECT_EQ(sheet.target.genre2, "funk");
    EXPECT_EQ(sheet.progression, (Progression{ { 0, "m7", 4 }, { 5, "M7", 4 } }));
    EXPECT_EQ(sheet.swing, 54);
    EXPECT_EQ(sheet.energy, 4);
    EXPECT_EQ(sheet.slots[0].instrument, 12);
    EXPECT_EQ(sheet.slots[0].styleWords, (std::vector<std::string>{ "rhodes", "warm" }));
    EXPECT_TRUE(sheet.slots[0].folder.has_value());
    EXPECT_EQ(sheet.intents[0], "offbeat stabs that answer the bass");
    EXPECT_EQ(sheet.hero, -1) << "the template's hero 1 is a strip left empty";
    ASSERT_EQ(sheet.song.sections.size(), 2u);
    EXPECT_EQ(sheet.song.sections[(size_t) sheet.song.anchor].type, 3);
    EXPECT_EQ(sheet.song.order.size(), 3u);
}

TEST(AnswerFormats, WriterTemplatesReadAsTheirReadersExpect)
{
    const std::string body = fillTemplate(writerBody(), { { "max_style", "3" } });
    const Sample slot = { R"("slot": the strip number)", R"("slot": 2)" };
    const Sample bars = { R"("bars": 1, 2, 4 or 8)", R"("bars": 2)" };
    const Sample mode = { R"("mode": "sequenced" or "groove")", R"("mode": "sequenced")" };
    const Sample strum
        = { R"("strum": true only for a chord part on a keys_piano strip, else omitted)", R"("strum": true)" };

    // Waves 1 and 2: one part per strip.
    const juce::var parts
        = filledAnswer(body, kWriterOpeners[0],
                       {
                           { R"("slot": the strip number given)", R"("slot": 1)" },
                           { R"("style": ["up to 3 words, ranked, from the stock list for that instrument"])",
                             R"("style": ["warm"])" },
                           bars,
                           mode,
                           { R"("grid": "x...x...x...x..." or "0 . 12 . 0 . 12 . 0 . 12 . 0 . 12 ." or "" for groove)",
                             R"("grid": "0 - - . . . 0 . 7 - . . 10 . 7 . | 0 - - . . . 0 . 5 - . . 3 . 5 .")" },
                           strum,
                           { ", one entry per strip assigned]", R"(, {"slot": 4, "mode": "groove", "grid": ""}])" },
                       });
    ASSERT_TRUE(parts.isObject());
    ASSERT_TRUE(parts["slots"].isArray());
    ASSERT_EQ(parts["slots"].size(), 2);
    EXPECT_EQ(keysOf(parts), (std::set<std::string>{ "slots" }));
    EXPECT_EQ(keysOf(parts["slots"][0]), (std::set<std::string>{ "slot", "style", "bars", "mode", "grid", "strum" }));
    EXPECT_TRUE(parts["slots"][0]["strum"].isBool());

    // The template's own example grids, and the parts it asks for, read cleanly.
    for (const char* lane : { "x...x...x...x...", "0 . 12 . 0 . 12 . 0 . 12 . 0 . 12 ." })
        EXPECT_NE(body.find(lane), std::string::npos) << lane;
    EXPECT_TRUE(parseDrumGrid("x...x...x...x...").ok);
    EXPECT_TRUE(parseMelodicGrid("0 . 12 . 0 . 12 . 0 . 12 . 0 . 12 .", true).ok);
    corvel::Pattern part;
    EXPECT_TRUE(corvel::ui::AiProducer::readPart(parts["slots"][0], 11, 9, "grid", part));
    EXPECT_EQ(part.lengthBeats, 8.0);
    EXPECT_FALSE(corvel::ui::AiProducer::readPart(parts["slots"][1], 9, 9, "grid", part)); // the groove

    // The whole answer through the writer's reader: strip 1 a bass, strip 4 an 808, both the bass
    // writer's; "warm" is held for the bass.
    corvel::ui::AiProducer::Sheet sheet;
    sheet.target.root = "A";
    sheet.slots[1].instrument = 11;
    sheet.slots[4].instrument = 10;
    sheet.roles[1] = sheet.roles[4] = 1;
    std::array<std::vector<std::string>, kInstrumentCount> held;
    held[11] = { "warm" };
    const corvel::ui::SectionResult written
        = corvel::ui::AiProducer::parseSectionReply(1, juce::JSON::toString(parts), sheet, held);
    EXPECT_TRUE(written.error.isEmpty()) << written.error;
    EXPECT_FALSE(written.parts[1].notes.empty());
    EXPECT_EQ(written.parts[1].lengthBeats, 8.0);
    EXPECT_EQ(written.styles[1], std::vector<std::string>{ "warm" });
    EXPECT_TRUE(written.parts[4].notes.empty()) << "the groove plays its sample";

    // The arranger: per section, per playing strip, with the second visit's variant.
    const juce::var song = filledAnswer(
        body, kWriterOpeners[1],
        {
            { R"("type": "the section's type word as listed")", R"("type": "verse")" },
            slot,
            bars,
            mode,
            { R"("grid": "the part for this section, or empty for groove")", R"("grid": "x...x...x...x...")" },
            strum,
            { R"("variant": "the second visit's small variation, only where the order visits the section twice")",
              R"("variant": "x...x...x...x.x.")" },
            { ", one entry per playing strip]", "]" },
            { ", one per section listed under THE SONG, the anchor only when it needs a variant]",
              R"(, {"type": "chorus", "slots": [{"slot": 2, "variant": "x...x...x..xx..."}]}])" },
        });
    ASSERT_TRUE(song.isObject());
    EXPECT_EQ(keysOf(song), (std::set<std::string>{ "sections" }));
    ASSERT_TRUE(song["sections"].isArray());
    ASSERT_EQ(song["sections"].size(), 2);
    EXPECT_EQ(keysOf(song["sections"][0]), (std::set<std::string>{ "type", "slots" }));
    EXPECT_EQ(keysOf(song["sections"][0]["slots"][0]),
              (std::set<std::string>{ "slot", "bars", "mode", "grid", "strum", "variant" }));

    // The fills and the transitions: one-bar grids for the band's strips.
    const Sample band = { ", one entry per strip of the band]", "]" };
    const juce::var fills
        = filledAnswer(body, kWriterOpeners[2],
                       {
                           { R"("name": "the short name")", R"("name": "SNARE ROLL")" },
                           slot,
                           { R"("grid": "the one-bar fill, sixteen steps")", R"("grid": "x...x...x.x.xxXX")" },
                           band,
                           { ", one per fill asked for]",
                             R"(, {"name": "KICK OUT", "slots": [{"slot": 0, "grid": "x..............."}]}])" },
                       });
    ASSERT_TRUE(fills.isObject());
    EXPECT_EQ(keysOf(fills), (std::set<std::string>{ "fills" }));
    ASSERT_TRUE(fills["fills"].isArray());
    ASSERT_EQ(fills["fills"].size(), 2);
    EXPECT_EQ(keysOf(fills["fills"][0]), (std::set<std::string>{ "name", "slots" }));
    EXPECT_EQ(keysOf(fills["fills"][0]["slots"][0]), (std::set<std::string>{ "slot", "grid" }));
    EXPECT_EQ(parseFillGrid(fills["fills"][0]["slots"][0]["grid"].toString().toStdString(), 2, -1).size(), 8u);

    const juce::var transitions = filledAnswer(
        body, kWriterOpeners[3],
        {
            { R"("section": "the section's word exactly as the prompt listed it")", R"("section": "VERSE")" },
            { R"("name": "the short name")", R"("name": "LIFT")" },
            slot,
            { R"("grid": "the one-bar transition, sixteen steps")", R"("grid": "x...x...x...x...")" },
            band,
            { ", one per section listed]", "]" },
        });
    ASSERT_TRUE(transitions.isObject());
    EXPECT_EQ(keysOf(transitions), (std::set<std::string>{ "transitions" }));
    ASSERT_TRUE(transitions["transitions"].isArray());
    ASSERT_EQ(transitions["transitions"].size(), 1);
    EXPECT_EQ(keysOf(transitions["transitions"][0]), (std::set<std::string>{ "section", "name", "slots" }));
    EXPECT_EQ(keysOf(transitions["transitions"][0]["slots"][0]), (std::set<std::string>{ "slot", "grid" }));

    // The three answers through their readers, on a song of a verse and the chorus (the anchor)
    // whose strips 0 to 2 all play, with the kick (strip 0) and the snare (strip 2) the fill band.
    corvel::ui::AiProducer::Sheet plan;
    const int instruments[3] = { 0, 11, 2 };
    for (int i = 0; i < 3; ++i)
    {
        plan.slots[size_t(i)].instrument = instruments[i];
        plan.roles[size_t(i)] = corvel::ui::AiProducer::roleOf(instruments[i]);
    }
    for (const auto& [kind, name] : { std::pair{ 1, "verse" }, std::pair{ 3, "chorus" } })
    {
        SongSection section;
        section.type = kind;
        section.name = name;
        section.plays = { true, true, true };
        plan.song.sections.push_back(section);
    }
    plan.song.anchor = 1;
    plan.song.order = { 0, 1, 0, 1 };
    const bool fillBand[8] = { true, false, true };
    const corvel::ui::SongResult arranged = corvel::ui::AiProducer::parseSongReply(0, juce::JSON::toString(song), plan);
    EXPECT_TRUE(arranged.error.isEmpty()) << arranged.error;
    EXPECT_TRUE(arranged.parts[0].written[2]) << "the verse's snare part";
    EXPECT_TRUE(arranged.variants[0].written[2]);
    EXPECT_TRUE(arranged.variants[1].written[2]) << "the chorus's variant";
    const corvel::ui::FillsResult filled
        = corvel::ui::AiProducer::parseFillsReply(fillBand, juce::JSON::toString(fills), plan, 6);
    ASSERT_EQ(filled.fills.size(), 2u) << filled.error;
    EXPECT_EQ(filled.fills[0].name, "SNARE ROLL");
    const corvel::ui::TransResult moved
        = corvel::ui::AiProducer::parseTransReply(fillBand, juce::JSON::toString(transitions), plan);
    ASSERT_EQ(moved.transitions.size(), 1u) << moved.error;
    EXPECT_EQ(moved.transitions[0].section, 0);
    EXPECT_EQ(moved.transitions[0].fill.name, "LIFT");
}

TEST(AnswerFormats, EveryBraceOutsidePlaceholdersBelongsToATemplate)
{
    const std::vector<std::pair<std::string, std::vector<const char*>>> documents = {
        { producerBody(), { kProducerOpener } },
        { writerBody(), { std::begin(kWriterOpeners), std::end(kWriterOpeners) } },
    };
    for (const auto& [body, openers] : documents)
    {
        std::string rest = body;
        for (auto opener = openers.rbegin(); opener != openers.rend(); ++opener)
        {
            const auto [from, to] = templateSpan(rest, *opener);
            ASSERT_GT(to, from) << *opener;
            rest.erase(from, to - from);
        }
        // What is left may hold placeholders only: a name of lower-case letters and underscores.
        for (size_t open = rest.find_first_of("{}"); open != std::string::npos; open = rest.find_first_of("{}", open))
        {
            size_t end = open + 1;
            while (rest[open] == '{' && end < rest.size()
                   && (std::islower((unsigned char) rest[end]) || rest[end] == '_'))
                ++end;
            ASSERT_TRUE(rest[open] == '{' && end > open + 1 && end < rest.size() && rest[end] == '}')
                << "stray brace: " << rest.substr(open > 40 ? open - 40 : 0, 80);
            open = end + 1;
        }
    }
}

TEST(AnswerFormats, BothPromptsAskForJsonAndListTheSameChordQualities)
{
    std::vector<std::string> qualities;
    for (const ChordQuality& quality : chordQualities())
        qualities.push_back(quality.name);
    ASSERT_EQ(qualities.size(), 17u);
    for (const std::string& body : { producerBody(), writerBody() })
    {
        EXPECT_NE(body.find("JSON document"), std::string::npos);
        EXPECT_EQ(qualitiesListedIn(body), qualities);
    }
}
