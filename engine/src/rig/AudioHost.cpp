#include "corvel/rig/AudioHost.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/platform/ThreadName.h"
#include "corvel/platform/ThreadUrgency.h"

#include <charconv>
#include <cstdlib>

namespace corvel
{
namespace
{
const juce::String kMiddleDot = juce::String::fromUTF8("·");

juce::String millisecondsText(int samples, double rate)
{
    return juce::String(rate > 0.0 ? samples * 1000.0 / rate : 0.0, 1);
}
} // namespace

juce::String rateText(double rate)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), rate);
    return juce::String(text, (size_t) (result.ptr - text));
}

juce::String AudioHost::audioLogLine(double rate, int block, int latency, const juce::String& deviceName)
{
    const auto dot = " " + kMiddleDot + " ";
    return "audio: " + rateText(rate) + " Hz" + dot + "block " + juce::String(block) + " fr ("
           + millisecondsText(block, rate) + " ms)" + dot + "output latency " + juce::String(latency) + " fr ("
           + millisecondsText(latency, rate) + " ms)" + dot + deviceName;
}

AudioHost::AudioHost() = default;

AudioHost::~AudioHost()
{
    stopTimer();
    // No callback may run once the host starts to come apart.
    if (callbackAdded)
        devices.removeAudioCallback(this);
    // A take still running is closed in the temporary folder before the device goes.
    masterTake.shutdown();
    devices.closeAudioDevice();
}

juce::String AudioHost::openAudioDevice()
{
    const int inputs = std::getenv("CORVEL_NO_INPUT") != nullptr ? 0 : kInputsWanted;
    const auto error = devices.initialise(inputs, kOutputsWanted, nullptr, true);

    // JUCE reports no error when no device exists at all, so ask for the device itself.
    if (auto* device = devices.getCurrentAudioDevice())
        if (device->getCurrentBufferSizeSamples() != kPreferredBuffer
            && device->getAvailableBufferSizes().contains(kPreferredBuffer))
        {
            auto setup = devices.getAudioDeviceSetup();
            setup.bufferSize = kPreferredBuffer;
            devices.setAudioDeviceSetup(setup, true);
        }

    if (! callbackAdded)
    {
        devices.addAudioCallback(this);
        callbackAdded = true;
    }
    setOpenError(error);
    startTimer(1000);
    if (devices.getCurrentAudioDevice() == nullptr)
        diagnostics::log("audio: " + statusText().replaceCharacters("\r\n", "  "));
    return error;
}

int64_t AudioHost::pollLateBlocks()
{
    if (const int priority = renderPriority.load(std::memory_order_relaxed);
        priority >= 0 && priority != loggedPriority)
    {
        loggedPriority = priority;
        diagnostics::log(priority > 0
                             ? "audio: the audio thread renders at real-time priority " + juce::String(priority)
                             : juce::String("audio: the audio thread renders without real-time scheduling "
                                            "(the system refused it)"));
    }
    auto* device = devices.getCurrentAudioDevice();
    const auto line
        = lateBlocks.update(device != nullptr ? device->getXRunCount() : 0, juce::Time::currentTimeMillis());
    if (line.isNotEmpty())
        diagnostics::log(line);
    return lateBlocks.total();
}

void AudioHost::setOpenError(const juce::String& text)
{
    {
        std::lock_guard<std::mutex> hold(errorLock);
        openError = text;
    }
    statusStale.store(true);
}

juce::String AudioHost::lastOpenError() const
{
    std::lock_guard<std::mutex> hold(errorLock);
    return openError;
}

juce::String AudioHost::statusText() const
{
    // The window asks on every tick, and asking the device costs a round of its own calls: the
    // text is built again only when the device may have changed (a start, a stop, an error, an
    // opening), and at least once a second besides.
    const auto now = juce::Time::getMillisecondCounter();
    if (statusStale.exchange(false) || now - statusBuiltAt >= kStatusRefreshMs)
    {
        shownStatus = deviceStatus();
        statusBuiltAt = now;
    }
    return shownStatus;
}

juce::String AudioHost::deviceStatus() const
{
    if (auto* device = devices.getCurrentAudioDevice())
    {
        const auto gap = "  " + kMiddleDot + "  ";
        return device->getName() + gap + rateText(device->getCurrentSampleRate()) + " Hz" + gap
               + juce::String(device->getCurrentBufferSizeSamples()) + " fr";
    }
    const auto error = lastOpenError();
    return error.isNotEmpty() ? "no audio device: " + error : juce::String("no audio device");
}

int AudioHost::activeInputChannels() const
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
}

void AudioHost::audioDeviceIOCallbackWithContext(const float* const* inputs, int inputCount, float* const* outputs,
                                                 int numOutputs, int numSamples,
                                                 const juce::AudioIODeviceCallbackContext&)
{
    // The players' deadline counts from here, so what the callback does first is not lost to it.
    engine.setCallbackStart(RenderPool::now());
    if (checkScheduling.exchange(false))
    {
        // A device thread with ordinary scheduling (ALSA as JUCE runs it, JACK without real-time)
        // is held up by every busy thread on the machine, and its render workers would have to
        // run below it; so it asks for real-time scheduling itself, once per device start.
        platform::nameCallingThread("Corvel audio"); // the device's thread, as top -H shows it
        int priority = platform::callingThreadRealtimePriority();
        if (priority == 0 && platform::setCallingThreadRealtimePriority(kAudioThreadPriority))
            priority = kAudioThreadPriority;
        renderPriority.store(priority, std::memory_order_relaxed);
    }
    const juce::ScopedNoDenormals noDenormals;
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear(outputs[channel], numSamples);

    const bool recording = masterTake.isRecording();
    const bool twoOutputs = numOutputs >= 2 && outputs[0] != nullptr && outputs[1] != nullptr;
    const bool captureOk = recording && twoOutputs && (size_t) numSamples <= captureLeft.size();
    float* takeLeft = captureOk ? captureLeft.data() : nullptr;
    float* takeRight = captureOk ? captureRight.data() : nullptr;

    if (twoOutputs)
        renderBlock(inputs, inputCount, outputs[0], outputs[1], numSamples, takeLeft, takeRight);
    masterTake.captureBlock(takeLeft, takeRight, recording ? numSamples : 0);
    transport.advance(numSamples);
}

void AudioHost::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    endTake("the audio device changed");
    const double rate = device->getCurrentSampleRate();
    const int buffer = device->getCurrentBufferSizeSamples();
    const int outLatency = device->getOutputLatencyInSamples();
    diagnostics::log(audioLogLine(rate, buffer, outLatency, device->getName()));

    prepareForDevice(rate, buffer, device->getInputLatencyInSamples(), outLatency);
    checkScheduling.store(true);
    statusStale.store(true);
    const auto scratch = (size_t) scratchFramesFor(buffer);
    captureLeft.assign(scratch, 0.0f);
    captureRight.assign(scratch, 0.0f);
}

void AudioHost::audioDeviceStopped()
{
    statusStale.store(true);
    endTake("the audio device changed");
    // A worker that overran a block's deadline may still read that block's input channels,
    // which the device releases once it has stopped.
    engine.settleWorkers();
}

void AudioHost::audioDeviceError(const juce::String& message)
{
    statusStale.store(true);
    endTake("the audio device failed: " + message);
}

bool AudioHost::startMasterTake()
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || ! device->isPlaying())
        return false;
    return masterTake.start(device->getCurrentSampleRate());
}
} // namespace corvel
