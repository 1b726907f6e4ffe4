#include "corvel/library/Picks.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace corvel::library
{
namespace
{
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

/** A plain substring search of the lower-case needle in the haystack lowered on the fly, so
    scoring a large library lowers no copies of its paths. */
bool containsLowered(std::string_view haystack, std::string_view lowerNeedle)
{
    if (lowerNeedle.empty())
        return true;
    if (lowerNeedle.size() > haystack.size())
        return false;
    // The places where the needle's first letter stands, in either case, are found by memchr;
    // only there is the rest compared.
    const char first = lowerNeedle[0];
    if (first >= 'A' && first <= 'Z')
        return false; // no lowered byte is an upper-case letter
    const char upper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    const char* at = haystack.data();
    const char* const last = haystack.data() + (haystack.size() - lowerNeedle.size()) + 1; // one past
    while (at < last)
    {
        const auto* lowerHit = static_cast<const char*>(std::memchr(at, first, size_t(last - at)));
        const char* limit = lowerHit != nullptr ? lowerHit : last;
        const auto* upperHit
            = upper != first ? static_cast<const char*>(std::memchr(at, upper, size_t(limit - at))) : nullptr;
        const char* hit = upperHit != nullptr ? upperHit : lowerHit;
        if (hit == nullptr)
            return false;
        size_t i = 1;
        while (i < lowerNeedle.size() && lowered(hit[i]) == lowerNeedle[i])
            ++i;
        if (i == lowerNeedle.size())
            return true;
        at = hit + 1;
    }
    return false;
}

/** The tempo term, or nothing when the tempo is too far off to offer the row at all. */
std::optional<float> tempoTerm(long long target, long long row)
{
    long long d = std::llabs(target - row);
    if (2 * row > 0)
        d = std::min(d, std::llabs(target - 2 * row));
    if (row / 2 > 0)
        d = std::min(d, std::llabs(target - row / 2));
    if (d <= 1)
        return 6.0f;
    if (d <= 4)
        return 4.0f;
    if (d <= 10)
        return 1.0f;
    if (d <= 25)
        return -2.0f;
    return std::nullopt;
}

float keyTerm(const SampleTags& row, const Target& target)
{
    float s = 0.0f;
    if (target.root && row.root.value)
        s += *target.root == *row.root.value ? 3.0f : -1.5f;
    if (target.scale && row.scale.value)
        s += scaleFamily(*target.scale) == scaleFamily(*row.scale.value) ? 1.5f : -0.5f;
    return s;
}

float styleTerms(const SampleTags& row, const Target& target, const SlotAsk& slot)
{
    float s = 0.0f;
    for (const std::string& tag : target.styleTags)
        if (row.hasStyleWord(tag))
            s += 2.0f;
        else if (tag.size() > 3 && row.mentions(tag))
            s += 1.0f;
    const float weights[] = { 3.0f, 2.0f, 1.0f };
    for (size_t i = 0; i < slot.styleWords.size() && i < 3; ++i)
    {
        const std::string& word = slot.styleWords[i];
        if (row.hasStyleWord(word))
            s += weights[i];
        else if (word.size() > 3 && row.mentions(word))
            s += weights[i] * 0.5f;
    }
    for (const std::string& word : target.styleWords)
        if (word.size() > 2 && row.mentions(word))
            s += 1.0f;
    return s;
}

bool isKnownOneShot(const SampleTags& row) { return row.kind.value && *row.kind.value != 0; }

struct Ranked
{
    const SampleTags* row;
    float key;
    bool isOneShot;
};

uint32_t pathHash(int32_t seed, const std::string& path)
{
    uint32_t h = uint32_t(seed) * 0x9E3779B1u;
    for (const char c : path)
        h = (h ^ uint32_t(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}
} // namespace

bool isUnderFolder(std::string_view path, const std::pair<std::string, std::string>& folder)
{
    const std::string& prefix = folder.second;
    return ! prefix.empty() && prefix.size() < path.size() && path.compare(0, prefix.size(), prefix) == 0;
}

bool SampleTags::mentions(std::string_view lowerWord) const
{
    return (notes.value && containsLowered(*notes.value, lowerWord)) || containsLowered(path, lowerWord);
}

bool SampleTags::hasStyleWord(std::string_view word) const
{
    if (! style.value)
        return false;
    // The style's words are blank-separated; compare each in place rather than splitting.
    std::string_view rest = *style.value;
    while (! rest.empty())
    {
        const size_t blank = rest.find(' ');
        if (rest.substr(0, blank) == word && ! word.empty())
            return true;
        if (blank == std::string_view::npos)
            break;
        rest.remove_prefix(blank + 1);
    }
    return false;
}

float SampleTags::genreWeight(std::string_view g) const
{
    if (genre.value && *genre.value == g)
        return 2.5f;
    if (genre2.value && *genre2.value == g)
        return 1.25f;
    if (genre.value)
        return -0.75f;
    if (! genre2.value && mentions(g))
        return 1.5f;
    return 0.0f;
}

float SampleTags::score(const Target& target, const SlotAsk& slot) const
{
    if (path.empty() || ! instrument.value)
        return -1.0f;
    float s = 0.0f;
    if (target.bpm && bpm.value)
    {
        const auto tempo = tempoTerm(*target.bpm, *bpm.value);
        if (! tempo)
            return -1.0f;
        s += *tempo;
    }
    if (familyOf(*instrument.value) >= kFirstMelodicFamily)
        s += keyTerm(*this, target);
    if (target.genre)
        s += genreWeight(*target.genre);
    if (target.genre2)
        s += 0.5f * std::max(0.0f, genreWeight(*target.genre2));
    if (slot.oneShot && kind.value)
        s += *kind.value != 0 ? 2.0f : -5.0f;
    s += styleTerms(*this, target, slot);
    const auto& folder = slot.folder ? slot.folder : target.folder;
    if (folder && isUnderFolder(path, *folder))
        s += kFolderBonus;
    return s + 0.5f * instrument.confidence;
}

float scoreForTarget(const SampleTags& row, const Target& target) { return row.score(target, SlotAsk{}); }

std::vector<const SampleTags*> rankCandidates(const std::vector<const SampleTags*>& rows, const Target& target,
                                              const SlotAsk& slot, int32_t seed, int32_t count,
                                              const ServedHistory* served)
{
    if (count <= 0)
        return {};
    std::vector<Ranked> ranked;
    ranked.reserve(rows.size());
    const ServedPaths servedPaths(served);
    for (const SampleTags* row : rows)
    {
        if (row == nullptr)
            continue;
        const float x = row->score(target, slot);
        if (x < 0.0f)
            continue;
        const float jitter = float(pathHash(seed, row->path) % 1000u) / 1000.0f * 0.9f;
        ranked.push_back({ row, jitter + x - servedPaths.penaltyOf(*row), isKnownOneShot(*row) });
    }
    const bool oneShotsFirst = slot.oneShot;
    const auto before = [oneShotsFirst](const Ranked& a, const Ranked& b) {
        if (oneShotsFirst && a.isOneShot != b.isOneShot)
            return a.isOneShot;
        if (a.key != b.key)
            return a.key > b.key;
        return a.row->path < b.row->path;
    };
    const size_t keep = std::min(ranked.size(), size_t(count));
    // The order is total (ties go by path), so a whole sort gives what the partial one would:
    // a crate ranks every candidate, where a plain sort is many times faster than a heap.
    if (keep == ranked.size())
        std::sort(ranked.begin(), ranked.end(), before);
    else
        std::partial_sort(ranked.begin(), ranked.begin() + long(keep), ranked.end(), before);
    std::vector<const SampleTags*> result;
    result.reserve(keep);
    for (size_t i = 0; i < keep; ++i)
        result.push_back(ranked[i].row);
    return result;
}

std::array<const SampleTags*, kFamilyCount> bestPerFamily(const SampleIndex& index, const Target& target, int32_t seed,
                                                          const ServedHistory* served)
{
    std::array<const SampleTags*, kFamilyCount> best{};
    for (int family = 0; family < kFamilyCount; ++family)
    {
        const auto top = rankCandidates(index.rowsInFamily(family), target, SlotAsk{}, seed, 1, served);
        best[size_t(family)] = top.empty() ? nullptr : top.front();
    }
    return best;
}

namespace
{
constexpr size_t kStyleWordCount = std::size(kStyleWords);

size_t stylePosition(std::string_view word)
{
    static const auto positions = [] {
        std::unordered_map<std::string_view, size_t> map;
        for (size_t i = 0; i < kStyleWordCount; ++i)
            map.emplace(kStyleWords[i], i);
        return map;
    }();
    const auto at = positions.find(word);
    return at == positions.end() ? kStyleWordCount : at->second;
}

void countStyles(const SampleTags& row, std::array<int, kStyleWordCount>& counts)
{
    row.forEachStyleWord([&counts](std::string_view word) {
        if (const size_t at = stylePosition(word); at < kStyleWordCount)
            ++counts[at];
    });
}
} // namespace

std::vector<std::string> mostUsedStyles(const std::array<int, kStyleWordCount>& counts)
{
    std::vector<size_t> used;
    for (size_t i = 0; i < kStyleWordCount; ++i)
        if (counts[i] > 0)
            used.push_back(i);
    std::stable_sort(used.begin(), used.end(), [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
    std::vector<std::string> words;
    for (const size_t i : used)
        words.emplace_back(kStyleWords[i]);
    return words;
}

std::vector<std::string> stylesOfInstrument(const SampleIndex& index, int instrument)
{
    if (instrument < 0 || instrument >= kInstrumentCount)
        return {};
    std::array<int, kStyleWordCount> counts{};
    for (const SampleTags& row : index.rows)
        if (row.instrument.value == instrument)
            countStyles(row, counts);
    return mostUsedStyles(counts);
}

std::array<std::vector<std::string>, kInstrumentCount> stylesOfInstruments(const SampleIndex& index)
{
    std::vector<std::array<int, kStyleWordCount>> counts(kInstrumentCount, std::array<int, kStyleWordCount>{});
    for (const SampleTags& row : index.rows)
        if (row.instrument.value && *row.instrument.value >= 0 && *row.instrument.value < kInstrumentCount)
            countStyles(row, counts[size_t(*row.instrument.value)]);
    std::array<std::vector<std::string>, kInstrumentCount> styles;
    for (size_t i = 0; i < styles.size(); ++i)
        styles[i] = mostUsedStyles(counts[i]);
    return styles;
}
} // namespace corvel::library
