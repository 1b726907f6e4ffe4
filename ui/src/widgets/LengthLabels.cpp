#include "corvel/ui/widgets/LengthLabels.h"

#include <limits>
#include <utility>

namespace corvel::ui
{
juce::StringArray gridChoices() { return { "1/4", "1/8", "1/16", "1/3", "1/6", "1 bar" }; }

juce::String lengthLabel(int barsX100)
{
    if (barsX100 == 0)
        return "Free";
    if (barsX100 < 0)
        return "All";
    if (barsX100 % 100 != 0)
        return juce::String(barsX100 / 100.0, 2) + " bar";
    const int bars = barsX100 / 100;
    return juce::String(bars) + (bars == 1 ? " bar" : " bars");
}

juce::String lengthShort(int barsX100)
{
    // The texts of the menu's lengths are made once and shared: a controller turning LENGTH
    // shows one on every event, and the window's refresh on every fifth tick.
    static const std::pair<int, juce::String> made[] = { { 0, "FREE" }, { 25, "1/4" }, { 50, "1/2" }, { 75, "3/4" },
                                                         { 100, "1" },  { 200, "2" },  { 400, "4" },  { 800, "8" } };
    static const juce::String all("ALL");
    if (barsX100 < 0)
        return all;
    for (const auto& [value, text] : made)
        if (value == barsX100)
            return text;
    if (barsX100 % 100 == 0)
        return juce::String(barsX100 / 100);
    return juce::String(barsX100 / 100.0, 1);
}

const juce::Array<int>& lengthValues()
{
    static const juce::Array<int> values{ 25, 50, 100, 200, 400, 800, -1, 0 };
    return values;
}

juce::StringArray lengthChoices()
{
    juce::StringArray labels;
    for (const int v : lengthValues())
        labels.add(lengthLabel(v));
    return labels;
}

juce::String stepLabel(int steps32)
{
    // Past a bar every value reads as a length: a stored 48 is a bar and a half, not "1/0".
    if (steps32 < 32)
        return "1/" + juce::String(32 / juce::jmax(steps32, 1));
    const auto barsX100 = static_cast<juce::int64>(steps32) * 100 / 32;
    return lengthLabel(static_cast<int>(juce::jmin<juce::int64>(barsX100, std::numeric_limits<int>::max())));
}

const juce::Array<int>& stepValues()
{
    static const juce::Array<int> values{ 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1 };
    return values;
}

juce::StringArray stepChoices()
{
    juce::StringArray labels;
    for (const int v : stepValues())
        labels.add(stepLabel(v));
    return labels;
}
} // namespace corvel::ui
