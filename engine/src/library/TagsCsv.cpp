#include "corvel/library/TagsCsv.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace corvel::library
{
namespace
{
constexpr size_t kNameCol = 0, kKindCol = 1, kKindConfCol = 2, kRootCol = 3, kScaleCol = 4, kKeyConfCol = 5,
                 kBpmCol = 6, kBpmConfCol = 7, kInstrumentCol = 8, kInstrumentConfCol = 9, kGenreCol = 10,
                 kGenreConfCol = 11, kPathCol = 12, kVoicingCol = 13, kStyleCol = 14, kStyleConfCol = 15,
                 kGenre2Col = 16, kNotesCol = 17, kSourcesCol = 18, kUserInstrumentCol = 19;

// Voicing and notes have no confidence column of their own.
constexpr float kFixedColumnConfidence = 0.8f;

void appendConfidence(std::string& out, float confidence)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), double(confidence), std::chars_format::fixed, 2);
    // Two places would write a small confidence as 0.00, which reads back as no value at all.
    if (r.ec == std::errc() && confidence > 0.0f && std::string_view(buf, size_t(r.ptr - buf)) == "0.00")
        r = std::to_chars(buf, buf + sizeof(buf), confidence);
    out.append(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
}

std::optional<std::string> nonEmpty(std::string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

void appendSourcesText(std::string& out, const SampleTags& row)
{
    bool any = false;
    auto token = [&](std::string_view key, std::string_view value) {
        if (any)
            out += ' ';
        any = true;
        out.append(key).append(":").append(value);
    };
    auto field = [&](std::string_view key, TagSource source) {
        if (source != TagSource::none)
            token(key, sourceName(source));
    };
    field("kind", row.kind.source);
    field("bpm", row.bpm.source);
    field("root", row.root.source);
    field("scale", row.scale.source);
    field("instrument", row.instrument.source);
    field("genre", row.genre.source);
    field("genre2", row.genre2.source);
    field("style", row.style.source);
    field("notes", row.notes.source);
    field("voicing", row.voicing.source);
    field("user_instrument", row.userInstrument.source);
    if (row.asked > 0)
        token("asked", std::to_string(row.asked));
}

void appendRow(std::string& out, const SampleTags& row)
{
    auto text = [](const TagField<std::string>& f) { return csvQuote(f.value ? *f.value : std::string()); };
    auto comma = [&out] { out += ','; };

    out += csvQuote(row.fileName());
    comma();
    if (row.kind.value)
        out += *row.kind.value == 0 ? "Loop" : "OneShot";
    comma();
    appendConfidence(out, row.kind.confidence);
    comma();
    // Root and scale never hold a separator when written by the system; quoting keeps a stray one
    // from shifting the columns after them.
    out += text(row.root);
    comma();
    out += text(row.scale);
    comma();
    appendConfidence(out, std::max(row.root.confidence, row.scale.confidence));
    comma();
    if (row.bpm.value)
        out += std::to_string(*row.bpm.value);
    comma();
    appendConfidence(out, row.bpm.confidence);
    comma();
    if (row.instrument.value)
    {
        const int i = *row.instrument.value;
        out += i >= 0 && i < kInstrumentCount ? kInstruments[i].name : std::string_view("unknown");
    }
    comma();
    appendConfidence(out, row.instrument.confidence);
    comma();
    out += text(row.genre);
    comma();
    // The genre2 column has no confidence of its own: without a genre, this one is genre2's.
    appendConfidence(out, row.genre.value || ! row.genre2.value ? row.genre.confidence : row.genre2.confidence);
    comma();
    out += csvQuote(row.path);
    comma();
    if (row.voicing.value)
        out += *row.voicing.value == 0 ? "Mono" : "Poly";
    comma();
    out += text(row.style);
    comma();
    appendConfidence(out, row.style.confidence);
    comma();
    out += text(row.genre2);
    comma();
    out += text(row.notes);
    comma();
    appendSourcesText(out, row);
    comma();
    out += text(row.userInstrument);
    out += '\n';
}

std::optional<int32_t> csvInstrument(std::string_view text)
{
    for (int i = 0; i < kInstrumentCount; ++i)
        if (kInstruments[i].name == text)
            return i;
    if (text == "ride")
        return 7;
    if (text == "sub")
        return 11;
    return std::nullopt;
}

std::optional<int32_t> csvVoicing(std::string_view text)
{
    if (equalsIgnoreCase(text, "Mono"))
        return 0;
    if (equalsIgnoreCase(text, "Poly"))
        return 1;
    return std::nullopt;
}

std::string csvStyle(std::string_view text)
{
    return styleText(splitAtAny(text, " ,"));
}

int32_t askedCount(std::string_view value)
{
    if (value == "ai")
        return 1;
    int64_t n = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            break;
        n = std::min<int64_t>(n * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
    return int32_t(n);
}

void readSources(std::string_view text, SampleTags& row)
{
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto token = text.substr(start, end - start);
        start = end + 1;

        const auto colon = token.find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto key = token.substr(0, colon), value = token.substr(colon + 1);
        if (key == "asked")
        {
            row.asked = askedCount(value);
            continue;
        }
        TagSource source;
        if (! parseSource(value, source))
            continue;
        auto apply = [source](auto& field) {
            field.source = source;
            if (source == TagSource::user)
                field.confidence = 1.0f;
        };
        if (key == "kind") apply(row.kind);
        else if (key == "bpm") apply(row.bpm);
        else if (key == "root") apply(row.root);
        else if (key == "scale") apply(row.scale);
        else if (key == "instrument") apply(row.instrument);
        else if (key == "genre") apply(row.genre);
        else if (key == "genre2") apply(row.genre2);
        else if (key == "style") apply(row.style);
        else if (key == "notes") apply(row.notes);
        else if (key == "voicing") apply(row.voicing);
        else if (key == "user_instrument") apply(row.userInstrument);
    }
}

std::optional<SampleTags> readRow(std::string_view record)
{
    const auto f = splitCsvLine(record);
    if (f[kPathCol].empty())
        return std::nullopt;

    SampleTags row;
    row.path = f[kPathCol];
    const float kindConf = csvFloat(f[kKindConfCol]), keyConf = csvFloat(f[kKeyConfCol]),
                bpmConf = csvFloat(f[kBpmConfCol]), instrumentConf = csvFloat(f[kInstrumentConfCol]),
                genreConf = csvFloat(f[kGenreConfCol]), styleConf = csvFloat(f[kStyleConfCol]);

    row.kind = TagField<int32_t>::fromCsv(csvKind(f[kKindCol]), kindConf);
    row.root = TagField<std::string>::fromCsv(nonEmpty(f[kRootCol]), keyConf);
    row.scale = TagField<std::string>::fromCsv(nonEmpty(f[kScaleCol]), keyConf);
    row.bpm = TagField<int32_t>::fromCsv(csvBpm(f[kBpmCol]), bpmConf);
    row.instrument = TagField<int32_t>::fromCsv(csvInstrument(f[kInstrumentCol]), instrumentConf);
    row.genre = TagField<std::string>::fromCsv(nonEmpty(canonicalGenre(f[kGenreCol])), genreConf);
    row.voicing = TagField<int32_t>::fromCsv(csvVoicing(f[kVoicingCol]), kFixedColumnConfidence);
    row.style = TagField<std::string>::fromCsv(nonEmpty(csvStyle(f[kStyleCol])), styleConf);
    auto genre2 = nonEmpty(canonicalGenre(f[kGenre2Col]));
    if (genre2 && genre2 != row.genre.value)
        row.genre2 = TagField<std::string>::fromCsv(genre2, genreConf);
    row.notes = TagField<std::string>::fromCsv(nonEmpty(f[kNotesCol]), kFixedColumnConfidence);
    if (row.instrument.value)
        row.userInstrument = TagField<std::string>::fromCsv(nonEmpty(f[kUserInstrumentCol]),
                                                            row.instrument.confidence);
    readSources(f[kSourcesCol], row);
    return row;
}

// Where the record starting at `begin` ends: at the first line feed outside quotes, so that a
// quoted field keeps its line breaks. A record that would run over several lines but not close
// as one well-formed row (a stray quote) ends at its own line instead, so that one bad line
// cannot swallow the rows after it.
size_t recordEnd(std::string_view text, size_t begin)
{
    bool inQuotes = false, spansLines = false;
    size_t fields = 1;
    for (size_t i = begin; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inQuotes)
        {
            if (c == '"')
            {
                if (i + 1 < text.size() && text[i + 1] == '"')
                    ++i;
                else
                    inQuotes = false;
            }
            else if (c == '\n')
                spansLines = true;
        }
        else if (c == '"')
            inQuotes = true;
        else if (c == ',')
            ++fields;
        else if (c == '\n')
        {
            if (! spansLines || fields <= kTagsCsvColumns)
                return i;
            break;
        }
    }
    if (! spansLines || (! inQuotes && fields <= kTagsCsvColumns))
        return text.size();
    const auto lineEnd = text.find('\n', begin);
    return lineEnd == std::string_view::npos ? text.size() : lineEnd;
}

