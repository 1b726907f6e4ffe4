#pragma once
// MIDI ports for tests: named fake devices, an output that records what it is sent, and a
// clock the test sets. Machines without any MIDI port run the router through these.

#include "corvel/midi/MidiPorts.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace corvel::test
{
struct SentMidi
{
    juce::MidiMessage message;
    double dueMs = -1.0; // -1: sent at once
};

/** What the fakes record; shared with the test, which keeps it after the router is gone. */
struct MidiPortLog
{
    std::mutex lock;
    std::vector<SentMidi> sent;
    std::vector<juce::String> opened, started, stopped;
    int outputThreadsRunning = 0;

    std::vector<SentMidi> takeSent()
    {
        std::lock_guard<std::mutex> g(lock);
        auto out = std::move(sent);
        sent.clear();
        return out;
    }
};

class FakeMidiPorts : public corvel::ui::MidiPorts
{
public:
    juce::StringArray inputs, outputs;
    juce::StringArray refusing; // listed, but will not open
    std::shared_ptr<MidiPortLog> log = std::make_shared<MidiPortLog>();
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(1000.0);

    juce::StringArray inputNames() override { return inputs; }
    juce::StringArray outputNames() override { return outputs; }

    std::unique_ptr<corvel::ui::MidiInputPort> openInput(const juce::String& name, juce::MidiInputCallback&) override
    {
        if (! inputs.contains(name) || refusing.contains(name))
            return nullptr;
        return std::make_unique<Input>(name, log);
    }

    std::unique_ptr<corvel::ui::MidiOutputPort> openOutput(const juce::String& name) override
    {
        if (! outputs.contains(name) || refusing.contains(name))
            return nullptr;
        return std::make_unique<Output>(log);
    }

    double nowMs() override { return clock->load(); }

private:
    struct Input : corvel::ui::MidiInputPort
    {
        Input(juce::String n, std::shared_ptr<MidiPortLog> l) : name(std::move(n)), log(std::move(l))
        {
            std::lock_guard<std::mutex> g(log->lock);
            log->opened.push_back(name);
        }
        void start() override
        {
            std::lock_guard<std::mutex> g(log->lock);
            log->started.push_back(name);
        }
        void stop() override
        {
            std::lock_guard<std::mutex> g(log->lock);
            log->stopped.push_back(name);
        }
        const juce::MidiInput* source() const override { return nullptr; }

        juce::String name;
        std::shared_ptr<MidiPortLog> log;
    };

    struct Output : corvel::ui::MidiOutputPort
    {
        explicit Output(std::shared_ptr<MidiPortLog> l) : log(std::move(l)) {}
        void sendNow(const juce::MidiMessage& m) override
        {
            std::lock_guard<std::mutex> g(log->lock);
            log->sent.push_back({ m, -1.0 });
        }
        void sendBlock(const juce::MidiBuffer& block, double startMs, double sampleRate) override
        {
            std::lock_guard<std::mutex> g(log->lock);
            for (const auto meta : block)
                log->sent.push_back({ meta.getMessage(), startMs + meta.samplePosition * 1000.0 / sampleRate });
        }
        void startThread() override
        {
            std::lock_guard<std::mutex> g(log->lock);
            ++log->outputThreadsRunning;
        }
        void stopThread() override
        {
            std::lock_guard<std::mutex> g(log->lock);
            --log->outputThreadsRunning;
        }

        std::shared_ptr<MidiPortLog> log;
    };
};
} // namespace corvel::test
