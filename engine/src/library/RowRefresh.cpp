#include "corvel/library/RowRefresh.h"

#include "corvel/library/Tokens.h"
#include "corvel/library/VocabMatcher.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvel::library
{
namespace
{
bool refreshRow(SampleTags& row, const VocabMatcher& matcher, RefreshSteps steps)
{
    if (row.path.empty())
        return false;
    bool changed = false;
    const auto& vocab = matcher.vocab();
    if (steps == RefreshSteps::nameAndVocabulary || ! vocab.empty())
    {
        const auto tokens = tokenizePath(row.path);
        if (steps == RefreshSteps::nameAndVocabulary)
            changed = row.refreshFromName(tokens);
        changed = row.applyUserVocab(matcher, tokens) || changed;
    }
    // The upsert of a refreshed copy would give a dropped user instrument of the musician's back.
    const auto own = row.userInstrument;
    if (row.dropStaleUserInstrument(vocab))
    {
        changed = true;
        if (own.isUserSet())
            row.userInstrument = own;
    }
    return changed;
}
} // namespace

size_t refreshRows(std::vector<SampleTags>& rows, const UserVocab& vocab, RefreshSteps steps)
{
    // Threads only pay for themselves on a large library; each takes blocks of rows in turn.
    constexpr size_t kRowsForThreads = 4000, kBlock = 1024;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = rows.size() < kRowsForThreads ? 1 : std::min<size_t>(cores, 8);

    const VocabMatcher matcher(vocab);
    std::atomic<size_t> nextBlock{ 0 }, changed{ 0 };
    auto work = [&] {
        size_t mine = 0;
        for (size_t b = nextBlock++; b * kBlock < rows.size(); b = nextBlock++)
            for (size_t i = b * kBlock; i < std::min(rows.size(), (b + 1) * kBlock); ++i)
                mine += size_t(refreshRow(rows[i], matcher, steps));
        changed += mine;
    };
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < workers; ++w)
        helpers.emplace_back(work);
    work();
    for (auto& h : helpers)
        h.join();
    return changed;
}
} // namespace corvel::library
