// The producer's thread, start and teardown, the executive producer's call and the wave plan.

#include "corvel/ai/AiProducer.h"

#include "corvel/ai/ModelRetry.h"

#include <juce_events/juce_events.h>

namespace corvel::ui
{
namespace
{
constexpr int kPoolThreads = 5;
constexpr int kTeardownWaitMs = 8000;
constexpr int kMaxFills = 6;

} // namespace

AiProducer::AiProducer() : juce::Thread("corvel-ai-producer"), gate(std::make_shared<JobGate>()), pool(kPoolThreads)
{
    gate->owner = this;
}

AiProducer::~AiProducer() { shutDown(); }

void AiProducer::shutDown()
{
    cancel();
    stopThread(kTeardownWaitMs);
    pool.removeAllJobs(true, kTeardownWaitMs);
    // A job still running past the wait holds the gate; taking it here waits for that job rather
    // than pulling the producer out from under it. Queued jobs then find no owner.
    std::unique_lock<std::shared_mutex> closed(gate->lock);
    gate->owner = nullptr;
}

void AiProducer::cancel()
{
    cancelled.store(true);
    calls.cancel();
    wakeWaits.signal();
}

bool AiProducer::begin(Inputs inputs, Callbacks newCallbacks)
{
    if (busy.exchange(true))
        return false;

    // A build that ended on its failure path clears busy just before its thread returns: let
    // that thread finish so the new one really starts.
    if (isThreadRunning())
        waitForThreadToExit(kTeardownWaitMs);

    cancelled.store(false);
    calls.reset();
    wakeWaits.reset();

    if (fakeModel)
        inputs.apiKey = {};
    static_cast<Inputs&>(*this) = std::move(inputs);
    callbacks = std::move(newCallbacks);
    sheet = Sheet{};

    startThread();
    return true;
}

bool AiProducer::callModelWithRetry(const juce::String& label, const juce::String& system, const juce::String& user,
                                    juce::String& reply, juce::String& error)
{
    if (fakeModel)
        return fakeModel(label, system, user, reply, error);

    const ModelAttempt attempt = [&](juce::String& r, juce::String& e, AiCallResult& result) {
        return callModel(provider, apiKey, model, system, user, r, e, result, &calls, callLimits);
    };
    const RetryWait wait = [this](int ms) {
        if (retryWait)
            return retryWait(ms);
        return ! wakeWaits.wait(ms); // signalled only by cancel
    };
    return callWithRetries(attempt, wait, cancelled, reply, error);
}

std::vector<int> AiProducer::heroRoles() const { return heroRolesOf(sheet); }

std::vector<int> AiProducer::heroRolesOf(const Sheet& sheet)
{
    std::vector<int> roles;
    for (const int strip : { sheet.hero, sheet.hero2 })
    {
        if (strip < 0 || strip >= kStrips)
            continue;
        const int role = sheet.roles[size_t(strip)];
        if (role >= 0 && std::find(roles.begin(), roles.end(), role) == roles.end())
            roles.push_back(role);
    }
    return roles;
}

AiProducer::WavePlan AiProducer::planWaves(const Sheet& sheet, const Request& request)
{
    WavePlan plan;
    std::vector<int> roles;
    for (const int role : sheet.roles)
        if (role >= 0 && role < kRoleCount && std::find(roles.begin(), roles.end(), role) == roles.end())
            roles.push_back(role);
    if (roles.empty())
        return plan;

    const std::vector<int> heroes = heroRolesOf(sheet);
    for (const int role : roles)
        (heroes.empty() || std::find(heroes.begin(), heroes.end(), role) != heroes.end() ? plan.waveOne : plan.waveTwo)
            .push_back(role);

    const bool hasSong = sheet.song.anchor >= 0 && ! sheet.song.sections.empty();
    if (hasSong && sheet.song.sections.size() >= 2)
        plan.songRoles = roles;

    plan.fillCount = hasSong && request.create.song ? std::clamp(request.create.fills, 1, kMaxFills) : 0;
    if (plan.fillCount == 0)
        return plan;
    bool anyBand = false;
    for (int i = 0; i < kStrips; ++i)
        if (sheet.song.fillBand[size_t(i)] && sheet.roles[size_t(i)] >= 0)
            plan.fillBand[size_t(i)] = anyBand = true;
    plan.fillRole = std::find(roles.begin(), roles.end(), 0) != roles.end() ? 0 : roles.front();
    if (! anyBand)
    {
        for (int i = 0; i < kStrips; ++i)
            plan.fillBand[size_t(i)] = sheet.roles[size_t(i)] == plan.fillRole;
        return plan;
    }
    bool drumsInBand = false;
    int lowest = -1;
    for (int i = 0; i < kStrips; ++i)
        if (plan.fillBand[size_t(i)])
        {
            drumsInBand = drumsInBand || sheet.roles[size_t(i)] == 0;
            if (lowest < 0)
                lowest = i;
        }
    if (! drumsInBand)
        plan.fillRole = sheet.roles[size_t(lowest)];
    return plan;
}

void AiProducer::endBuild()
{
    // Copied before busy clears: from then on the next build may replace the callbacks.
    Callbacks copy = callbacks;
    busy.store(false);
    juce::MessageManager::callAsync([copy = std::move(copy)] {
        if (copy.done)
            copy.done();
    });
}

void AiProducer::run()
{
    const juce::String system = masterSystemPrompt(vocab);
    const juce::String user
        = masterUserMessage(brief, request, target, libraryDigest.toStdString(), folderDigest.toStdString());
    juce::String reply, error;
    const bool answered = callModelWithRetry("producer", system, user, reply, error);

    if (cancelled.load())
    {
        // The musician may still be waiting on this build's busy button: end it properly.
        endBuild();
        return;
    }

    Sheet read
        = answered ? parseMasterReply(reply, target, &request, &vocab, instrumentStyles.data(), &folders) : Sheet{};
    if (! read.ok)
    {
        if (error.isEmpty())
            error = juce::String(providerName(provider)) + ": a reply came back in a shape this build could not read.";
        Callbacks copy = callbacks;
        busy.store(false);
        juce::MessageManager::callAsync([copy = std::move(copy), error] {
            if (copy.failed)
                copy.failed(error);
            if (copy.done)
                copy.done();
        });
        return;
    }

    sheet = std::move(read);
    juce::MessageManager::callAsync([copy = callbacks, plan = sheet] {
        if (copy.plan)
            copy.plan(plan);
    });

    WavePlan plan = planWaves(sheet, request);
    if (plan.waveOne.empty())
    {
        endBuild();
        return;
    }

    {
        const std::lock_guard<std::mutex> hold(partsLock);
        heroParts = defaultBuildPatterns();
        writtenParts = defaultBuildPatterns();
    }

    waveTwoRoles = std::move(plan.waveTwo);
    songRoles = std::move(plan.songRoles);
    fillRole = plan.fillRole;
    fillCount = plan.fillCount;
    fillBand = plan.fillBand;
    launchWave(1, std::move(plan.waveOne));
}
} // namespace corvel::ui
