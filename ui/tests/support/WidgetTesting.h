#pragma once
// Helpers for widget tests: constructed mouse gestures, the waits (WaitUntil.h), painting a
// widget on an opaque window backdrop, probing pixels against worked-out blends, PNG sheets.

#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace corvel::test
{
/** A mouse event on `c` at `at`, pressed at `down`. */
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                                juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, down, now, clicks, dragged);
}

/** Press at `from`, drag through `via` (when given), release at `to`. */
inline void pressDragRelease(juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                             std::optional<juce::Point<float>> via = {}, juce::ModifierKeys mods = {})
{
    const auto button = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    c.mouseDown(mouseAt(c, from, from, button));
    bool dragged = false;
    if (via)
    {
        c.mouseDrag(mouseAt(c, *via, from, button, 1, true));
        dragged = true;
    }
    if (to != from && ! via)
    {
        c.mouseDrag(mouseAt(c, to, from, button, 1, true));
        dragged = true;
    }
    c.mouseUp(mouseAt(c, to, from, mods, 1, dragged));
}

inline void clickAt(juce::Component& c, juce::Point<float> at) { pressDragRelease(c, at, at); }

/** The widget painted at (margin, margin) on an opaque backdrop of the current `window`. */
inline juce::Image paintOnWindow(juce::Component& widget, int margin = 0)
{
    juce::Image image(juce::Image::ARGB, widget.getWidth() + 2 * margin, widget.getHeight() + 2 * margin, true);
    juce::Graphics g(image);
    g.fillAll(theme::colours().window);
    g.setOrigin({ margin, margin });
    widget.paintEntireComponent(g, true);
    return image;
}

/** `over` blended onto the opaque `base`. */
inline juce::Colour blend(juce::Colour base, juce::Colour over) { return base.overlaidWith(over); }

/** `c` with alpha byte `a`, as the widgets draw it. */
inline juce::Colour alpha(juce::Colour c, int a) { return c.withAlpha(static_cast<juce::uint8>(a)); }

/** What a widget drawn at opacity `opacity` shows where it would show `look`. */
inline juce::Colour faded(juce::Colour base, juce::Colour look, float opacity = 0.38f)
{
    return base.interpolatedWith(look, opacity);
}

inline ::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto off = [](int a, int b) { return std::abs(a - b); };
    if (off(actual.getRed(), expected.getRed()) <= tolerance && off(actual.getGreen(), expected.getGreen()) <= tolerance
        && off(actual.getBlue(), expected.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not near "
                                         << expected.toDisplayString(true);
}

/** The contrast ratio of two opaque colours as the eye weighs them (relative luminance of
    sRGB), 1 to 21. */
inline double contrastRatio(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c) {
        const auto channel = [](juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/** Expects the pixel at (x, y) near `expected`, naming what it shows and the mode. */
inline void expectPixel(const juce::Image& image, int x, int y, juce::Colour expected, const char* what,
                        int tolerance = 2)
{
    EXPECT_TRUE(colourNear(image.getPixelAt(x, y), expected, tolerance))
        << what << " at " << x << "," << y << " in " << theme::modeWord(theme::mode());
}

/** The name of a test run once per mode: "DARK" or "LIGHT". */
inline std::string modeName(const ::testing::TestParamInfo<theme::Mode>& info) { return theme::modeWord(info.param); }

/** Writes `image` to snapshots/<name>.png under the test's working folder (the build tree). */
inline juce::File savePng(const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

/** A fresh app-data folder (setMode writes "display.txt") and the mode given, for one test. */
class ModeScope
{
public:
    explicit ModeScope(theme::Mode mode) { theme::setMode(mode); }
    ~ModeScope() { theme::setMode(theme::kDark); }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    TempAppData appData;
};

/** Counts the repaints a component asks for, without a display: the component is made visible
    and JUCE hands every repaint of a visible component to its cached image first. Declare it
    after the component. */
class RepaintCounter
{
public:
    explicit RepaintCounter(juce::Component& c) : component(c)
    {
        component.setVisible(true);
        component.setCachedComponentImage(new Image(repaints, area, component)); // the component owns it
        repaints = 0;
    }
    ~RepaintCounter() { component.setCachedComponentImage(nullptr); }
    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    int count() const { return repaints; }
    /** The area of the latest repaint (the whole component for a full repaint). */
    juce::Rectangle<int> lastArea() const { return area; }

private:
    struct Image : public juce::CachedComponentImage
    {
        Image(int& n, juce::Rectangle<int>& a, juce::Component& c) : counter(n), area(a), owner(c) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return record(owner.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int>& r) override { return record(r); }
        void releaseResources() override {}
        bool record(juce::Rectangle<int> r)
        {
            ++counter;
            area = r;
            return false;
        }
        int& counter;
        juce::Rectangle<int>& area;
        juce::Component& owner;
    };

    juce::Component& component;
    int repaints = 0;
    juce::Rectangle<int> area;
};

/** A window on the desktop (needs a display) holding `content` at its own size. */
class DesktopHost
{
public:
    DesktopHost(juce::Component& content, juce::Point<int> topLeft = { 40, 40 })
    {
        holder.setOpaque(true);
        holder.setSize(content.getWidth(), content.getHeight());
        holder.addAndMakeVisible(content);
        holder.setTopLeftPosition(topLeft);
        holder.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        holder.setVisible(true);
        holder.toFront(false);
        pumpUntil([&] { return holder.isShowing() && holder.getPeer() != nullptr; });
    }
    ~DesktopHost() { holder.removeFromDesktop(); }
    juce::Component& component() { return holder; }

private:
    struct Holder : public juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(theme::colours().window); }
    } holder;
};

/** Gives `top`'s window the display's keyboard focus, as a musician's window has it once they
    click in it, and waits until the window has heard so from the display: `top` must hold a
    component that takes the keys, and the window must not have the focus yet. Until the display's
    word lands, an open menu closes by itself at the next mouse event (the program is not the one
    in front), and the word's late arrival hands the keys back to whoever last held them. */
inline bool takeTheDisplaysFocus(juce::Component& top)
{
    auto* peer = top.getPeer();
    if (peer == nullptr)
        return false;
    double lastAsked = 0.0;
    return pumpUntil([&] {
        if (juce::Process::isForegroundProcess() && top.hasKeyboardFocus(true))
            return true;
        // The display gives the focus only to a window it shows: ask again now and then until it
        // took. Asking reads what the display sent so far without handing it out, so not often.
        if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastAsked >= 250.0)
        {
            lastAsked = now;
            if (! peer->isFocused())
                peer->grabFocus();
        }
        // A repaint brings more from the display, which hands out what waited unread.
        top.repaint();
        return false;
    });
}
} // namespace corvel::test
