#include "corvel/library/TagReply.h"
#include "corvel/library/UserVocab.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvel::library;

namespace
{
bool parses(const std::string& text, JsonValue& out)
{
    JsonReader reader(text);
    return reader.parseValue(out);
}

UserVocab vocabWithJuno()
{
    UserVocab vocab;
    vocab.instruments.push_back({ "juno", 11, { "junobass" } });
    return vocab;
}

TagAnswer answerFor(const std::string& itemJson, const UserVocab& vocab = {})
{
    const auto answers = readTagAnswers("{\"1\":" + itemJson + "}", 1, vocab);
    return answers.at(0);
}
} // namespace

TEST(JsonReader, ConformanceTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::string string; // the string value when the text is a string
    };
    // clang-format off
    const Case cases[] = {
        { R"("plain")", true, "plain" },
        { R"("q\" b\\ s\/ \b\f\n\r\t")", true, "q\" b\\ s/ \b\f\n\r\t" },
        { R"("\u00e9\u00E9")", true, "éé" },
        { R"("\u0041\u07ff\uffff")", true, "A߿\xEF\xBF\xBF" },
        { R"("\ud83c\udfb9")", true, "🎹" }, // a surrogate pair is one character
        { R"("\ud83c")", true, "�" },           // a lone high half
        { R"("\udfb9x")", true, "�x" },         // a lone low half
        { R"("\ud83c\u0041")", true, "�" "A" }, // a high half before a non-low escape
        { R"("\ud83c\ud83c\udfb9")", true, "�🎹" },
        { "\"raw \x01 é\"", true, "raw \x01 é" },
        { R"("\x")", false, "" },
        { R"("\u12g4")", false, "" },
        { R"("\u12)", false, "" },
        { R"("open)", false, "" },
        { R"("\)", false, "" },
        { "[1, 2,]", true, "" },
        { "[]", true, "" },
        { "{\"a\":1,}", true, "" },
        { "{}", true, "" },
        { "[1 2]", false, "" },
        { "[1,", false, "" },
        { "{\"a\" 1}", false, "" },
        { "{\"a\":1 \"b\":2}", false, "" },
        { "{a:1}", false, "" },
        { "{\"a\":}", false, "" },
        { "[,]", false, "" },
        { "1-2", false, "" },
        { "+", false, "" },
        { "", false, "" },
        { "   ", false, "" },
        { "@", false, "" },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        JsonValue v;
        EXPECT_EQ(parses(c.text, v), c.ok) << c.text;
        if (c.ok && v.kind == JsonKind::string)
        {
            EXPECT_EQ(v.text, c.string) << c.text;
        }
    }
}

TEST(JsonReader, NumbersLiteralsAndStructure)
{
    struct Num
    {
        const char* text;
        double value;
    };
    for (const Num& n : { Num{ "0", 0.0 }, Num{ "-12.5", -12.5 }, Num{ "+3", 3.0 }, Num{ "1e3", 1000.0 },
                          Num{ "2.5E-1", 0.25 }, Num{ ".5", 0.5 } })
    {
        JsonValue v;
        ASSERT_TRUE(parses(n.text, v)) << n.text;
        EXPECT_EQ(v.kind, JsonKind::number) << n.text;
        EXPECT_DOUBLE_EQ(v.number, n.value) << n.text;
    }

    JsonValue v;
    ASSERT_TRUE(parses(R"( { "a" : [true, false, null, "x", {"b":1}], "a": true } )", v));
    ASSERT_EQ(v.kind, JsonKind::object);
    ASSERT_EQ(v.members.size(), 2u) << "a repeated key is kept twice";
    const JsonValue& a = v.members[0].second;
    ASSERT_EQ(a.items.size(), 5u);
    EXPECT_TRUE(a.items[0].flag);
    EXPECT_EQ(a.items[1].kind, JsonKind::boolean);
    EXPECT_FALSE(a.items[1].flag);
    EXPECT_EQ(a.items[2].kind, JsonKind::null);
    EXPECT_EQ(a.items[4].members.at(0).first, "b");
    EXPECT_TRUE(v.members[1].second.flag);
    EXPECT_FALSE(parses("[truex]", v)) << "a literal runs into the next byte, which must then be a separator";
}

