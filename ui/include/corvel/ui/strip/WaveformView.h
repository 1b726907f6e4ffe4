#pragma once
// One player's sample as a waveform, with what of it plays: the play range (drag an edge, or the
// middle third to move it), slice markers, fades, the beat grid and the playhead, zoomed and
// scrolled. The markers live in the player's state: the view reads them at every paint and writes
// them (atomic stores) while dragging. Slices it only reports; the owner changes them.

#include "corvel/audio/SampleData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class WaveformView : public juce::Component
{
public:
    WaveformView(corvel::PlayerState* player, juce::Colour colour);

    /** The markers were changed with the mouse. */
    std::function<void()> onChange;
    /** A double-click in editable slice mode: where, and the slice under the pointer (−1 none). */
    std::function<void(float position, int sliceIndex)> onSliceDoubleClick;
    /** A slice marker dragged to a position 0..1. */
    std::function<void(int sliceIndex, float position)> onSliceMove;

    void setSample(std::shared_ptr<const corvel::SampleData> sample);
    /** Ascending fractions 0..1; editable in slice mode with a sample loaded. */
    void setSlices(std::vector<float> positions, bool editable);
    /** Zoom 1..512 and the first fraction shown, 0..1 − 1/zoom. */
    void setView(float zoom, float start);
    /** Zooms by 1.6 around the start marker. */
    void zoomIn();
    /** Snapping and the grid step in bars (not above 0: a beat). */
    void setGrid(bool snap, float stepBars);
    void setMasterBpm(double bpm);
    /** Moves the playhead; repaints only the columns its line left and reached, and only when
        the line moved by a pixel or came or went (it shows while the player sounds). */
    void setPlayhead(int frame);
    /** In Loop mode with a loop length: the loop then runs to an end marker at its old end. */
    void releaseLoopLength();
    void setStartMarker(float fraction);
    void setEndMarker(float fraction);

    float getZoom() const { return zoom; }
    float getViewStart() const { return viewStart; }
    bool getSnap() const { return snap; }
    float getGridStepBars() const { return gridStepBars; }

    /** The grab zone at x: 0 the start edge, 1 the middle (moves the range), 2 the end edge. */
    int zoneAt(int x) const;
    /** Whether the range may be moved whole: a sample, not a free loop, under 0.999 of it. */
    bool canMoveRange() const;
    /** The zone painted as highlighted now, or −1. */
    int highlightedZone() const;
    /** The grid step in frames at the player's tempo, and how many steps make a bar. */
    double gridStepFrames() const;
    int stepsPerBar() const;
    float snapFraction(float fraction) const;
    /** The play range's start and end pixels. */
    std::pair<int, int> rangePixels() const;
    int xOfFraction(float fraction) const;
    float fractionAtX(float x) const;

    /** Rebuilds the waveform outline for the current sample, view and size. */
    void rebuildPath();
    /** How often the outline was rebuilt. */
    int pathBuilds() const { return builds; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Pixels from the top where a press grabs no marker, only slices. */
    static constexpr int kTopBand = 12;

private:
    corvel::PlayerState* player;
    juce::Colour colour;
    std::shared_ptr<const corvel::SampleData> sample;
    juce::Path waveformPath;
    bool pathDirty = true;
    int builds = 0;
    int playheadFrame = 0;
    static constexpr int kNoPlayhead = std::numeric_limits<int>::min();
    int shownPlayheadX = kNoPlayhead; // where the line was last painted
    int grabbedZone = 0, hoverZone = 0;
    bool hovering = false;
    bool pressing = false;
    float pressStart = 0.0f, pressLength = 0.0f, pressFraction = 0.0f;
    bool pressBelowBand = true;
    std::vector<float> slices;
    bool slicesEditable = false;
    int draggedSlice = -1, hoveredSlice = -1;
    float zoom = 1.0f, viewStart = 0.0f;
    bool snap = true;
    float gridStepBars = 0.25f;
    double masterBpm = 124.0;

    bool hasSample() const;
    int frames() const;
    /** Where the playhead line shows now, or kNoPlayhead while the player is silent. */
    int playheadPixel() const;
    bool inLoopWithLength() const;
    float startMarker() const;
    float endFraction() const;
    float rangeLength() const;
    void writeStart(float fraction);
    void moveRange(float start);
    void setEndDirect(float fraction);
    void dragMarker(const juce::MouseEvent& e);
    int sliceAt(float x, int tolerance) const;
    int sliceTolerance(float y) const;
    void hover(const juce::MouseEvent& e);

    void paintGrid(juce::Graphics& g);
    void paintSlices(juce::Graphics& g);
    void paintFades(juce::Graphics& g);
    void paintRamp(juce::Graphics& g, int fromFrame, int toFrame);
};
} // namespace corvel::ui
