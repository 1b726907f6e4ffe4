#include "corvel/library/TagsCsv.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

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

void formatConfidence(std::string& out, float confidence)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), double(confidence), std::chars_format::fixed, 2);
    // Two places would write a small confidence as 0.00, which reads back as no value at all.
    if (r.ec == std::errc() && confidence > 0.0f && std::string_view(buf, size_t(r.ptr - buf)) == "0.00")
        r = std::to_chars(buf, buf + sizeof(buf), confidence);
    out.append(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
}

// A table holds a handful of distinct confidences (0.95, 0.80, 0.00 ...) a hundred thousand
// times over, so each one's text is made once and then copied: a small cache by the float's bits.
class ConfidenceTexts
{
public:
    void append(std::string& out, float confidence)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &confidence, sizeof(bits));
        auto& slot = slots[(bits ^ (bits >> 13)) % kSlots];
        if (! slot.used || slot.bits != bits)
        {
            std::string text;
            formatConfidence(text, confidence);
            if (text.size() > sizeof(slot.text))
            {
                out += text;
                return;
            }
            slot.used = true;
            slot.bits = bits;
            slot.size = uint8_t(text.size());
            std::memcpy(slot.text, text.data(), text.size());
        }
        out.append(slot.text, slot.size);
    }

private:
    static constexpr size_t kSlots = 64;
    struct Slot
    {
        bool used = false;
        uint32_t bits = 0;
        uint8_t size = 0;
        char text[23]{};
    };
    Slot slots[kSlots];
};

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

