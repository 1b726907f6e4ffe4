#include "corvel/library/SampleTags.h"

#include "corvel/library/CanonicalWords.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
// Indexed by the source's value.
constexpr std::string_view kSourceNames[] = { "default", "folder", "filename", "duration", "ai", "user", "audio" };

// Every tagged field of a row, so that merges cannot forget one.
template <typename RowA, typename RowB, typename Fn>
void forEachField(RowA& a, RowB& b, Fn&& fn)
{
    fn(a.kind, b.kind);
    fn(a.bpm, b.bpm);
    fn(a.root, b.root);
    fn(a.scale, b.scale);
    fn(a.voicing, b.voicing);
    fn(a.instrument, b.instrument);
    fn(a.userInstrument, b.userInstrument);
    fn(a.genre, b.genre);
    fn(a.genre2, b.genre2);
    fn(a.style, b.style);
    fn(a.notes, b.notes);
}
} // namespace

std::string_view sourceName(TagSource source)
{
    const auto v = size_t(source);
    return v < std::size(kSourceNames) ? kSourceNames[v] : "?";
}

bool parseSource(std::string_view name, TagSource& out)
{
    for (size_t i = 0; i < std::size(kSourceNames); ++i)
        if (kSourceNames[i] == name)
        {
            out = TagSource(int32_t(i));
            return true;
        }
    return false;
}

std::string SampleTags::fileName() const
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> SampleTags::styleWords() const
{
    return style.value ? splitWords(*style.value) : std::vector<std::string>{};
}

int SampleTags::semitonesToC() const
{
    constexpr int kLastDrumInstrument = 9;
    if (! instrument.value || (*instrument.value >= 0 && *instrument.value <= kLastDrumInstrument))
        return 0;
    if (! root.value || root.value->empty())
        return 0;
    const auto& r = *root.value;
    int p = pitchClass(r.substr(0, 1));
    if (p < 0)
        return 0;
    if (r.size() > 1)
    {
        if (r[1] == '#')
            ++p;
        else if (r[1] == 'b')
            --p;
        else
            return 0;
    }
    const int pc = (p + 12) % 12;
    return pc <= 6 ? -pc : 12 - pc;
}

std::string SampleTags::keyShort() const
{
    if (! root.value)
        return {};
    if (! scale.value)
        return *root.value;
    return *root.value + (*scale.value == "minor" ? "m" : "maj");
}

void SampleTags::keepUserFields(const SampleTags& stored)
{
    forEachField(*this, stored, [](auto& incoming, const auto& kept) {
        if (kept.isUserSet() && ! incoming.isUserSet())
            incoming = kept;
    });
}

void SampleTags::takeEdits(const SampleTags& opened, const SampleTags& edited)
{
    const auto take = [](auto& mine, const auto& was, const auto& now) {
        if (now != was)
            mine = now;
    };
    take(kind, opened.kind, edited.kind);
    take(bpm, opened.bpm, edited.bpm);
    take(root, opened.root, edited.root);
    take(scale, opened.scale, edited.scale);
    take(voicing, opened.voicing, edited.voicing);
    take(instrument, opened.instrument, edited.instrument);
    take(userInstrument, opened.userInstrument, edited.userInstrument);
    take(genre, opened.genre, edited.genre);
    take(genre2, opened.genre2, edited.genre2);
    take(style, opened.style, edited.style);
    take(notes, opened.notes, edited.notes);
    // What arrived meanwhile may meet an edit: the dialog's own rules hold for the result.
    if (edited.instrument != opened.instrument && userInstrument.value && ! instrument.value)
        userInstrument.setByUser(std::nullopt);
    if ((edited.genre != opened.genre || edited.genre2 != opened.genre2) && genre.value && genre.value == genre2.value)
        genre2.setByUser(std::nullopt);
}

bool SampleTags::takeUserFields(const SampleTags& other)
{
    bool copied = false;
    forEachField(*this, other, [&copied](auto& mine, const auto& theirs) {
        if (theirs.isUserSet())
        {
            mine = theirs;
            copied = true;
        }
    });
    asked = std::max(asked, other.asked);
    return copied;
}

bool SampleTags::operator==(const SampleTags& o) const
{
    bool same = path == o.path && asked == o.asked;
    forEachField(*this, o, [&same](const auto& a, const auto& b) { same = same && a == b; });
    return same;
}
} // namespace corvel::library
