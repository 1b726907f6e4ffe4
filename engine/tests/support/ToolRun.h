#pragma once
// Running the Debian tools (sox, ffprobe, mpg123...) that check what Corvel wrote.

#include <juce_core/juce_core.h>

namespace corvel::test
{
inline bool toolExists(const juce::String& name)
{
    juce::ChildProcess which;
    return which.start("which " + name, juce::ChildProcess::wantStdOut)
           && which.readAllProcessOutput().trim().isNotEmpty();
}

/** Runs a command to its end (at most 30 s) and returns what it printed on standard output,
    and on standard error too when asked. */
inline juce::String runTool(const juce::StringArray& command, bool withErrors = false)
{
    juce::ChildProcess child;
    if (! child.start(command, juce::ChildProcess::wantStdOut | (withErrors ? juce::ChildProcess::wantStdErr : 0)))
        return {};
    auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish(30000);
    return output;
}

/** ffprobe's first audio stream as JSON (codec_name, sample_rate, channels, bit_rate...). */
inline juce::var probeStream(const juce::File& file)
{
    const auto json = runTool({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                "stream=codec_name,sample_rate,channels,bits_per_raw_sample,bit_rate,duration,"
                                "duration_ts,channel_layout",
                                "-of", "json", file.getFullPathName() });
    const auto streams = juce::JSON::parse(json)["streams"];
    return streams.isArray() && streams.size() > 0 ? streams[0] : juce::var();
}
} // namespace corvel::test