// The field as csvQuote writes it, appended; in the file's form every line feed inside the quotes
// is written as CR LF, so that the reader, which takes one CR from the end of every physical line,
// gives back the field exactly as it was, carriage returns before its line feeds included.
bool needsQuotes(std::string_view field)
{
    // A plain loop: find_first_of walks the four bytes for every byte of the field.
    for (char c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void appendQuoted(std::string& out, std::string_view field, bool crlf)
{
    if (! needsQuotes(field))
    {
        out.append(field);
        return;
    }
    out += '"';
    size_t run = 0; // the bytes since the last one that needed more than itself
    for (size_t i = 0; i < field.size(); ++i)
    {
        const char c = field[i];
        if (c != '"' && ! (c == '\n' && crlf))
            continue;
        out.append(field.substr(run, i - run));
        out += c == '"' ? '"' : '\r';
        run = i;
    }
    out.append(field.substr(run));
    out += '"';
}

void appendRow(std::string& out, const SampleTags& row, ConfidenceTexts& confidences, bool crlf)
{
    auto text = [&](const TagField<std::string>& f) {
        if (f.value)
            appendQuoted(out, *f.value, crlf);
    };
    auto confidence = [&](float c) { confidences.append(out, c); };
    auto comma = [&out] { out += ','; };

    const std::string_view path = row.path;
    size_t nameStart = path.size();
    while (nameStart > 0 && path[nameStart - 1] != '/' && path[nameStart - 1] != '\\')
        --nameStart;
    appendQuoted(out, path.substr(nameStart), crlf); // the row's fileName
    comma();
    if (row.kind.value)
        out += *row.kind.value == 0 ? "Loop" : "OneShot";
    comma();
    confidence(row.kind.confidence);
    comma();
    // Root and scale never hold a separator when written by the system; quoting keeps a stray one
    // from shifting the columns after them.
    text(row.root);
    comma();
    text(row.scale);
    comma();
    confidence(std::max(row.root.confidence, row.scale.confidence));
    comma();
    if (row.bpm.value)
    {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof(buf), *row.bpm.value);
        out.append(buf, size_t(r.ptr - buf));
    }
    comma();
    confidence(row.bpm.confidence);
    comma();
    if (row.instrument.value)
    {
        const int i = *row.instrument.value;
        out += i >= 0 && i < kInstrumentCount ? kInstruments[i].name : std::string_view("unknown");
    }
    comma();
    confidence(row.instrument.confidence);
    comma();
    text(row.genre);
    comma();
    // The genre2 column has no confidence of its own: without a genre, this one is genre2's.
    confidence(row.genre.value || ! row.genre2.value ? row.genre.confidence : row.genre2.confidence);
    comma();
    appendQuoted(out, row.path, crlf);
    comma();
    if (row.voicing.value)
        out += *row.voicing.value == 0 ? "Mono" : "Poly";
    comma();
    text(row.style);
    comma();
    confidence(row.style.confidence);
    comma();
    text(row.genre2);
    comma();
    text(row.notes);
    comma();
    appendSourcesText(out, row);
    comma();
    text(row.userInstrument);
    out += crlf ? "\r\n" : "\n";
}

// The table's text handed over part by part, in order. A large table is cut into twice as many
// parts as there are helper threads; the helpers make parts in turn while this thread hands each
// over as soon as it is made (making parts itself while it waits), so the text is never held
// whole and the writing of the first parts overlaps the making of the last. Whoever is handed a
// part may keep it (move it away).
bool writeTable(const std::vector<SampleTags>& rows, bool crlf, const std::function<bool(std::string&)>& write)
{
    constexpr size_t kBytesPerRow = 200, kHeadRoom = 128;
    auto writeRange = [&rows, crlf](size_t from, size_t to, std::string& out) {
        out.reserve((to - from) * kBytesPerRow + kHeadRoom);
        ConfidenceTexts confidences;
        for (size_t i = from; i < to; ++i)
            appendRow(out, rows[i], confidences, crlf);
    };
    std::string header(kTagsCsvHeader);
    header += crlf ? "\r\n" : "\n";
    constexpr size_t kRowsForThreads = 4000;
    if (rows.size() < kRowsForThreads)
    {
        writeRange(0, rows.size(), header);
        return write(header);
    }
    if (! write(header))
        return false;

    const size_t helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    const size_t parts = 2 * helpers;
    const size_t share = (rows.size() + parts - 1) / parts;
    std::vector<std::string> texts(parts);
    std::vector<char> made(parts, 0);
    std::mutex lock;
    std::condition_variable madeOne;
    std::atomic<size_t> next{ 0 };
    std::atomic<bool> stop{ false };
    // Makes the next part nobody has taken yet; false when none is left.
    auto makeOne = [&] {
        const size_t part = next++;
        if (part >= parts || stop)
            return false;
        writeRange(std::min(rows.size(), part * share), std::min(rows.size(), (part + 1) * share), texts[part]);
        {
            const std::lock_guard<std::mutex> hold(lock);
            made[part] = 1;
        }
        madeOne.notify_all();
        return true;
    };
    std::vector<std::thread> threads;
    try
    {
        for (size_t h = 0; h < helpers; ++h)
            threads.emplace_back([&makeOne] {
                while (makeOne())
                {
                }
            });
    }
    catch (const std::system_error&)
    {
        // Fewer helpers, or none: this thread makes what they do not.
    }
    bool ok = true;
    for (size_t part = 0; part < parts && ok; ++part)
    {
        std::unique_lock<std::mutex> hold(lock);
        while (! made[part])
        {
            hold.unlock();
            if (! makeOne())
            {
                hold.lock();
                madeOne.wait(hold, [&] { return made[part] != 0; });
                break;
            }
            hold.lock();
        }
        hold.unlock();
        ok = write(texts[part]);
        std::string().swap(texts[part]); // each part goes as soon as it is handed over
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    return ok;
}

std::string writeTable(const std::vector<SampleTags>& rows, bool crlf)
{
    // The parts kept as they come, then joined once into a text of the right size.
    std::vector<std::string> parts;
    writeTable(rows, crlf, [&parts](std::string& part) {
        parts.push_back(std::move(part));
        return true;
    });
    size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    std::string out;
    out.reserve(total);
    for (auto& part : parts)
    {
        out += part;
        std::string().swap(part);
    }
    return out;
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

std::string csvStyle(std::string_view text) { return styleText(splitAtAny(text, " ,")); }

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
        if (key == "kind")
            apply(row.kind);
        else if (key == "bpm")
            apply(row.bpm);
        else if (key == "root")
            apply(row.root);
        else if (key == "scale")
            apply(row.scale);
        else if (key == "instrument")
            apply(row.instrument);
        else if (key == "genre")
            apply(row.genre);
        else if (key == "genre2")
            apply(row.genre2);
        else if (key == "style")
            apply(row.style);
        else if (key == "notes")
            apply(row.notes);
        else if (key == "voicing")
            apply(row.voicing);
        else if (key == "user_instrument")
            apply(row.userInstrument);
    }
}

// The twenty fields of one record (splitCsvLine): views into the record where a field holds no
// quote (nearly every field of every table), else the unquoted text kept here. Outside quotes a
// double quote opens them wherever it stands and a comma ends the field; inside, two double
// quotes give one and a single one closes them.
class RecordFields
{
public:
    void split(std::string_view line)
    {
        size_t pos = 0, field = 0;
        for (; field < kTagsCsvColumns; ++field)
        {
            size_t stop = pos;
            while (stop < line.size() && line[stop] != ',' && line[stop] != '"')
                ++stop;
            if (stop == line.size())
                stop = std::string_view::npos;
            if (stop == std::string_view::npos || line[stop] == ',')
            {
                views[field] = line.substr(pos, (stop == std::string_view::npos ? line.size() : stop) - pos);
                if (stop == std::string_view::npos)
                    break;
                pos = stop + 1;
                continue;
            }
            pos = unquote(line, pos, stop, owned[field]);
            views[field] = owned[field];
            if (pos >= line.size())
                break;
            ++pos; // the comma that ended the field
        }
        for (size_t i = field + 1; i < kTagsCsvColumns; ++i)
            views[i] = {};
    }

    std::string_view operator[](size_t i) const { return views[i]; }

private:
    // A field from `begin` whose first quote stands at `quote`: the same rules as splitCsvLine.
    // Returns where the field ends (its comma, or the end of the line).
    static size_t unquote(std::string_view line, size_t begin, size_t quote, std::string& out)
    {
        out.assign(line.substr(begin, quote - begin));
        bool inQuotes = true;
        size_t i = quote + 1;
        for (; i < line.size(); ++i)
        {
            const char c = line[i];
            if (inQuotes)
            {
                if (c != '"')
                    out += c;
                else if (i + 1 < line.size() && line[i + 1] == '"')
                {
                    out += '"';
                    ++i;
                }
                else
                    inQuotes = false;
            }
            else if (c == '"')
                inQuotes = true;
            else if (c == ',')
                break;
            else
                out += c;
        }
        return i;
    }

    std::array<std::string_view, kTagsCsvColumns> views;
    std::array<std::string, kTagsCsvColumns> owned;
};

// The genre and style texts of a table repeat from row to row, so each distinct text is made
// canonical once. A table of distinct texts only fills the cache up to its cap.
class CanonicalTexts
{
public:
    template <typename Make>
    const std::string& get(std::string_view raw, Make make)
    {
        key.assign(raw);
        if (const auto it = known.find(key); it != known.end())
            return it->second;
        if (known.size() >= kCap)
        {
            scratch = make(raw);
            return scratch;
        }
        return known.emplace(key, make(raw)).first->second;
    }

private:
    static constexpr size_t kCap = 4096;
    std::unordered_map<std::string, std::string> known;
    std::string key, scratch;
};

struct RowReader
{
    RecordFields f;
    CanonicalTexts genres, styles;

    std::optional<SampleTags> read(std::string_view record);
};

std::optional<SampleTags> RowReader::read(std::string_view record)
{
    f.split(record);
    if (f[kPathCol].empty())
        return std::nullopt;

    auto canonicalGenreOf = [this](std::string_view raw) {
        return genres.get(raw, [](std::string_view t) { return canonicalGenre(t); });
    };
    auto text = [](std::string_view v) { return nonEmpty(std::string(v)); };

    SampleTags row;
    row.path = f[kPathCol];
    const float kindConf = csvFloat(f[kKindConfCol]), keyConf = csvFloat(f[kKeyConfCol]),
                bpmConf = csvFloat(f[kBpmConfCol]), instrumentConf = csvFloat(f[kInstrumentConfCol]),
                genreConf = csvFloat(f[kGenreConfCol]), styleConf = csvFloat(f[kStyleConfCol]);

    row.kind = TagField<int32_t>::fromCsv(csvKind(f[kKindCol]), kindConf);
    row.root = TagField<std::string>::fromCsv(text(f[kRootCol]), keyConf);
    row.scale = TagField<std::string>::fromCsv(text(f[kScaleCol]), keyConf);
    row.bpm = TagField<int32_t>::fromCsv(csvBpm(f[kBpmCol]), bpmConf);
    row.instrument = TagField<int32_t>::fromCsv(csvInstrument(f[kInstrumentCol]), instrumentConf);
    row.genre = TagField<std::string>::fromCsv(nonEmpty(canonicalGenreOf(f[kGenreCol])), genreConf);
    row.voicing = TagField<int32_t>::fromCsv(csvVoicing(f[kVoicingCol]), kFixedColumnConfidence);
    row.style = TagField<std::string>::fromCsv(nonEmpty(styles.get(f[kStyleCol], csvStyle)), styleConf);
    auto genre2 = nonEmpty(canonicalGenreOf(f[kGenre2Col]));
    if (genre2 && genre2 != row.genre.value)
        row.genre2 = TagField<std::string>::fromCsv(genre2, genreConf);
    row.notes = TagField<std::string>::fromCsv(text(f[kNotesCol]), kFixedColumnConfidence);
    if (row.instrument.value)
        row.userInstrument = TagField<std::string>::fromCsv(text(f[kUserInstrumentCol]), row.instrument.confidence);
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
    if (! needsQuotes(field))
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
    RecordFields split;
    split.split(line);
    std::vector<std::string> fields;
    fields.reserve(kTagsCsvColumns);
    for (size_t i = 0; i < kTagsCsvColumns; ++i)
        fields.emplace_back(split[i]);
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

std::string writeTagsCsv(const std::vector<SampleTags>& rows) { return writeTable(rows, false); }

std::string writeTagsFile(const std::vector<SampleTags>& rows) { return writeTable(rows, true); }

bool writeTagsFile(const std::vector<SampleTags>& rows, const std::function<bool(std::string_view)>& write)
{
    return writeTable(rows, true, [&write](std::string& part) { return write(part); });
}

std::vector<SampleTags> readTagsCsv(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    // First the records' places, one quick walk; then the records themselves, read apart from
    // one another and, for a large table, shared out among a few threads.
    std::vector<std::pair<size_t, size_t>> records; // begin, end (before the line feed)
    {
        size_t lines = 0;
        for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            ++lines;
        records.reserve(lines + 1);
    }
    bool headerTested = false;
    for (size_t pos = 0; pos < text.size();)
    {
        // A line without a quote ends its record; only one with quotes needs the careful walk.
        const size_t lineEnd = std::min(text.find('\n', pos), text.size());
        const bool quoted = text.substr(pos, lineEnd - pos).find('"') != std::string_view::npos;
        const size_t end = quoted ? recordEnd(text, pos) : lineEnd;
        const size_t begin = pos;
        pos = end + 1;
        // The header is looked for on the first line that holds anything, so a stray empty line
        // before it does not turn it into a row.
        if (end == begin || (end == begin + 1 && text[begin] == '\r'))
            continue;
        if (! headerTested)
        {
            headerTested = true;
            if (text.compare(begin, 5, "name,") == 0 && end - begin >= 5)
                continue;
        }
        records.emplace_back(begin, end);
    }

    std::vector<SampleTags> rows(records.size());
    std::vector<char> kept(records.size(), 0);
    auto readRange = [&](size_t from, size_t to) {
        RowReader reader;
        std::string multiLine;
        for (size_t r = from; r < to; ++r)
        {
            std::string_view record = text.substr(records[r].first, records[r].second - records[r].first);
            if (record.find('\n') != std::string_view::npos)
            {
                multiLine = withoutLineEndCr(record);
                record = multiLine;
            }
            else if (record.back() == '\r')
            {
                record.remove_suffix(1); // the only carriage return a one-line record can lose
            }
            if (auto row = reader.read(record))
            {
                rows[r] = std::move(*row);
                kept[r] = 1;
            }
        }
    };
    constexpr size_t kRecordsForThreads = 4000;
    const size_t threads = records.size() < kRecordsForThreads
                               ? 1
                               : std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    std::vector<std::thread> helpers;
    const size_t share = (records.size() + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(readRange, std::min(records.size(), t * share), std::min(records.size(), (t + 1) * share));
    readRange(0, std::min(records.size(), share));
    for (auto& h : helpers)
        h.join();

    // Lines without a path give no row.
    size_t next = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        if (kept[r])
        {
            if (next != r)
                rows[next] = std::move(rows[r]);
            ++next;
        }
    rows.resize(next);
    return rows;
}
} // namespace corvel::library
