// The song wave: one arranger job per role, the fills job and the transitions job, started
// together once the writers of waves 1 and 2 have all finished.

#include "corvel/ai/AiProducer.h"

#include "corvel/library/BuiltInDocs.h"

#include <juce_events/juce_events.h>

namespace corvel::ui
{
namespace
{
juce::String labelOf(int role, const char* call) { return "writer:" + juce::String(AiProducer::roleName(role)) + call; }
} // namespace

void AiProducer::launchSongWave()
{
    std::vector<int> roles = std::exchange(songRoles, {});
    const int role = std::exchange(fillRole, -1);
    const bool transitionsDue = role >= 0 && sheet.song.sections.size() >= 2;
    pendingJobs.store(int(roles.size()) + (role >= 0 ? 1 : 0) + (transitionsDue ? 1 : 0));
    for (const int r : roles)
        addJob([r](AiProducer& producer) { producer.runArranger(r); });
    if (role >= 0)
        addJob([role](AiProducer& producer) { producer.runFills(role); });
    if (transitionsDue)
        addJob([role](AiProducer& producer) { producer.runTrans(role); });
}

void AiProducer::runArranger(int role)
{
    juce::String user;
    songPrompt(user, role);
    juce::String reply, error;
    const bool answered = callModelWithRetry(labelOf(role, " wave 3"),
                                             writerSystemPrompt(role, sheet.genreSheet, vocab), user, reply, error);
    if (! cancelled.load())
    {
        SongResult result;
        if (answered)
            result = parseSongReply(role, reply, sheet);
        else
        {
            result.role = role;
            for (int i = 0; i < kStrips; ++i)
                result.strips[size_t(i)] = sheet.roles[size_t(i)] == role;
            result.error = error;
        }
        juce::MessageManager::callAsync([copy = callbacks, posted = std::move(result)] {
            if (copy.song)
                copy.song(posted);
        });
    }
    finishOne(3);
}

void AiProducer::runFills(int role)
{
    juce::String user;
    fillsPrompt(user);
    juce::String reply, error;
    const bool answered = callModelWithRetry(labelOf(role, " fills"), writerSystemPrompt(role, sheet.genreSheet, vocab),
                                             user, reply, error);
    if (! cancelled.load())
    {
        FillsResult result;
        if (answered)
            result = parseFillsReply(fillBand.data(), reply, sheet, fillCount);
        else
            result.error = error;
        result.role = role;
        if (result.fills.empty() && ! sheet.genreSheet.empty())
        {
            int bandInstrument[kStrips];
            for (int i = 0; i < kStrips; ++i)
                bandInstrument[i] = fillBand[size_t(i)] ? sheet.slots[size_t(i)].instrument : -1;
            result.fills = library::sheetFills(library::genreSheet(sheet.genreSheet), bandInstrument, fillCount);
            result.fromProducer = false;
        }
        juce::MessageManager::callAsync([copy = callbacks, posted = std::move(result)] {
            if (copy.fills)
                copy.fills(posted);
        });
    }
    finishOne(3);
}

void AiProducer::runTrans(int role)
{
    juce::String user;
    transPrompt(user);
    juce::String reply, error;
    const bool answered = callModelWithRetry(labelOf(role, " transitions"),
                                             writerSystemPrompt(role, sheet.genreSheet, vocab), user, reply, error);
    if (! cancelled.load())
    {
        TransResult result;
        if (answered)
            result = parseTransReply(fillBand.data(), reply, sheet);
        else
            result.error = error;
        result.role = role;
        juce::MessageManager::callAsync([copy = callbacks, posted = std::move(result)] {
            if (copy.transitions)
                copy.transitions(posted);
        });
    }
    finishOne(3);
}
} // namespace corvel::ui
