#include "corvel/audio/MasterState.h"

#include "corvel/session/SessionData.h"

namespace corvel
{
namespace
{
// The saved settings: the same member on both sides, listed once so the two directions agree.
template <typename Visit>
void forEachSaved(Visit&& visit)
{
    visit(&SessionData::masterVolume, &MasterState::masterVolume);
    visit(&SessionData::filterPos, &MasterState::filterPos);
    visit(&SessionData::filterRes, &MasterState::filterRes);
    visit(&SessionData::delayTimeNorm, &MasterState::delayTimeNorm);
    visit(&SessionData::delaySync, &MasterState::delaySync);
    visit(&SessionData::delayFeel, &MasterState::delayFeel);
    visit(&SessionData::delayFeedback, &MasterState::delayFeedback);
    visit(&SessionData::delayPingPong, &MasterState::delayPingPong);
    visit(&SessionData::delayReturn, &MasterState::delayReturn);
    visit(&SessionData::reverbSize, &MasterState::reverbSize);
    visit(&SessionData::reverbDecay, &MasterState::reverbDecay);
    visit(&SessionData::reverbDamp, &MasterState::reverbDamp);
    visit(&SessionData::reverbReturn, &MasterState::reverbReturn);
    visit(&SessionData::sidechainOn, &MasterState::sidechainOn);
    visit(&SessionData::scThresholdDb, &MasterState::scThresholdDb);
    visit(&SessionData::scRatio, &MasterState::scRatio);
    visit(&SessionData::scAttackMs, &MasterState::scAttackMs);
    visit(&SessionData::scReleaseMs, &MasterState::scReleaseMs);
    visit(&SessionData::clipOn, &MasterState::clipOn);
    visit(&SessionData::clipDriveDb, &MasterState::clipDriveDb);
    visit(&SessionData::clipCeilingDb, &MasterState::clipCeilingDb);
    visit(&SessionData::clipSoft, &MasterState::clipSoft);
    visit(&SessionData::compOn, &MasterState::compOn);
    visit(&SessionData::compThresholdDb, &MasterState::compThresholdDb);
    visit(&SessionData::compRatio, &MasterState::compRatio);
    visit(&SessionData::compAttackMs, &MasterState::compAttackMs);
    visit(&SessionData::compReleaseMs, &MasterState::compReleaseMs);
    visit(&SessionData::compMakeupDb, &MasterState::compMakeupDb);
    visit(&SessionData::compMix, &MasterState::compMix);
    visit(&SessionData::limitOn, &MasterState::limitOn);
    visit(&SessionData::limitCeilingDb, &MasterState::limitCeilingDb);
    visit(&SessionData::limitReleaseMs, &MasterState::limitReleaseMs);
}

void store(Param<float>& p, float v, bool jump)
{
    if (jump)
        p.jump(v);
    else
        p.set(v);
}
template <typename T, typename U>
void store(std::atomic<T>& field, U v, bool)
{
    field.store((T) v, std::memory_order_relaxed);
}

float load(const Param<float>& p) { return p.target(); }
template <typename T>
T load(const std::atomic<T>& field)
{
    return field.load(std::memory_order_relaxed);
}
} // namespace

void applyMaster(const SessionData& from, MasterState& to, bool jump)
{
    forEachSaved([&](auto saved, auto live) { store(to.*live, from.*saved, jump); });
}

void snapshotMaster(const MasterState& from, SessionData& to)
{
    forEachSaved([&](auto saved, auto live) {
        using Saved = std::decay_t<decltype(to.*saved)>;
        to.*saved = (Saved) load(from.*live);
    });
}
} // namespace corvel
