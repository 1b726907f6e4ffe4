#include "corvel/library/KindPass.h"

#include "corvel/app/Diagnostics.h"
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

bool KindPass::start(TagLibrary& lib, std::function<void(int, int)> onDone)
{
    if (isThreadRunning())
        return false;
    rows.clear();
    for (const library::SampleTags& row : lib.index().rows)
        if (! row.kind.value)
            rows.push_back(row);
    if (rows.empty())
        return false;
    diagnostics::log("kind pass: " + juce::String((int) rows.size())
                     + (rows.size() == 1 ? " row has" : " rows have") + " no kind yet");
    library = &lib;
    done = std::move(onDone);
    return startThread(juce::Thread::Priority::low);
}

void KindPass::run()
{
    int looked = 0;
    std::vector<library::SampleTags> settled;
    for (library::SampleTags& row : rows)
    {
        if (threadShouldExit())
            break;
        if (row.path.empty())
            continue;
        const juce::String path = juce::String::fromUTF8(row.path.c_str());
        if (! juce::File::isAbsolutePath(path) || ! juce::File(path).existsAsFile())
            continue;
        library::settleKindFromAudio(juce::File(path), row, [this] { return threadShouldExit(); });
        if (threadShouldExit())
            break; // a decode cut short says nothing about the file
        ++looked;
        if (row.kind.value)
            settled.push_back(row);
    }

    juce::MessageManager::callAsync(
        [token = alive, lib = library, onDone = done, results = std::move(settled), looked]() {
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
