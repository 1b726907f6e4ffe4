#pragma once
// What the device tests need to know about the machine's audio and display.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace juce
{
class AudioDeviceManager;
}

namespace corvel::test
{
/** True when `jack_wait -c` reports a running JACK server (tools/test.sh starts a dummy one
    for its run and names it in JACK_DEFAULT_SERVER). */
bool jackIsRunning();

/** Runs the message loop until the open device has this many active outputs (bounded by the
    tests' patience); true when it has. JACK shows a new connection to its clients only after its next cycle, so
    JUCE may open a device with its last outputs still unconnected and learn otherwise a moment
    later on the message thread, when it restarts the device. */
bool waitForActiveOutputs(juce::AudioDeviceManager& devices, int outputs);

/** True when an X display is there for real windows (tools/test.sh runs under xvfb-run): DISPLAY
    is set and, for a local display such as ":99", its server's socket exists. */
bool displayIsAvailable();

/** What the test main sets DISPLAY to when the run has none: JUCE would otherwise open ":0.0",
    and put the tests' windows on whatever screen that is (another session's, a desktop). */
inline constexpr const char* kNoDisplay = ":65535";

inline constexpr const char* kNeedsDisplay = "needs an X display for a real window, dialog, menu or keyboard focus "
                                             "(tools/test.sh runs every test under Xvfb)";
} // namespace corvel::test

/** The first line of a test that puts a window, a dialog, a menu or the keyboard focus on the
    screen: without a display it skips and says why, where JUCE would crash or find no focus. */
#define CORVEL_NEEDS_DISPLAY()                             \
    do                                                     \
    {                                                      \
        if (! ::corvel::test::displayIsAvailable())        \
            GTEST_SKIP() << ::corvel::test::kNeedsDisplay; \
    } while (false)

namespace corvel::test
{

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
    struct SavedVariable
    {
        const char* name;
        std::optional<std::string> value;
    };
    juce::TemporaryFile emptyConfig;
    SavedVariable jackServer{ "JACK_DEFAULT_SERVER", {} }, alsaConfigPath{ "ALSA_CONFIG_PATH", {} };
};
} // namespace corvel::test
