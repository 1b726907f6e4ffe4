#pragma once
// Rules every widget follows: the value test of setters, the click test of releases, and the
// faded look of disabled and dimmed widgets.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvel::ui
{
/** True when a and b differ by at most the smallest normal float, or by at most the float
    epsilon relative to the larger magnitude. Unlike JUCE 7.0.5's approximatelyEqual this holds
    for negative values too. Infinite or NaN values are equal only when identical. */
inline bool nearlyEqual(float a, float b)
{
    if (! std::isfinite(a) || ! std::isfinite(b))
        return a == b;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}

/** The store step every value setter shares: ignores a NaN, clamps into [lo, hi] and stores only a
    value not nearly equal to the old one. Returns whether the value changed. */
inline bool storeValue(float& value, float v, float lo, float hi)
{
    if (std::isnan(v))
        return false;
    v = std::clamp(v, lo, std::max(lo, hi));
    if (nearlyEqual(v, value))
        return false;
    value = v;
    return true;
}

/** A release counts as a click when it lies inside the component: 0 <= x < width, 0 <= y < height. */
inline bool releasedInside(juce::Component& component, const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(&component).position;
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(component.getWidth())
           && p.y < static_cast<float>(component.getHeight());
}

/** Whether a control paints faded: when it or a parent is disabled (it then takes no clicks),
    or when its owner dimmed it. */
inline bool fadedLook(const juce::Component& control, bool dimmed = false) { return dimmed || ! control.isEnabled(); }

/** Paints everything of its scope at the faded opacity when `faded` is set. */
class FadedScope
{
public:
    FadedScope(juce::Graphics& graphics, bool faded);
    ~FadedScope();
    FadedScope(const FadedScope&) = delete;
    FadedScope& operator=(const FadedScope&) = delete;

private:
    juce::Graphics& g;
    bool active;
};
} // namespace corvel::ui
