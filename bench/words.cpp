// Times the word tokenizer on 100,000 generated sample paths, and applying a vocabulary of 50 of
// the musician's entries (25 instruments, 25 concept words) to 100,000 library rows: row by row,
// and as the library applies it to all its rows at once.

#include "BenchTiming.h"
#include "SamplePaths.h"
#include "corvel/library/RowRefresh.h"
#include "corvel/library/SampleTags.h"
#include "corvel/library/Tokens.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/WordTables.h"

#include <cstdio>

using namespace corvel::library;
using corvel::bench::millis;

namespace
{
constexpr int kPaths = 100000;
constexpr int kEntriesOfEachKind = 25;

UserVocab makeVocab()
{
    UserVocab v;
    for (int i = 0; i < kEntriesOfEachKind; ++i)
    {
        UserInstrument inst;
        inst.name = "custom" + std::to_string(i);
        inst.parent = i % kInstrumentCount;
        inst.aliases = { "mine" + std::to_string(i) };
        v.addInstrument(inst);

        UserWord w;
        w.name = "concept" + std::to_string(i);
        w.genre = std::string(kGenres[i % 19]);
        w.style = { std::string(kStyleWords[i]), std::string(kStyleWords[i + 1]) };
        w.bpmLow = 90;
        w.aliases = { "idea" + std::to_string(i) };
        v.addWord(w);
    }
    // Concept words that stand in the generated paths, so that the merge steps run too.
    for (auto& w : v.words)
        w.aliases.push_back("custom" + std::to_string(&w - v.words.data() + kEntriesOfEachKind));
    return v;
}
} // namespace

int main()
{
    const auto paths = corvel::bench::makeSamplePaths(kPaths);
    size_t tokens = 0;
    const double tokenizeMs = millis([&] {
        for (const auto& p : paths)
        {
            const auto t = tokenizePath(p);
            tokens += t.file.size() + t.folders.size();
        }
    });

    const auto vocab = makeVocab();
    std::vector<SampleTags> rows(paths.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].path = paths[i];
    size_t changed = 0;
    const double applyMs = millis([&] {
        for (auto& r : rows)
            changed += size_t(r.applyUserVocab(vocab));
    });

    // As the library applies it to every row after a vocabulary change (and at the load): one
    // matcher for all rows, each path read into words once, the rows shared among a few threads.
    std::vector<SampleTags> fresh(paths.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        fresh[i].path = paths[i];
    size_t refreshed = 0;
    const double refreshMs = millis([&] { refreshed = refreshRows(fresh, vocab, RefreshSteps::vocabulary); });
    bool same = refreshed == changed;
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i] == fresh[i];

    std::printf("words, %d generated sample paths\n", kPaths);
    std::printf("  tokenizePath:          %8.1f ms (%zu tokens)\n", tokenizeMs, tokens);
    std::printf("  applyUserVocab (%zu):  %8.1f ms (%zu rows changed), row by row\n",
                vocab.instruments.size() + vocab.words.size(), applyMs, changed);
    std::printf("  the library's apply:   %8.1f ms (%zu rows changed%s; target below 100 ms)\n", refreshMs, refreshed,
                same ? ", the same rows" : ", NOT THE SAME ROWS");
    if (! same)
        return 1;
    return vocab.instruments.size() + vocab.words.size() == 2 * kEntriesOfEachKind ? 0 : 1;
}
