#pragma once
// What the device tests need to know about the machine's audio and display.

#include <juce_core/juce_core.h>

namespace corvel::test
{
/** True when `jack_wait -c` reports a running JACK server (tools/test.sh starts a dummy one). */
bool jackIsRunning();

/** True when an X display is there for real windows (tools/test.sh runs under xvfb-run). */
bool displayIsAvailable();

/** Points JACK at a server that does not exist and ALSA at an empty configuration, so no
    audio device can open, for as long as the object lives. */
class NoAudioDevices
{
public:
    NoAudioDevices();
    ~NoAudioDevices();
    NoAudioDevices(const NoAudioDevices&) = delete;
    NoAudioDevices& operator=(const NoAudioDevices&) = delete;

    /** An empty ALSA configuration file that the variables point at. */
    const juce::File& alsaConfig() const { return emptyConfig.getFile(); }

private:
    juce::TemporaryFile emptyConfig;
};
} // namespace corvel::test
