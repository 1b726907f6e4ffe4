// The floor under the idle program's CPU share: a JUCE application that rests on what Corvel
// rests on and does nothing else. It opens the default audio device as the program does (64
// inputs asked for, two outputs, 256-frame blocks) with a callback that only clears the outputs,
// shows a window of the program's size with a tooltip window in it, and runs the program's
// periodic wakes with empty bodies: the window's 8 ms tick, the learn overlay's 50 ms and the
// device's one-second look, the stretch feeder's sweep (every ms, every 5 ms after 200 idle
// sweeps) and the master writer's 20 ms. Its threads carry the program's names, so
// bench_idle_cpu sets the two side by side thread by thread. SIGTERM quits it in order.
//
//   build/bench/corvel_idle_floor   (started by bench_idle_cpu)

#include "corvel/platform/ThreadName.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class EmptyCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int numOutputs,
                                          int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        if (named.exchange(false))
            corvel::platform::nameCallingThread("Corvel audio");
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear(outputs[channel], numSamples);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { named.store(true); }
    void audioDeviceStopped() override {}

private:
    std::atomic<bool> named{ true };
};

std::atomic<bool> termRequested{ false };

void askToQuit(int) { termRequested.store(true); }

struct EmptyTimer : public juce::Timer
{
    explicit EmptyTimer(int ms) : seconds(ms == 1000) { startTimer(ms); }
    ~EmptyTimer() override { stopTimer(); }
    void timerCallback() override
    {
        // The one-second timer stands in for the program's look at its device and looks at a
        // flag instead: the floor quits in order on SIGTERM, so the audio server loses no client.
        if (seconds && termRequested.load())
            juce::JUCEApplication::quit();
    }
    const bool seconds;
};

/** The feeder's sleep pattern with nothing ever to do. */
class RestingSweeper
{
public:
    RestingSweeper()
        : thread([this] {
              corvel::platform::nameCallingThread("Corvel feeder");
              for (int idle = 0; run.load(); idle = std::min(idle + 1, 200))
                  std::this_thread::sleep_for(std::chrono::milliseconds(idle >= 200 ? 5 : 1));
          })
    {
    }
    ~RestingSweeper()
    {
        run.store(false);
        thread.join();
    }

private:
    std::atomic<bool> run{ true };
    std::thread thread;
};

/** The master writer's wake, with no take to write. */
class RestingWriter : public juce::Thread
{
public:
    RestingWriter() : juce::Thread("Corvel master record") { startThread(); }
    ~RestingWriter() override { stopThread(4000); }
    void run() override
    {
        while (! threadShouldExit())
            wait(20);
    }
};

class Content : public juce::Component
{
public:
    Content()
    {
        addAndMakeVisible(tips);
        setSize(1420, 900);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff15161c)); }

private:
    juce::TooltipWindow tips{ this };
};

class FloorWindow : public juce::DocumentWindow
{
public:
    FloorWindow() : juce::DocumentWindow("Corvel floor", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(new Content(), true);
        setResizable(true, false);
        int w = 1420, h = 900;
        if (const char* size = std::getenv("CORVEL_WINDOW"))
        {
            const juce::String text(size);
            w = juce::jmax(1, text.upToFirstOccurrenceOf("x", false, true).getIntValue());
            h = juce::jmax(1, text.fromFirstOccurrenceOf("x", false, true).getIntValue());
        }
        setBounds(80, 80, w, h);
        setVisible(true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

class FloorApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Corvel floor"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        std::signal(SIGTERM, askToQuit);
        devices.initialise(64, 2, nullptr, true);
        if (auto* device = devices.getCurrentAudioDevice())
            if (device->getCurrentBufferSizeSamples() != 256 && device->getAvailableBufferSizes().contains(256))
            {
                auto setup = devices.getAudioDeviceSetup();
                setup.bufferSize = 256;
                devices.setAudioDeviceSetup(setup, true);
            }
        devices.addAudioCallback(&callback);
        window = std::make_unique<FloorWindow>();
        for (const int ms : { 8, 50, 1000 })
            timers.push_back(std::make_unique<EmptyTimer>(ms));
        sweeper = std::make_unique<RestingSweeper>();
        writer = std::make_unique<RestingWriter>();
    }

    void shutdown() override
    {
        writer.reset();
        sweeper.reset();
        timers.clear();
        window.reset();
        devices.removeAudioCallback(&callback);
        devices.closeAudioDevice();
    }

    void systemRequestedQuit() override { quit(); }

private:
    juce::AudioDeviceManager devices;
    EmptyCallback callback;
    std::unique_ptr<FloorWindow> window;
    std::vector<std::unique_ptr<EmptyTimer>> timers;
    std::unique_ptr<RestingSweeper> sweeper;
    std::unique_ptr<RestingWriter> writer;
};
} // namespace

START_JUCE_APPLICATION(FloorApplication)
