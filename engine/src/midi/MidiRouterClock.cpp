// MIDI clock: following an external one, and sending our own with start and stop.

#include "corvel/midi/MidiRouter.h"

#include <cmath>

namespace corvel::ui
{
void MidiRouter::setFollowClock(bool on)
{
    follower.setEnabled(on);
    transport.syncMode.store(on ? Transport::kSyncExternalClock : Transport::kSyncInternal);
}

void MidiRouter::setSendClock(bool on)
{
    sendClock.store(on);
    if (! on && clockOutStarted && output != nullptr)
    {
        output->sendNow(juce::MidiMessage::midiStop());
        clockOutStarted = false;
    }
}

void MidiRouter::scheduleClockTicks(int64_t blockStart, int32_t numSamples, double sampleRate)
{
    if (! sendClock.load() || sampleRate <= 0.0)
        return;
    if (! transport.isPlaying())
    {
        nextClockTick = 0;
        return;
    }
    if (transport.samplesPerBeat() <= 1.0)
        return;

    // After a jump or a tempo change the count starts again at the next tick.
    const double t = transport.beatAt(blockStart) * ClockFollower::kTicksPerBeat;
    const auto whole = int64_t(std::trunc(t));
    if (nextClockTick < whole - 1 || nextClockTick > whole + ClockFollower::kTicksPerBeat)
        nextClockTick = int64_t(std::ceil(t));

    const double now = ports->nowMs();
    const int64_t blockEnd = blockStart + numSamples;
    for (;;)
    {
        const int64_t s = transport.sampleAtBeat(double(nextClockTick) / ClockFollower::kTicksPerBeat);
        if (s >= blockEnd)
            break;
        if (s >= blockStart)
            clockTicks.push(now + double(s - blockStart) * 1000.0 / sampleRate);
        ++nextClockTick;
    }
}

void MidiRouter::timerCallback()
{
    if (output == nullptr)
        return;
    if (allNotesOffPending.exchange(false))
        output->sendNow(juce::MidiMessage::allNotesOff(1));

    const bool playing = transport.isPlaying();
    const bool sending = sendClock.load();
    if (sending && playing && ! clockOutStarted)
    {
        output->sendNow(juce::MidiMessage::midiStart());
        clockOutStarted = true;
    }
    else if (clockOutStarted && (! sending || ! playing))
    {
        output->sendNow(juce::MidiMessage::midiStop());
        clockOutStarted = false;
    }

    double due = 0.0;
    while (clockTicks.pop(due))
    {
        juce::MidiBuffer block;
        block.addEvent(juce::MidiMessage::midiClock(), 0);
        output->sendBlock(block, due, transport.sampleRate.load());
    }
}
} // namespace corvel::ui