TEST(JsonReader, NestingIsBoundedAndDeepInputFails)
{
    auto nested = [](int depth, char open, char close) {
        return std::string((size_t) depth, open) + std::string((size_t) depth, close);
    };
    JsonValue v;
    EXPECT_TRUE(parses(nested(JsonReader::kMaxDepth, '[', ']'), v));
    EXPECT_FALSE(parses(nested(JsonReader::kMaxDepth + 1, '[', ']'), v));
    EXPECT_FALSE(parses(std::string(1000000, '['), v)) << "hostile depth is refused, not recursed";

    std::string objects;
    for (int i = 0; i <= JsonReader::kMaxDepth; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(JsonReader::kMaxDepth + 1, '}');
    EXPECT_FALSE(parses(objects, v));
    EXPECT_TRUE(readAnswerItems(objects).empty());
}

TEST(TagReply, TheFourReplyFormsReadTheSame)
{
    // clang-format off
    const char* forms[] = {
        R"({"1":{"k":"loop","b":124},"2":{"g":"house"}})",
        R"([{"k":"loop","b":124},{"g":"house"}])",
        R"({"note":"x","items":[{"n":1,"kind":"loop","bpm":"124"},{"n":2,"genre":"house"}]})",
        R"({"i":[{"K":"loop","B":124.9},{"G":"house"}]})",
        "Here you go:\n```json\n{\"1\":{\"k\":\"loop\",\"b\":124},\"2\":{\"g\":\"house\",},}\n```\nEnjoy!",
    };
    // clang-format on
    for (const char* reply : forms)
    {
        const auto answers = readTagAnswers(reply, 2, {});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].kind, 0) << reply;
        EXPECT_EQ(answers[0].bpm, 124) << reply;
        EXPECT_EQ(answers[1].genre, "house") << reply;
        EXPECT_FALSE(answers[1].kind) << reply;
    }
}

TEST(TagReply, ItemsNumbersAndBrokenReplies)
{
    // Numbering follows an item's own "n".
    const auto items = readAnswerItems(R"([{"g":"a"},{"n":5,"g":"b"},{"g":"c"},{"n":"0","g":"d"}])");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].n, 1);
    EXPECT_EQ(items[1].n, 5);
    EXPECT_EQ(items[2].n, 6);
    EXPECT_EQ(items[3].n, 7) << "an n of 0 is not a number";

    // Keyed: non-number keys are skipped, an inner "n" does not move the item, out-of-range drops.
    const auto keyed = readTagAnswers(R"({"1":{"n":2,"g":"house"},"x":{"g":"pop"},"3":{"g":"trap"}})", 2, {});
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0].genre, "house");
    EXPECT_FALSE(keyed[1].genre);

    // With both lists, "items" wins; the first "i" is taken only if it is a list.
    auto both = readTagAnswers(R"({"items":[{"g":"house"}],"i":[{"g":"pop"}]})", 1, {});
    EXPECT_EQ(both[0].genre, "house");

    // A later item with the same number replaces the earlier one wholly.
    auto twice = readTagAnswers(R"([{"n":1,"g":"house","b":120},{"n":1,"k":"loop"}])", 1, {});
    EXPECT_FALSE(twice[0].genre);
    EXPECT_FALSE(twice[0].bpm);
    EXPECT_EQ(twice[0].kind, 0);

    // clang-format off
    const char* broken[] = {
        "",
        "no object at all",
        "Sure {this is prose} then {\"1\":{\"g\":\"house\"}}",
        R"({"1":{"g":"house"} "2":{}})",
        R"({"1" {"g":"house"}})",
        R"({"1":{"g":"house"},"2":{"g":"po)",
        R"({"1":{"g":"\q"}})",
        R"("just a string")",
        R"({"items":{"1":{}}, "x":1})",
    };
    // clang-format on
    for (const char* reply : broken)
    {
        const auto answers = readTagAnswers(reply, 2, {});
        ASSERT_EQ(answers.size(), 2u) << reply;
        EXPECT_FALSE(answers[0].genre) << reply;
    }
    EXPECT_TRUE(readTagAnswers(R"({"1":{"g":"house"}})", 0, {}).empty());
    EXPECT_TRUE(readTagAnswers(R"({"1":{"g":"house"}})", -3, {}).empty());
}

