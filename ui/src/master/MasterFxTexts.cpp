#include "corvel/ui/master/MasterFxTexts.h"

#include <cmath>

namespace corvel::ui::fxtext
{
namespace
{
float unit(float v) { return juce::jlimit(0.0f, 1.0f, std::isnan(v) ? 0.0f : v); }

juce::String twoDigits(int n) { return juce::String(n).paddedLeft('0', 2); }
} // namespace

juce::String decibels(float v) { return juce::String(v, 1) + "dB"; }

juce::String ratio(float v) { return juce::String(v, 1) + ":1"; }

juce::String milliseconds(float v) { return juce::String(static_cast<int>(v)) + "ms"; }

juce::String percent(float v) { return juce::String(static_cast<int>(v * 100.0f)) + "%"; }

juce::String twoDecimals(float v) { return juce::String(v, 2); }

juce::String filterPosition(float v)
{
    if (std::abs(v) < 0.02f)
        return "off";
    return (v < 0.0f ? "LP" : "HP") + juce::String(std::abs(v), 2);
}

juce::String decaySeconds(float v) { return juce::String(0.2 * std::pow(40.0, static_cast<double>(unit(v))), 2) + "s"; }

juce::String feelName(int feel)
{
    static const char* names[] = { "STRAIGHT", "TRIPLET", "DOTTED" };
    return names[juce::jlimit(0, 2, feel)];
}

juce::String delayTime(float v, bool synced, int feel)
{
    const float t = unit(v);
    if (! synced)
        return juce::String(static_cast<int>(std::pow(4000.0, static_cast<double>(t)))) + "ms";
    static const char* lengths[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1 bar", "2 bars" };
    static const char* marks[] = { "", "T", "." };
    const int index = juce::jlimit(0, 6, static_cast<int>(std::round(6.0f * t)));
    return juce::String(lengths[index]) + marks[juce::jlimit(0, 2, feel)];
}

juce::String elapsed(int seconds, bool recording)
{
    if (! recording)
        return "REC";
    const int s = juce::jmax(0, seconds);
    if (s < 3600)
        return juce::String(s / 60) + ":" + twoDigits(s % 60);
    return juce::String(s / 3600) + ":" + twoDigits((s / 60) % 60) + ":" + twoDigits(s % 60);
}
} // namespace corvel::ui::fxtext
