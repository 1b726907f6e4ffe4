#pragma once
// What JUCE itself logs while the object lives. JUCE says so when a thread did not stop within
// its wait and had to be killed: a teardown that ends its threads in order never causes that.

#include <juce_core/juce_core.h>

#include <mutex>

namespace corvel::test
{
class JuceLog : public juce::Logger
{
public:
    JuceLog() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~JuceLog() override { juce::Logger::setCurrentLogger(previous); }
    JuceLog(const JuceLog&) = delete;
    JuceLog& operator=(const JuceLog&) = delete;

    juce::String text() const
    {
        const std::lock_guard<std::mutex> hold(lock);
        return lines.joinIntoString("\n");
    }

    bool killedAThread() const { return text().contains("killing thread by force"); }

protected:
    void logMessage(const juce::String& message) override
    {
        const std::lock_guard<std::mutex> hold(lock);
        lines.add(message);
    }

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};
} // namespace corvel::test