TEST(TagReply, FlatteningKeepsOrderTextsAndTruncatedNumbers)
{
    JsonValue item;
    ASSERT_TRUE(parses(R"({"S":["  dark ", "", 3.7, true, null, {"x":1}], "g":"  ", "b":-0.5, "t":false,
                          "s":"warm", "b":1e300, "n":"9"})",
                       item));
    const AnswerItem flat = flattenItem(item, 4);
    EXPECT_EQ(flat.n, 9);
    ASSERT_EQ(flat.fields.size(), 4u);
    EXPECT_EQ(flat.fields[0].first, "s");
    EXPECT_EQ(flat.fields[0].second, (std::vector<std::string>{ "dark", "3" }));
    EXPECT_EQ(flat.fields[1].second, (std::vector<std::string>{ "0" }));
    EXPECT_EQ(flat.fields[2].first, "s");
    EXPECT_EQ(flat.fields[3].first, "b");
    EXPECT_EQ(flattenItem(JsonValue{}, 3).n, 3);
    EXPECT_TRUE(flattenItem(JsonValue{}, 3).fields.empty());
}

TEST(TagReply, FieldTable)
{
    const UserVocab vocab = vocabWithJuno();
    struct Case
    {
        const char* item;
        TagAnswer expected;
    };
    auto kind = [](int k) {
        TagAnswer a;
        a.kind = k;
        return a;
    };
    auto bpm = [](int b) {
        TagAnswer a;
        a.bpm = b;
        return a;
    };
    auto key = [](const char* root, const char* scale) {
        TagAnswer a;
        a.root = root;
        if (scale != nullptr)
            a.scale = scale;
        return a;
    };
    auto instrument = [](int i, const char* own) {
        TagAnswer a;
        a.instrument = i;
        if (own != nullptr)
            a.userInstrument = own;
        return a;
    };
    auto genre = [](const char* g) {
        TagAnswer a;
        a.genre = g;
        return a;
    };
    auto styles = [](std::vector<std::string> s) {
        TagAnswer a;
        a.style = std::move(s);
        return a;
    };
    const TagAnswer none;
    // clang-format off
    const Case cases[] = {
        { R"({"k":"One Shot"})", kind(1) },
        { R"({"k":"one_shot"})", kind(1) },
        { R"({"kind":"HIT"})", kind(1) },
        { R"({"k":"LOOP"})", kind(0) },
        { R"({"k":"loops"})", none },
        { R"({"k":"oneshots"})", none },
        { R"({"k":true})", none },
        { R"({"K":"loop"})", kind(0) },
        { R"({"Kind":"oneshot"})", kind(1) },
        { R"({"k":"null","kind":"loop"})", none }, // a null word stops the search
        { R"({"k":null,"kind":"loop"})", kind(0) }, // JSON null records nothing
        { R"({"b":49})", none },
        { R"({"b":201})", none },
        { R"({"b":"fast"})", none },
        { R"({"b":50})", bpm(50) },
        { R"({"bpm":"200"})", bpm(200) },
        { R"({"b":120.9})", bpm(120) },
        { R"({"b":"120bpm"})", bpm(120) },
        { R"({"b":"99999999999999999999"})", none },
        { R"({"b":-1e300})", none },
        { R"({"key":"F#m"})", key("F#", "minor") },
        { R"({"key":"Bbmaj"})", key("Bb", "major") },
        { R"({"key":"C"})", key("C", nullptr) },
        { R"({"key":"Am7"})", none },
        { R"({"key":"H"})", none },
        { R"({"key":"Am","scale":"major"})", key("A", "major") },
        { R"({"r":"A minor"})", key("A", nullptr) },
        { R"({"key":"Am","root":"D"})", key("D", "minor") },
        { R"({"sc":"Dorian"})", none },
        { R"({"in":"Keys Piano"})", instrument(12, nullptr) },
        { R"({"in":"keys-piano"})", instrument(12, nullptr) },
        { R"({"instrument":"KEYS/PIANO"})", instrument(12, nullptr) },
        { R"({"in":"Juno"})", instrument(11, "juno") },
        { R"({"in":"juno-bass"})", instrument(11, "juno") },
        { R"({"in":"theremin"})", none },
        { R"({"in":"!!"})", none },
        { R"({"g":"Null"})", none },
        { R"({"g":"NONE"})", none },
        { R"({"genre":" - "})", none },
        { R"({"g":"unknown"})", none },
        { R"({"g":""})", none },
        { R"({"g":["house","techno"]})", genre("house") },
        { R"({"g":5})", genre("5") },
        { R"({"g":"  deep house "})", genre("deep house") },
        { R"({"s":"dark, warm;wide"})", styles({ "dark", "warm", "wide" }) },
        { R"({"s":["dark","warm","wide"]})", styles({ "dark", "warm", "wide" }) },
        { R"({"style":"none Dark"})", styles({ "none", "Dark" }) },
        { R"({"s":[],"style":"x"})", styles({ "x" }) }, // an empty "s" records no field
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const TagAnswer a = answerFor(c.item, vocab);
        const TagAnswer& e = c.expected;
        EXPECT_EQ(a.kind, e.kind) << c.item;
        EXPECT_EQ(a.bpm, e.bpm) << c.item;
        EXPECT_EQ(a.root, e.root) << c.item;
        EXPECT_EQ(a.scale, e.scale) << c.item;
        EXPECT_EQ(a.instrument, e.instrument) << c.item;
        EXPECT_EQ(a.userInstrument, e.userInstrument) << c.item;
        EXPECT_EQ(a.genre, e.genre) << c.item;
        EXPECT_EQ(a.style, e.style) << c.item;
    }
    EXPECT_FALSE(answerFor(R"({"in":"juno"})", {}).instrument) << "unknown without the vocabulary";

    const TagAnswer all = answerFor(R"({"v":"Poly","g2":"funk","t":" vinyl crackle ","notes":"x"})");
    EXPECT_EQ(all.voicing, 1);
    EXPECT_EQ(all.genre2, "funk");
    EXPECT_EQ(all.notes, "vinyl crackle");
}

TEST(TagReply, KeyTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* root;
        const char* scale;
    };
    // clang-format off
    const Case cases[] = {
        { "Am", true, "A", "minor" },        { "F#", true, "F#", "" },      { "Bbmaj", true, "Bb", "major" },
        { " c# minor ", true, "C#", "minor" }, { "D_Major", true, "D", "major" }, { "bb", true, "Bb", "" },
        { "CM", true, "C", "minor" },        { "E-min", true, "E", "minor" }, { "BB", false, "", "" },
        { "Am7", false, "", "" },            { "H", false, "", "" },        { "", false, "", "" },
        { "C dorian", false, "", "" },       { "G#maj7", false, "", "" },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        std::string root = "?", scale = "?";
        EXPECT_EQ(splitKey(c.text, root, scale), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(root, c.root) << c.text;
            EXPECT_EQ(scale, c.scale) << c.text;
        }
    }
}
