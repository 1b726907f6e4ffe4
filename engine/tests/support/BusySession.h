#pragma once
// Parts of the busy sessions that engine tests render for many blocks: a sine sample and a
// sixteenth-note pattern that varies with a salt.

#include "ToneProbe.h"

#include "corvel/audio/SampleData.h"
#include "corvel/session/Pattern.h"

#include <memory>

namespace corvel::test
{
inline SamplePtr toneSample(double freq, int frames, float amplitude = 0.5f)
{
    auto wave = sine(freq, 48000.0, frames, amplitude);
    return std::make_shared<const SampleData>("tone", "/tone.wav", wave, wave, 48000.0f);
}

/** Every third sixteenth of a bar, from the salt on, with semitones 0..4. */
inline PatternPtr sixteenthSteps(int salt)
{
    NoteList notes;
    for (int i = 0; i < 16; ++i)
        if ((i + salt) % 3 == 0)
            notes.push_back({ i * 0.25, 0.2, (i + salt) % 5, 0.8f });
    return makePattern(notes, 4.0);
}
} // namespace corvel::test
