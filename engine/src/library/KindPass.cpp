#include "corvel/library/KindPass.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/KindFromAudio.h"
#include "corvel/library/TagLibrary.h"

#include <juce_events/juce_events.h>

namespace corvel::ui
{
namespace
{
constexpr int kStopTimeoutMs = 4000;

/** The pass's kinds merged into the rows as they stand now: a tagging run or an edit may have
    changed other fields meanwhile, and a kind set meanwhile (or cleared by the musician) wins. */
std::vector<library::SampleTags> mergeKinds(const TagLibrary& library, const std::vector<library::SampleTags>& settled)
{
    std::vector<library::SampleTags> merged;
    for (const library::SampleTags& copy : settled)
    {
        const library::SampleTags* current = library.find(copy.path);
        if (current == nullptr || current->kind.value || current->kind.isUserSet())
            continue;
        library::SampleTags row = *current;
        row.kind = copy.kind;
        merged.push_back(std::move(row));
    }
    return merged;
}
} // namespace

KindPass::KindPass() : juce::Thread("corvel-kind-pass"), alive(std::make_shared<bool>(true)) {}

KindPass::~KindPass()
{
    *alive = false;
    stopThread(kStopTimeoutMs);
}

std::vector<library::SampleTags> KindPass::rowsToSettle(const library::SampleIndex& index)
{
    std::vector<library::SampleTags> open;
    for (const library::SampleTags& row : index.rows)
        if (! row.kind.value && library::isUsablePath(row.path)) // a path not UTF-8 names no file JUCE opens
            open.push_back(row);
    return open;
}

KindPass::Settled KindPass::settle(std::vector<library::SampleTags>& rows, const std::function<bool()>& shouldStop)
{
    Settled result;
    for (library::SampleTags& row : rows)
    {
        if (shouldStop && shouldStop())
            break;
        bool valid = false;
        const juce::String path = io::decodeUtf8(row.path, &valid);
        if (! valid || ! juce::File::isAbsolutePath(path) || ! juce::File(path).existsAsFile())
            continue;
        library::settleKindFromAudio(juce::File(path), row, shouldStop);
        if (shouldStop && shouldStop())
            break; // a decode cut short says nothing about the file
        ++result.looked;
        if (row.kind.value)
            result.rows.push_back(row);
    }
    return result;
}

bool KindPass::start(TagLibrary& lib, std::function<void(int, int)> onDone)
{
    if (isThreadRunning())
        return false;
    rows = rowsToSettle(lib.index());
    if (rows.empty())
        return false;
    diagnostics::log("kind pass: " + juce::String((int) rows.size()) + (rows.size() == 1 ? " row has" : " rows have")
                     + " no kind yet");
    library = &lib;
    done = std::move(onDone);
    return startThread(juce::Thread::Priority::low);
}

void KindPass::run()
{
    Settled pass = settle(rows, [this] { return threadShouldExit(); });

    juce::MessageManager::callAsync(
        [token = alive, lib = library, onDone = done, results = std::move(pass.rows), looked = pass.looked]() {
            if (! *token)
                return;
            if (! results.empty())
            {
                const auto merged = mergeKinds(*lib, results);
                if (! merged.empty())
                {
                    lib->upsert(merged);
                    lib->saveTags();
                }
            }
            diagnostics::log("kind pass: looked at " + juce::String(looked) + " files the name could not call, settled "
                             + juce::String(int(results.size())));
            if (onDone)
                onDone(int(results.size()), looked);
        });
}
} // namespace corvel::ui
