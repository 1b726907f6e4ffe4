#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "WaitUntil.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdlib>

namespace corvel::test
{
bool jackIsRunning()
{
    // jack_wait opens and closes a client of its own, so it takes its turn with the other test
    // processes' clients (JackClientTurn.h says why); one that hangs all the same is cut off
    // after a few seconds.
    const JackClientTurn turn;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        juce::ChildProcess probe;
        if (! probe.start("jack_wait -c", juce::ChildProcess::wantStdOut))
            return false;
        if (! probe.waitForProcessToFinish(3000))
        {
            probe.kill();
            continue;
        }
        // "not running" also contains the word, so the answer must start with it.
        return probe.readAllProcessOutput().trim().startsWith("running");
    }
    return false;
}

bool waitForActiveOutputs(juce::AudioDeviceManager& devices, int outputs)
{
    const auto active = [&devices] {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 0;
    };
    return pumpUntil([&] { return active() >= outputs; });
}

bool displayIsAvailable()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0 || juce::String(display) == kNoDisplay)
        return false;
    // ":99" or ":99.0" is the local server's socket; a remote one ("host:0") is taken on trust.
    const juce::String name(display);
    if (! name.startsWithChar(':'))
        return true;
    const auto number = name.substring(1).upToFirstOccurrenceOf(".", false, false);
    return ! number.containsOnly("0123456789") || number.isEmpty() || juce::File("/tmp/.X11-unix/X" + number).exists();
}

NoAudioDevices::NoAudioDevices()
{
    emptyConfig.getFile().replaceWithText("");
    for (auto* saved : { &jackServer, &alsaConfigPath })
        if (const char* value = std::getenv(saved->name))
            saved->value = value;
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv(jackServer.name, "corvel-test-no-such-server", 1);
    setenv(alsaConfigPath.name, emptyConfig.getFile().getFullPathName().toRawUTF8(), 1);
}

NoAudioDevices::~NoAudioDevices()
{
    // The run's own JACK server (tools/test.sh names one) is there again for later tests.
    for (auto* saved : { &jackServer, &alsaConfigPath })
    {
        if (saved->value)
            setenv(saved->name, saved->value->c_str(), 1);
        else
            unsetenv(saved->name);
    }
}
} // namespace corvel::test
