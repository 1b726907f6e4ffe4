#include "corvel/library/Form.h"

#include "DocText.h"

#include <utility>

namespace corvel::library
{
namespace
{
struct Alias
{
    std::string_view folded;
    int kind;
};

constexpr Alias kAliases[] = {
    { "prechorus", 2 }, { "build", 2 },  { "rise", 2 },        { "drop", 3 }, { "hook", 3 },
    { "refrain", 3 },   { "groove", 4 }, { "afterchorus", 4 }, { "post", 4 }, { "break", 5 },
    { "breakdown", 5 }, { "switch", 5 }, { "middle8", 5 },
};

constexpr std::string_view kArrow = "→"; // U+2192, the arrow the sheets write

using KeyLine = std::pair<std::string, std::string_view>;

bool isValidKind(int kind) { return kind >= 0 && kind < kSectionKindCount; }

FormSection* findSection(Form& form, int kind)
{
    for (FormSection& section : form.sections)
        if (section.kind == kind)
            return &section;
    return nullptr;
}

/** The body of the first form block; whatever follows "```form" on the fence line is ignored. */
std::string_view formBody(std::string_view sheet)
{
    if (sheet.size() <= 6)
        return {};
    const size_t fence = sheet.find("```form");
    if (fence == std::string_view::npos)
        return {};
    const size_t newline = sheet.find('\n', fence);
    if (newline == std::string_view::npos)
        return {};
    const std::string_view rest = sheet.substr(newline + 1);
    return rest.substr(0, rest.find("```")); // unclosed: to the end of the text
}

std::vector<KeyLine> readKeyLines(std::string_view body)
{
    std::vector<KeyLine> lines;
    for (const auto& [key, value] : doctext::keyLines(body))
        lines.emplace_back(lowerTrimmed(key), value);
    return lines;
}

/** Splits "word rest" at its last blank; nothing when the piece has no blank. */
std::optional<std::pair<std::string_view, std::string_view>> splitAtLastBlank(std::string_view piece)
{
    const size_t blank = piece.rfind(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(piece.substr(0, blank), piece.substr(blank + 1));
}

void readSections(Form& form, std::string_view value)
{
    for (const std::string_view rawPiece : doctext::split(value, ','))
    {
        const auto parts = splitAtLastBlank(doctext::trim(rawPiece));
        if (! parts)
            continue;
        const auto kind = parseSectionKind(parts->first);
        const int bars = doctext::readLeadingInt(doctext::trim(parts->second)).value_or(0);
        if (kind && bars > 0 && findSection(form, *kind) == nullptr)
            form.sections.push_back({ *kind, bars, {} });
    }
}

void readOrder(Form& form, std::string_view value)
{
    for (const std::string_view piece : doctext::split(value, ','))
        if (const auto kind = parseSectionKind(piece); kind && findSection(form, *kind) != nullptr)
            form.order.push_back(*kind);
}

void readNames(Form& form, std::string_view value)
{
    for (const std::string_view rawPiece : doctext::split(value, ','))
    {
        const std::string_view piece = doctext::trim(rawPiece);
        const size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto kind = parseSectionKind(piece.substr(0, equals));
        std::string name = lowerTrimmed(piece.substr(equals + 1));
        if (! kind || name.empty())
            continue;
        if (FormSection* section = findSection(form, *kind))
            section->name = std::move(name);
    }
}

std::optional<int> readSeam(std::string_view word)
{
    const std::string seam = lowerTrimmed(word);
    if (seam == "fill")
        return kSeamFill;
    if (seam == "cut")
        return kSeamCut;
    if (seam == "crash")
        return kSeamCrash;
    return std::nullopt;
}

/** The two sides of "from→to" (or "from->to"); nothing without either arrow. */
std::optional<std::pair<std::string_view, std::string_view>> splitAtArrow(std::string_view pair)
{
    size_t arrow = std::string_view::npos;
    size_t arrowSize = 0;
    if (pair.size() > 2 && (arrow = pair.find(kArrow)) != std::string_view::npos)
        arrowSize = kArrow.size();
    else if (pair.size() > 1 && (arrow = pair.find("->")) != std::string_view::npos)
        arrowSize = 2;
    else
        return std::nullopt;
    return std::make_pair(pair.substr(0, arrow), pair.substr(arrow + arrowSize));
}

void readTransitions(Form& form, std::string_view value)
{
    for (const std::string_view rawPiece : doctext::split(value, ','))
    {
        const auto parts = splitAtLastBlank(doctext::trim(rawPiece));
        if (! parts)
            continue;
        const auto sides = splitAtArrow(parts->first);
        if (! sides)
            continue;
        const auto from = parseSectionKind(sides->first);
        const auto to = parseSectionKind(sides->second);
        const auto seam = readSeam(parts->second);
        if (from && to && seam && findSection(form, *from) != nullptr && findSection(form, *to) != nullptr)
            form.transitions.push_back({ *from, *to, *seam });
    }
}

/** ", " between items, a single blank before the first. */
void appendSeparator(std::string& out, bool& first)
{
    out += first ? " " : ", ";
    first = false;
}
} // namespace

bool FormSection::operator==(const FormSection& other) const
{
    return kind == other.kind && bars == other.bars && name == other.name;
}

bool FormTransition::operator==(const FormTransition& other) const
{
    return from == other.from && to == other.to && seam == other.seam;
}

bool Form::operator==(const Form& other) const
{
    return sections == other.sections && order == other.order && transitions == other.transitions;
}

int Form::barsFor(int kind) const
{
    if (const FormSection* section = find(kind); section != nullptr && section->bars > 0)
        return section->bars;
    return kind == 1 || kind == 3 ? 16 : 8;
}

std::string Form::sectionName(int kind) const
{
    if (const FormSection* section = find(kind); section != nullptr && ! section->name.empty())
        return section->name;
    return sectionKindName(kind);
}

const FormSection* Form::find(int kind) const
{
    for (const FormSection& section : sections)
        if (section.kind == kind)
            return &section;
    return nullptr;
}

std::optional<int> Form::transition(int from, int to) const
{
    for (const FormTransition& t : transitions)
        if (t.from == from && t.to == to)
            return t.seam;
    return std::nullopt;
}

std::string lowerTrimmed(std::string_view text) { return doctext::lowerAscii(doctext::trim(text)); }

std::string foldSectionWord(std::string_view word)
{
    std::string folded;
    for (const char c : lowerTrimmed(word))
        if (c != ' ' && c != '-' && c != '_')
            folded += c;
    return folded;
}

std::optional<int> parseSectionKind(std::string_view word)
{
    const std::string folded = foldSectionWord(word);
    if (folded.empty())
        return std::nullopt;
    for (int kind = 0; kind < kSectionKindCount; ++kind)
        if (folded == foldSectionWord(kSectionKinds[kind]))
            return kind;
    for (const Alias& alias : kAliases)
        if (folded == alias.folded)
            return alias.kind;
    return std::nullopt;
}

const char* sectionKindName(int kind) { return isValidKind(kind) ? kSectionKinds[kind] : "?"; }

int defaultEnergy(int kind)
{
    constexpr int kEnergies[kSectionKindCount] = { 1, 2, 4, 5, 3, 2 };
    return isValidKind(kind) ? kEnergies[kind] : 3;
}

Form parseFormBlock(std::string_view sheet)
{
    const std::vector<KeyLine> lines = readKeyLines(formBody(sheet));
    Form form;
    for (const auto& [key, value] : lines)
        if (key == "sections")
            readSections(form, value);
    if (form.sections.empty())
        return form;
    for (const auto& [key, value] : lines)
    {
        if (key == "order")
            readOrder(form, value);
        else if (key == "names")
            readNames(form, value);
        else if (key == "transitions")
            readTransitions(form, value);
    }
    return form;
}

std::string formatFormBlock(const Form& form)
{
    if (form.sections.empty())
        return {};
    std::string out = "sections:";
    bool first = true;
    for (const FormSection& section : form.sections)
    {
        appendSeparator(out, first);
        out.append(sectionKindName(section.kind)).append(" ").append(std::to_string(section.bars));
    }
    if (! form.order.empty())
    {
        out += "\norder:";
        first = true;
        for (const int kind : form.order)
        {
            appendSeparator(out, first);
            out += sectionKindName(kind);
        }
    }
    std::string names;
    first = true;
    for (const FormSection& section : form.sections)
    {
        if (section.name.empty())
            continue;
        appendSeparator(names, first);
        names.append(sectionKindName(section.kind)).append("=").append(section.name);
    }
    if (! names.empty())
        out += "\nnames:" + names;
    if (! form.transitions.empty())
    {
        out += "\ntransitions:";
        first = true;
        for (const FormTransition& t : form.transitions)
        {
            appendSeparator(out, first);
            out.append(sectionKindName(t.from)).append(kArrow).append(sectionKindName(t.to));
            out += t.seam == kSeamFill ? " fill" : t.seam == kSeamCut ? " cut" : " crash";
        }
    }
    return out;
}
} // namespace corvel::library