// One carriage return goes from the end of every physical line, inside quotes too: the save
// writes each line feed as CR LF, and the reader gives back the line feed it was.
std::string withoutLineEndCr(std::string_view record)
{
    std::string out;
    out.reserve(record.size());
    for (size_t i = 0; i < record.size(); ++i)
    {
        const bool lineEnd = i + 1 == record.size() || record[i + 1] == '\n';
        if (record[i] == '\r' && lineEnd)
            continue;
        out += record[i];
    }
    return out;
}
} // namespace

std::string csvQuote(std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string out;
    out.reserve(field.size() + 2);
    out += '"';
    for (char c : field)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::vector<std::string> splitCsvLine(std::string_view line)
{
    std::vector<std::string> fields;
    fields.reserve(kTagsCsvColumns);
    std::string current;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (inQuotes)
        {
            if (c == '"')
            {
                if (i + 1 < line.size() && line[i + 1] == '"')
                {
                    current += '"';
                    ++i;
                }
                else
                    inQuotes = false;
            }
            else
                current += c;
        }
        else if (c == '"')
            inQuotes = true;
        else if (c == ',')
        {
            fields.push_back(std::move(current));
            current.clear();
        }
        else
            current += c;
    }
    fields.push_back(std::move(current));
    fields.resize(kTagsCsvColumns);
    return fields;
}

