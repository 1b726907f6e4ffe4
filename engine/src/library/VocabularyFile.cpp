#include "corvel/library/VocabularyFile.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <limits>

namespace corvel::library
{
namespace
{
constexpr std::string_view kHeader
    = "# Corvel — your own words. One per line; the app rewrites this file.\n"
      "# instrument <name> parent=<one of the eighteen> aliases=a,b\n"
      "# concept <name> band=genre|style genre=<word> genre2=<word> style=a,b bpm=<lo>-<hi> aliases=a,b\n";

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& i : items)
    {
        if (! out.empty())
            out += ',';
        out += i;
    }
    return out;
}

void appendList(std::string& line, std::string_view key, const std::vector<std::string>& items)
{
    if (! items.empty())
        line.append(" ").append(key).append("=").append(joined(items));
}

// Reads a bound as atol does: optional blanks and sign, then leading digits; no number reads as 0.
int32_t readBound(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), std::numeric_limits<int32_t>::max());
    return int32_t(negative ? -n : n);
}

void readInstrument(const std::vector<std::string>& fields, UserVocab& vocab)
{
    UserInstrument entry;
    entry.name = wordKey(fields[1]);
    if (const auto parent = lineValue(fields, "parent"))
        for (int i = 0; i < kInstrumentCount; ++i)
            if (kInstruments[i].name == *parent)
                entry.parent = i;
    if (const auto aliases = lineValue(fields, "aliases"))
        entry.aliases = splitOn(*aliases, ',');
    vocab.addInstrument(std::move(entry));
}

void readConcept(const std::vector<std::string>& fields, UserVocab& vocab)
{
    UserWord entry;
    entry.name = wordKey(fields[1]);
    entry.band = lineValue(fields, "band") == std::optional<std::string>("style") ? 1 : 0;
    entry.genre = lineValue(fields, "genre");
    entry.genre2 = lineValue(fields, "genre2");
    if (const auto style = lineValue(fields, "style"))
        entry.style = splitOn(*style, ',');
    if (const auto bpm = lineValue(fields, "bpm"))
    {
        const auto dash = bpm->find('-');
        const auto low = bpm->substr(0, dash);
        const auto high = dash == std::string::npos ? std::string() : bpm->substr(dash + 1);
        if (! low.empty())
            entry.bpmLow = readBound(low);
        if (! high.empty())
            entry.bpmHigh = readBound(high);
    }
    if (const auto aliases = lineValue(fields, "aliases"))
        entry.aliases = splitOn(*aliases, ',');
    vocab.addWord(std::move(entry));
}
} // namespace

std::vector<std::string> splitOn(std::string_view text, char separator)
{
    return splitAtAny(text, std::string_view(&separator, 1));
}

std::optional<std::string> lineValue(const std::vector<std::string>& fields, std::string_view key)
{
    for (size_t i = 2; i < fields.size(); ++i)
    {
        const auto& f = fields[i];
        if (f.size() > key.size() && f.compare(0, key.size(), key) == 0 && f[key.size()] == '=')
            return f.substr(key.size() + 1);
    }
    return std::nullopt;
}

std::string formatVocabulary(const UserVocab& vocab)
{
    std::string text(kHeader);
    for (const auto& i : vocab.instruments)
    {
        std::string line = "instrument " + i.name + " parent=";
        if (i.parent >= 0 && i.parent < kInstrumentCount)
            line += kInstruments[i.parent].name;
        appendList(line, "aliases", i.aliases);
        text += line + "\n";
    }
    for (const auto& w : vocab.words)
    {
        std::string line = "concept " + w.name + " band=" + (w.band != 0 ? "style" : "genre");
        if (w.genre)
            line += " genre=" + *w.genre;
        if (w.genre2)
            line += " genre2=" + *w.genre2;
        appendList(line, "style", w.style);
        if (w.bpmLow || w.bpmHigh)
        {
            line += " bpm=";
            if (w.bpmLow)
                line += std::to_string(*w.bpmLow);
            line += "-";
            if (w.bpmHigh)
                line += std::to_string(*w.bpmHigh);
        }
        appendList(line, "aliases", w.aliases);
        text += line + "\n";
    }
    return text;
}

UserVocab parseVocabulary(std::string_view text)
{
    UserVocab vocab;
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        start = end + 1;
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;

        const auto fields = splitOn(line, ' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "instrument")
            readInstrument(fields, vocab);
        else if (fields[0] == "concept")
            readConcept(fields, vocab);
    }
    return vocab;
}
} // namespace corvel::library
