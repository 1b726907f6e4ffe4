// The writer waves: one section job per role on the pool, the hero roles first, and the counter
// that starts the next wave or ends the build.

#include "corvel/ai/AiProducer.h"

#include <juce_events/juce_events.h>

namespace corvel::ui
{
void AiProducer::addJob(std::function<void(AiProducer&)> work)
{
    pool.addJob([weakGate = std::weak_ptr<JobGate>(gate), work = std::move(work)] {
        const std::shared_ptr<JobGate> held = weakGate.lock();
        if (held == nullptr)
            return;
        const std::shared_lock<std::shared_mutex> using_(held->lock);
        if (held->owner != nullptr)
            work(*held->owner);
    });
}

void AiProducer::launchWave(int wave, std::vector<int> roles)
{
    pendingJobs.store(int(roles.size()));
    for (const int role : roles)
        addJob([role, wave](AiProducer& producer) { producer.runSection(role, wave); });
}

void AiProducer::runSection(int role, int wave)
{
    const juce::String label = "writer:" + juce::String(roleName(role)) + " wave " + juce::String(wave);
    const juce::String user = sectionPrompt(role, wave);
    const juce::String system = writerSystemPrompt(role, sheet.genreSheet, vocab);
    juce::String reply, error;
    const bool answered = callModelWithRetry(label, system, user, reply, error);
    if (cancelled.load())
    {
        finishOne(wave);
        return;
    }

    SectionResult result;
    if (answered)
        result = parseSectionReply(role, reply, sheet, instrumentStyles);
    else
    {
        for (int i = 0; i < kStrips; ++i)
            result.strips[size_t(i)] = sheet.roles[size_t(i)] == role;
        result.error = error;
    }
    result.role = role;
    result.wave = wave;

    {
        const std::lock_guard<std::mutex> hold(partsLock);
        if (wave == 1)
            for (const int strip : { sheet.hero, sheet.hero2 })
                if (strip >= 0 && strip < kStrips && result.strips[size_t(strip)])
                    heroParts[size_t(strip)] = result.parts[size_t(strip)];
        for (int i = 0; i < kStrips; ++i)
            if (result.strips[size_t(i)])
                writtenParts[size_t(i)] = result.parts[size_t(i)];
    }

    juce::MessageManager::callAsync([copy = callbacks, posted = std::move(result)] {
        if (copy.section)
            copy.section(posted);
    });
    finishOne(wave);
}

void AiProducer::finishOne(int wave)
{
    if (pendingJobs.fetch_sub(1) != 1)
        return;

    if (wave == 1 && ! waveTwoRoles.empty() && ! cancelled.load())
    {
        launchWave(2, std::exchange(waveTwoRoles, {}));
        return;
    }
    if (wave > 2 || cancelled.load() || (songRoles.empty() && fillRole < 0))
    {
        endBuild();
        return;
    }
    launchSongWave();
}

library::SheetHead AiProducer::slotsForSection(const Sheet& sheet, const SectionResult& result)
{
    library::SheetHead ask = sheet.band();
    for (size_t i = 0; i < ask.slots.size(); ++i)
    {
        library::SlotAsk& slot = ask.slots[i];
        if (result.strips[i] && ! sheet.notesOnly[i])
        {
            if (! result.styles[i].empty())
                slot.styleWords = result.styles[i];
            slot.hasPart = ! result.parts[i].notes.empty();
        }
        else
            slot.instrument = -1;
    }
    return ask;
}
} // namespace corvel::ui