float csvFloat(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    float value = 0.0f;
    const auto r = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (r.ec != std::errc() || ! std::isfinite(value))
        return 0.0f;
    return value;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::optional<int32_t> csvKind(std::string_view text)
{
    if (equalsIgnoreCase(text, "Loop"))
        return 0;
    if (equalsIgnoreCase(text, "OneShot") || equalsIgnoreCase(text, "one-shot"))
        return 1;
    return std::nullopt;
}

std::optional<int32_t> csvBpm(std::string_view text)
{
    if (text.empty() || ! ((text[0] >= '0' && text[0] <= '9') || text[0] == '-'))
        return std::nullopt;
    int32_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || value <= 0)
        return std::nullopt;
    return value;
}

std::string writeTagsCsv(const std::vector<SampleTags>& rows)
{
    constexpr size_t kBytesPerRow = 200, kHeadRoom = 128;
    std::string out;
    out.reserve(rows.size() * kBytesPerRow + kHeadRoom);
    out.append(kTagsCsvHeader).append("\n");
    for (const auto& row : rows)
        appendRow(out, row);
    return out;
}

std::vector<SampleTags> readTagsCsv(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    std::vector<SampleTags> rows;
    bool headerTested = false;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t end = recordEnd(text, pos);
        const auto record = withoutLineEndCr(text.substr(pos, end - pos));
        pos = end + 1;
        if (record.empty())
            continue;
        // The header is looked for on the first line that holds anything, so a stray empty line
        // before it does not turn it into a row.
        if (! headerTested)
        {
            headerTested = true;
            if (record.size() >= 5 && record.compare(0, 5, "name,") == 0)
                continue;
        }
        if (auto row = readRow(record))
            rows.push_back(std::move(*row));
    }
    return rows;
}
} // namespace corvel::library
