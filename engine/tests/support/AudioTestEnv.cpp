#include "AudioTestEnv.h"

#include <cstdlib>

namespace corvel::test
{
bool jackIsRunning()
{
    // jack_wait can hang when several start at once, so test processes take turns and each
    // try is cut off after a few seconds.
    juce::InterProcessLock turn("corvel-jack-probe");
    const juce::InterProcessLock::ScopedLockType hold(turn);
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

bool displayIsAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

NoAudioDevices::NoAudioDevices()
{
    emptyConfig.getFile().replaceWithText("");
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "corvel-test-no-such-server", 1);
    setenv("ALSA_CONFIG_PATH", emptyConfig.getFile().getFullPathName().toRawUTF8(), 1);
}

NoAudioDevices::~NoAudioDevices()
{
    unsetenv("JACK_DEFAULT_SERVER");
    unsetenv("ALSA_CONFIG_PATH");
}
} // namespace corvel::test
