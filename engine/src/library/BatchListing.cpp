#include "corvel/library/BatchListing.h"

#include "corvel/library/WordTables.h"

namespace corvel::library
{
namespace
{
template <typename T>
bool inGroup(const TagField<T>& field, bool confident)
{
    return field.value && field.isProtected() == confident;
}

void addItem(std::string& out, std::string_view key, std::string_view value)
{
    if (value.empty())
        return;
    if (! out.empty())
        out += ' ';
    out.append(key).append(":").append(value);
}

std::string instrumentWord(int32_t instrument)
{
    if (instrument < 0 || instrument >= kInstrumentCount)
        return {};
    std::string word(kInstruments[instrument].name);
    for (char& c : word)
        if (c == '-' || c == '/')
            c = '_';
    return word;
}

std::string facts(const SampleTags& row, bool confident)
{
    std::string out;
    if (inGroup(row.kind, confident))
        addItem(out, "k", *row.kind.value == 0 ? "loop" : "oneshot");
    if (inGroup(row.bpm, confident))
        addItem(out, "b", std::to_string(*row.bpm.value));
    if (inGroup(row.root, confident))
        addItem(out, "key", row.keyShort());
    if (inGroup(row.userInstrument, confident) && ! row.userInstrument.value->empty())
        addItem(out, "in", *row.userInstrument.value);
    else if (inGroup(row.instrument, confident))
        addItem(out, "in", instrumentWord(*row.instrument.value));
    if (inGroup(row.genre, confident))
        addItem(out, "g", *row.genre.value);
    if (! confident && inGroup(row.style, false))
    {
        std::string words;
        for (const std::string& word : row.styleWords())
            words += (words.empty() ? "" : ",") + word;
        addItem(out, "s", words);
    }
    return out;
}
} // namespace

std::string confidentFacts(const SampleTags& row) { return facts(row, true); }

std::string draftFacts(const SampleTags& row) { return facts(row, false); }

std::pair<std::string, std::string> factBraces(const SampleTags& row)
{
    const std::string known = confidentFacts(row);
    const std::string draft = draftFacts(row);
    return { known.empty() ? std::string{} : "{" + known + "}", draft.empty() ? std::string{} : "?{" + draft + "}" };
}

std::string batchListing(const std::vector<BatchLine>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const BatchLine& line = lines[i];
        if (i == 0 || line.group != lines[i - 1].group)
            out += "# " + (line.group.empty() ? std::string("(root)") : line.group) + "\n";
        out += std::to_string(i + 1) + " " + line.name;
        if (! line.known.empty())
            out += " " + line.known;
        if (! line.draft.empty())
            out += " " + line.draft;
        out += "\n";
    }
    return out;
}
} // namespace corvel::library
