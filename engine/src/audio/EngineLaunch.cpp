// The two steps that run before any player renders: scene launches at their bar, then the
// transport's start and stop and each player's launch, stop and start requests.

#include "corvel/audio/Engine.h"
#include "corvel/audio/Transport.h"

#include <algorithm>

namespace corvel
{
namespace
{
bool armedOrRunning(const PlayerState& p) { return p.runState.load() != PlayerState::kStopped; }

int offsetIn(int64_t at, int64_t blockStart, int n) { return (int) std::clamp<int64_t>(at - blockStart, 0, n - 1); }
} // namespace

int64_t Engine::nextBarBoundary(const Transport& transport, int64_t sample) const
{
    return transport.sampleAtBar(transport.nextBarAt(sample));
}

int Engine::stretcherLatency(int index) const { return voices[(size_t) index]->stretcherLatency(); }

int Engine::startLatency(int index, const Transport& transport)
{
    voices[(size_t) index]->mainVoice.selectWhileQuiet(*players[(size_t) index], transport);
    return stretcherLatency(index);
}

void Engine::queueStop(int index, int offset)
{
    PlayerEvent stop;
    stop.type = PlayerEvent::kStop;
    stop.offset = offset;
    stop.c = 1.0f;
    players[(size_t) index]->events.push(stop);
}

void Engine::stopPlayer(int index, int offset)
{
    PlayerState& p = *players[(size_t) index];
    p.runState = PlayerState::kStopped;
    startAt[(size_t) index] = kNoStart;
    voices[(size_t) index]->cursor.reset();
    queueStop(index, offset);
}

void Engine::swapParts(int index, LaunchSlot& slot)
{
    PlayerState& p = *players[(size_t) index];
    PlayerVoices& v = *voices[(size_t) index];
    if (slot.notesChanged)
        v.swapFromLaunch(p, PatternCursor::Slot::kMain, std::move(slot.pattern));
    if (slot.fillChanged)
        v.swapFromLaunch(p, PatternCursor::Slot::kFill, std::move(slot.fillPattern));
}

void Engine::applyLaunch(Transport& transport, int64_t blockStart, int n)
{
    if (launch != nullptr && launch->applied && ! launchOut.push(std::move(launch)))
        return; // the message thread has not drained the returns yet

    LaunchPtr next;
    while ((launch == nullptr || ! launchOut.full()) && launchIn.pop(next))
    {
        // A newer launch replaces one that has not applied yet.
        if (launch != nullptr)
            launchOut.push(std::move(launch));
        launch = std::move(next);
    }
    if (launch == nullptr)
        return;

    SceneLaunch& l = *launch;
    const bool playing = transport.isPlaying();
    const int64_t launchAt = ! playing         ? blockStart
                             : l.launchBar < 0 ? nextBarBoundary(transport, blockStart)
                                               : std::max(transport.sampleAtBar(l.launchBar), blockStart);
    const bool withMix = l.playersOnly == 0;
    const int savedPlayers = (int) l.session.players.size();

    for (int i = 0; i < kPlayers; ++i)
    {
        LaunchSlot& slot = l.slots[(size_t) i];
        if (slot.slotApplied)
            continue;
        if (! slot.run)
        {
            slot.slotApplied = true;
            continue;
        }
        if (late(i))
            continue; // readied in a later block, once no worker renders it
        PlayerState& p = *players[(size_t) i];
        if (playing)
        {
            // A new sound or part needs its stretcher filled before the bar.
            int64_t lead = 0;
            if (slot.audible && (slot.soundChanged || slot.notesChanged || p.runState.load() == PlayerState::kStopped))
                lead = -kLaunchLeadFrames - startLatency(i, transport);
            if (blockStart + n <= launchAt + lead)
                continue;
        }
        slot.slotApplied = true;

        if (slot.soundChanged)
        {
            if (armedOrRunning(p))
            {
                queueStop(i, playing && ! slot.audible ? offsetIn(launchAt, blockStart, n) : 0);
                voices[(size_t) i]->cursor.reset();
            }
            if (slot.sample != nullptr)
                voices[(size_t) i]->offerFromLaunch(p, slot.sample);
            swapParts(i, slot);
            if (i < savedPlayers)
                PlayerSettings::applyTo(l.session.players[(size_t) i], p, false, withMix);
            p.runState = slot.audible ? PlayerState::kArmed : PlayerState::kStopped;
            startAt[(size_t) i] = slot.audible && playing ? kAtNextBar : kNoStart;
            continue;
        }

        swapParts(i, slot);
        if (slot.audible && p.runState.load() == PlayerState::kStopped)
        {
            p.runState = PlayerState::kArmed;
            startAt[(size_t) i] = playing ? kAtNextBar : kNoStart;
        }
    }

    if (playing && blockStart + n <= launchAt)
        return; // the bar is still ahead; the slots readied so far stay readied
    if (latePlayers != 0)
        return; // the launch touches every player: it applies once no worker renders one

    const int offset = playing ? offsetIn(launchAt, blockStart, n) : 0;
    if (withMix)
        applyMaster(l.session, master, false);
    for (int i = 0; i < kPlayers; ++i)
    {
        const LaunchSlot& slot = l.slots[(size_t) i];
        PlayerState& p = *players[(size_t) i];
        if (slot.run && ! slot.soundChanged && i < savedPlayers)
            PlayerSettings::applyTo(l.session.players[(size_t) i], p, false, withMix);
        if (! slot.audible && armedOrRunning(p))
            stopPlayer(i, offset);
    }
    if (l.tempo > 0.0)
        pendingTempo = l.tempo;

    l.applied = true;
    launchPending = false;
    ++launchesApplied;
    launchOut.push(std::move(launch)); // stays for the next block when the ring is full
}

void Engine::applyCommands(Transport& transport, int64_t blockStart, int n)
{
    const bool playing = transport.isPlaying();
    // The transport's start or stop touches every player: it waits while a worker renders one.
    if (playing != wasPlaying && latePlayers == 0)
    {
        for (int i = 0; i < kPlayers; ++i)
        {
            PlayerState& p = *players[(size_t) i];
            if (! playing)
            {
                // Left armed, so the player comes back when the transport starts again.
                if (armedOrRunning(p))
                {
                    queueStop(i, 0);
                    p.runState = PlayerState::kArmed;
                }
                voices[(size_t) i]->cursor.reset();
                startAt[(size_t) i] = kNoStart;
                p.startRequest = -1;
            }
            else if (p.runState.load() == PlayerState::kArmed)
            {
                if (transport.syncMode.load() == Transport::kSyncDriven)
                {
                    startAt[(size_t) i] = std::max<int64_t>(0, blockStart);
                    startBeat[(size_t) i] = 0.0;
                }
                else
                {
                    startAt[(size_t) i] = kAtNextBar;
                }
            }
        }
        wasPlaying = playing;
    }

    for (int i = 0; i < kPlayers; ++i)
    {
        if (late(i))
            continue; // its requests and commands stay until no worker renders it
        PlayerState& p = *players[(size_t) i];
        auto& at = startAt[(size_t) i];
        auto& beat = startBeat[(size_t) i];

        // Taken by exchange when one is there; an empty field is only looked at, so the
        // block does not take every player's line away from the window's cache.
        const int64_t request = p.startRequest.load() != -1 ? p.startRequest.exchange(-1) : -1;
        if (request != -1)
        {
            p.runState = PlayerState::kArmed;
            at = playing ? std::max<int64_t>(0, blockStart) : kNoStart;
            beat = playing ? transport.beatAt(request) : 0.0;
        }

        const uint8_t command = p.command.load() != PlayerState::kCommandNone
                                    ? p.command.exchange(PlayerState::kCommandNone)
                                    : uint8_t(PlayerState::kCommandNone);
        if (command == PlayerState::kCommandLaunch)
        {
            p.runState = PlayerState::kArmed;
            at = playing ? kAtNextBar : kNoStart;
        }
        else if (command == PlayerState::kCommandStop)
        {
            stopPlayer(i, 0);
        }

        if (at == kAtNextBar)
        {
            at = nextBarBoundary(transport, blockStart);
            beat = transport.beatAt(at);
        }

        if (at < 0 || ! playing)
            continue;
        // The stretcher's latency makes the voice start early, so its sound lands on the sample.
        const int64_t early = at - startLatency(i, transport);
        if (early >= blockStart + n)
            continue;
        if (p.mode.load() == kLoop)
        {
            PlayerEvent start;
            start.type = PlayerEvent::kLoopStart;
            start.offset = offsetIn(early, blockStart, n);
            start.beat = beat;
            p.events.push(start);
        }
        p.anchorBeat = beat;
        p.runState = PlayerState::kRunning;
        at = kNoStart;
    }
}
} // namespace corvel
