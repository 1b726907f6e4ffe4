#include "corvel/audio/StretchFeeder.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/platform/ThreadName.h"

#include <algorithm>
#include <chrono>

namespace corvel
{
namespace
{
constexpr size_t kWorkFrames = 4096;
// The voice gives the stretcher its real params every block; these only set the ratio it is
// primed at.
constexpr double kReferenceBpm = 120.0;
} // namespace

StretchFeeder::~StretchFeeder() { stop(); }

void StretchFeeder::addPlayer(PlayerState& player)
{
    entries.push_back(Entry{ &player });
    player.feederRequested.store(true);
}

void StretchFeeder::start(int rate)
{
    deviceRate.store(rate, std::memory_order_relaxed);
    if (run.exchange(true))
        return;
    workLeft.assign(kWorkFrames, 0.0f);
    workRight.assign(kWorkFrames, 0.0f);
    thread = std::thread([this] {
        platform::nameCallingThread("Corvel feeder");
        // Every wake costs the core it runs on, so a feeder that has had nothing to do for a
        // while (a project at rest) looks less often; any work brings it back to every ms.
        int idlePasses = 0;
        while (run.load())
        {
            idlePasses = pass() ? 0 : std::min(idlePasses + 1, kPassesBeforeResting);
            const bool resting = idlePasses >= kPassesBeforeResting;
            std::this_thread::sleep_for(std::chrono::milliseconds(resting ? kRestingIntervalMs : 1));
        }
    });
}

void StretchFeeder::stop()
{
    if (run.exchange(false) && thread.joinable())
        thread.join();
}

bool StretchFeeder::pass()
{
    if (workLeft.size() != kWorkFrames || workRight.size() != kWorkFrames)
    {
        workLeft.assign(kWorkFrames, 0.0f);
        workRight.assign(kWorkFrames, 0.0f);
    }
    const int32_t rateNow = deviceRate.load(std::memory_order_relaxed);
    bool worked = false;
    for (auto& entry : entries)
        worked = serve(entry, rateNow) || worked;
    return worked;
}

bool StretchFeeder::serve(Entry& entry, int32_t rateNow)
{
    PlayerState& player = *entry.player;
    // The settings come from a few of the player's fields, looked at on every sweep; the whole
    // reference params are read only for a stretcher about to be built.
    const StretchSettings wanted = wantedStretchSettings(rateNow, player.settingsParams(0.0f));

    PlayerState::StretcherPtr kept;
    bool worked = false;
    for (PlayerState::StretcherPtr back; player.stretcherOut.pop(back);)
    {
        worked = true;
        if (! kept && back->settings() == wanted)
            kept = std::move(back);
        else
            back.reset();
    }

    if (wanted.engine == kPitch)
        return worked; // the voice builds its own resamplers

    const int32_t outstanding = entry.made - player.stretchersTaken.load();
    if (! (outstanding == 0 || (outstanding == 1 && wanted != entry.last)))
        return worked;

    const StretchParams params = player.stretchParams(kReferenceBpm, rateNow, rateNow, 0.0f);
    if (wantedStretchSettings(rateNow, params) != wanted)
        return true; // changed in between: the next sweep builds what is wanted then
    PlayerState::StretcherPtr stretcher = std::move(kept);
    if (stretcher)
    {
        stretcher->reset();
        stretcher->setParams(params);
    }
    else
        stretcher = makeStretcher(rateNow, params);
    primeStretcher(*stretcher, workLeft.data(), workRight.data(), static_cast<int32_t>(kWorkFrames));

    if (player.stretcherIn.push(std::move(stretcher)))
    {
        ++entry.made;
        entry.last = wanted;
    }
    return true;
}
} // namespace corvel
