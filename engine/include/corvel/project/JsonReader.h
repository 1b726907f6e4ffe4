#pragma once
// A small lenient JSON reader for model answers: it accepts a trailing comma before a closing
// bracket or brace and reads literals by their first letters, because models write such things,
// while anything else malformed fails the whole read. Model text is outside input, so nesting is
// bounded and a broken escape never puts invalid UTF-8 into the library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
enum class JsonKind : int32_t
{
    null = 0,
    boolean = 1,
    number = 2,
    string = 3,
    array = 4,
    object = 5,
};

/** One value and everything below it. Only the field of its kind means anything. */
struct JsonValue
{
    JsonKind kind = JsonKind::null;
    bool flag = false;
    double number = 0.0;
    std::string text; // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members; // document order; repeats kept
};

/** Reads from a text it does not copy: the text must outlive the reader. Every parse returns
    false on a syntax error and leaves the position somewhere inside the bad value. */
class JsonReader
{
public:
    /** Arrays and objects nested deeper than this are a syntax error. */
    static constexpr int kMaxDepth = 64;

    explicit JsonReader(std::string_view text, size_t position = 0) : text_(text), pos_(position) {}

    size_t position() const { return pos_; }

    bool parseValue(JsonValue& out);
    bool parseNumber(JsonValue& out);
    /** The position must be on the opening quote. */
    bool parseString(std::string& out);
    /** The position must be on the opening bracket. */
    bool parseArray(JsonValue& out);
    /** The position must be on the opening brace. */
    bool parseObject(JsonValue& out);

private:
    void skipBlanks();
    bool readHex4(size_t at, uint32_t& out) const;

    std::string_view text_;
    size_t pos_ = 0;
    int depth_ = 0;
};

/** Appends a code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD. */
void appendUtf8(std::string& out, uint32_t codePoint);
} // namespace corvel::library
