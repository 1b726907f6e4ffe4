// What the main window's 8 ms tick asks to be painted: nothing at rest, and while the transport
// runs only the small areas whose picture changed (playhead columns, meter wells, the song
// position), never a whole strip, roll or bar.

#include "../../ui/tests/support/WidgetTesting.h"
#include "StandInWindow.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/master/MasterBar.h"
#include "corvel/ui/master/MasterFxBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using corvel::PlayerState;
using corvel::test::StandInRig;
using Window = corvel::test::StandInWindow;

/** Every area the window is asked to repaint, in its own coordinates. */
struct AskedAreas : public juce::CachedComponentImage
{
    explicit AskedAreas(juce::Component& c) : owner(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate(owner.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& r) override
    {
        asked.push_back(r);
        return false;
    }
    void releaseResources() override {}
    juce::Component& owner;
    std::vector<juce::Rectangle<int>> asked;
};

class Repaints : public Window
{
protected:
    /** Four loaded strips: two loops, a one-shot on a part and a sliced one, with the edit window
        open on the one-shot's roll; painted once, as the screen would be. */
    void loadStrips()
    {
        rig.transport.setTempo(120.0);
        for (int i = 0; i < 4; ++i)
            window.loadSample(i, wav("tone" + juce::String(i), 48000));
        rig.engine.player(0).mode.store(corvel::kLoop);
        rig.engine.player(1).mode.store(corvel::kLoop);
        window.setPlayerNotes(2, { { 0.0, 0.5, 0, 1.0f }, { 1.0, 0.5, 0, 0.8f }, { 2.0, 0.5, 0, 0.8f } }, 1);
        rig.engine.player(3).mode.store(corvel::kSlice);
        window.setPlayerNotes(3, { { 0.0, 0.25, 0, 1.0f }, { 0.5, 0.25, 1, 1.0f } });
        for (int i = 0; i < 4; ++i)
        {
            rig.engine.player(i).engine.store(corvel::kPitch);
            window.strip(i).refresh();
        }
        window.openEditWindow(2, corvel::ui::EditWindow::rollView);
        settle(60);
        paintOnce();
    }

    void settle(int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            render(2); // a tick is about 1.5 blocks of 256 frames at 48 kHz
            tick();
        }
    }

    void paintOnce()
    {
        juce::Image sink(juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g(sink);
        window.paintEntireComponent(g, true); // the views keep what they last showed
    }

    /** The areas asked for over `ticks` ticks, each painted at once as the screen would be. */
    std::vector<juce::Rectangle<int>> watch(int ticks)
    {
        window.setVisible(true);              // JUCE hands the repaints of visible components only to the image
        auto* areas = new AskedAreas(window); // the window owns it
        window.setCachedComponentImage(areas);
        areas->asked.clear(); // taking the image asks for one whole paint
        std::vector<juce::Rectangle<int>> all;
        for (int t = 0; t < ticks; ++t)
        {
            render(2);
            tick();
            all.insert(all.end(), areas->asked.begin(), areas->asked.end());
            areas->asked.clear();
            window.setCachedComponentImage(nullptr);
            paintOnce();
            areas = new AskedAreas(window);
            window.setCachedComponentImage(areas);
            areas->asked.clear();
        }
        window.setCachedComponentImage(nullptr);
        return all;
    }
};

TEST_F(Repaints, AtRestTheTickAsksForNoPaint)
{
    loadStrips();
    EXPECT_TRUE(watch(250).empty()); // two seconds of ticks with the transport stopped

    // Nor after a run: once the players are stopped and their meters have fallen, all is still.
    for (int i = 0; i < 4; ++i)
        rig.engine.player(i).command.store(PlayerState::kCommandLaunch);
    rig.transport.setPlaying(true);
    settle(300);
    rig.transport.setPlaying(false);
    for (int i = 0; i < 4; ++i)
        rig.engine.player(i).command.store(PlayerState::kCommandStop);
    settle(300);
    paintOnce();
    const auto afterRun = watch(250);
    EXPECT_TRUE(afterRun.empty()) << afterRun.size() << " areas, the first " << afterRun.front().toString();
}

TEST_F(Repaints, WhileTheTransportRunsOnlySmallAreasAreRepainted)
{
    loadStrips();
    for (int i = 0; i < 4; ++i)
        rig.engine.player(i).command.store(PlayerState::kCommandLaunch);
    rig.transport.setPlaying(true);
    settle(300); // past the bar the players start on
    paintOnce();

    // The song position's box and the effects bar's meters are the other areas that may move.
    std::vector<juce::Rectangle<int>> boxes{ window.masterBar().positionArea() + window.masterBar().getPosition() };
    auto& effects = window.masterFxBar();
    for (const char* name : { "SIDECHAIN", "FILTER", "DELAY", "REVERB", "CLIPPER", "COMPRESSOR", "LIMITER" })
        for (const auto& meter : effects.section(name).meters)
            boxes.push_back(meter.area + effects.getPosition());
    const auto asked = watch(250);
    ASSERT_FALSE(asked.empty()) << "playheads, meters and the position move while playing";
    int columns = 0;
    for (const auto& area : asked)
    {
        if (std::find(boxes.begin(), boxes.end(), area) != boxes.end())
            continue;
        EXPECT_LE(area.getWidth(), 5) << area.toString() << " is more than a playhead column or a meter well";
        ++columns;
    }
    EXPECT_GT(columns, 0);
}
} // namespace
