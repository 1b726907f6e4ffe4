#include "WindowBounds.h"

#include "corvel/ui/widgets/WindowFrame.h"

#include <climits>
#include <cstdlib>

namespace corvel
{
namespace
{
/** strtol's reading of a leading integer, kept inside int. */
int leadingInteger(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    return (int) juce::jlimit((long) INT_MIN, (long) INT_MAX, value);
}
} // namespace

std::optional<juce::Rectangle<int>> requestedWindowBounds(const juce::String& value)
{
    if (value.isEmpty())
        return std::nullopt;
    const std::string text = value.toStdString();
    const auto cross = text.find('x');
    const int width = leadingInteger(text.c_str());
    const int height = cross == std::string::npos ? 0 : leadingInteger(text.c_str() + cross + 1);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return juce::Rectangle<int>(80, 80, width, height);
}

juce::Rectangle<int> displayWindowBounds(juce::Rectangle<int> area)
{
    const int width = juce::jmax(area.getWidth(), kMinWindowWidth);
    const int height = juce::jmax(area.getHeight(), kMinWindowHeight);
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width,
             height };
}

juce::Rectangle<int> framedDisplayBounds(juce::Rectangle<int> area, juce::BorderSize<int> frame)
{
    const auto unframed = displayWindowBounds(area);
    const auto framed = corvel::ui::centredFrameBounds(area, frame, { area.getWidth(), area.getHeight() },
                                                       { kMinWindowWidth, kMinWindowHeight });
    const bool wide = area.getWidth() >= kMinWindowWidth, tall = area.getHeight() >= kMinWindowHeight;
    return { wide ? framed.getX() : unframed.getX(), tall ? framed.getY() : unframed.getY(),
             wide ? framed.getWidth() : unframed.getWidth(), tall ? framed.getHeight() : unframed.getHeight() };
}

juce::Rectangle<int> initialWindowBounds(const juce::String& windowVariable,
                                         std::optional<juce::Rectangle<int>> mainUserArea, juce::Rectangle<int> current)
{
    if (const auto requested = requestedWindowBounds(windowVariable))
        return *requested;
    if (mainUserArea)
        return displayWindowBounds(*mainUserArea);
    return { 0, 0, juce::jmax(current.getWidth(), kMinWindowWidth), juce::jmax(current.getHeight(), kMinWindowHeight) };
}
} // namespace corvel
