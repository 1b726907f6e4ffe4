#include "corvel/ui/strip/WaveformView.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvel::ui
{
namespace
{
constexpr float kMinGap = 0.001f;     // the closest the start and end markers come
constexpr float kWholeRange = 0.999f; // a range this long cannot be moved
} // namespace

WaveformView::WaveformView(corvel::PlayerState* p, juce::Colour c) : player(p), colour(c) { setOpaque(true); }

// ---- state -------------------------------------------------------------------------------

bool WaveformView::hasSample() const { return player != nullptr && sample != nullptr && sample->numFrames > 0; }

int WaveformView::frames() const { return sample != nullptr ? sample->numFrames : 0; }

bool WaveformView::inLoopWithLength() const
{
    return player->mode.load() == kLoop && player->loopLengthBarsX100.load() != 0;
}

float WaveformView::startMarker() const
{
    return player->mode.load() == kLoop ? player->markerL.target() : player->markerS.target();
}

float WaveformView::endFraction() const
{
    if (! hasSample())
        return 1.0f;
    const int n = frames();
    return static_cast<float>(player->playRange(n, sample->sampleRate).second) / static_cast<float>(n);
}

float WaveformView::rangeLength() const { return std::max(0.0f, endFraction() - startMarker()); }

bool WaveformView::canMoveRange() const
{
    if (! hasSample())
        return false;
    if (player->mode.load() == kLoop && player->loopLengthBarsX100.load() < 0)
        return false;
    return rangeLength() < kWholeRange;
}

int WaveformView::xOfFraction(float fraction) const
{
    return static_cast<int>((fraction - viewStart) * zoom * static_cast<float>(getWidth()));
}

float WaveformView::fractionAtX(float x) const
{
    return x / (static_cast<float>(std::max(getWidth(), 1)) * zoom) + viewStart;
}

std::pair<int, int> WaveformView::rangePixels() const
{
    if (! hasSample())
        return { 0, 0 };
    const int n = frames();
    const auto [start, end] = player->playRange(n, sample->sampleRate);
    return { xOfFraction(static_cast<float>(start) / static_cast<float>(n)),
             xOfFraction(static_cast<float>(end) / static_cast<float>(n)) };
}

int WaveformView::zoneAt(int x) const
{
    const auto [x0, x1] = rangePixels();
    if (x1 - x0 < 24)
        return std::abs(x1 - x) < std::abs(x0 - x) ? 2 : 0;
    const int third = (x1 - x0) / 3;
    return x < x0 + third ? 0 : x < x0 + 2 * third ? 1 : 2;
}

int WaveformView::highlightedZone() const
{
    const int zone = pressing ? grabbedZone : hovering ? hoverZone : -1;
    if (zone < 0 || ! hasSample())
        return -1;
    const auto [x0, x1] = rangePixels();
    if (x1 - x0 <= 23 || (zone == 1 && ! canMoveRange()))
        return -1;
    return zone;
}

double WaveformView::gridStepFrames() const
{
    const double rate = sample != nullptr && sample->sampleRate > 0.0f ? sample->sampleRate : 48000.0;
    const double tempo = player != nullptr ? player->effectiveBpm(masterBpm) : std::max(20.0, masterBpm);
    return rate * 4.0 * 60.0 / tempo * gridStepBars;
}

int WaveformView::stepsPerBar() const { return juce::roundToInt(1.0f / gridStepBars); }

float WaveformView::snapFraction(float fraction) const
{
    const double step = gridStepFrames();
    if (! snap || ! hasSample() || step < 1.0)
        return fraction;
    const double n = frames();
    return static_cast<float>(std::round(n * fraction / step) * step / n);
}

// ---- setters -----------------------------------------------------------------------------

void WaveformView::setSample(std::shared_ptr<const corvel::SampleData> newSample)
{
    if (newSample == sample)
        return;
    sample = std::move(newSample);
    pathDirty = true;
    repaint();
}

void WaveformView::setSlices(std::vector<float> positions, bool editable)
{
    slices = std::move(positions);
    slicesEditable = editable;
    if (draggedSlice >= static_cast<int>(slices.size()))
        draggedSlice = -1;
    if (hoveredSlice >= static_cast<int>(slices.size()))
        hoveredSlice = -1;
    repaint();
}

void WaveformView::setView(float newZoom, float start)
{
    if (std::isnan(newZoom) || std::isnan(start))
        return;
    const float z = juce::jlimit(1.0f, 512.0f, newZoom);
    const float s = juce::jlimit(0.0f, 1.0f - 1.0f / z, start);
    if (nearlyEqual(z, zoom) && nearlyEqual(s, viewStart))
        return;
    zoom = z;
    viewStart = s;
    pathDirty = true;
    repaint();
}

void WaveformView::zoomIn()
{
    const float z = zoom * 1.6f;
    setView(z, (player != nullptr ? startMarker() : 0.0f) - 0.5f / z);
}

void WaveformView::setGrid(bool shouldSnap, float stepBars)
{
    const float step = stepBars > 0.0f ? stepBars : 0.25f;
    if (shouldSnap == snap && step == gridStepBars)
        return;
    snap = shouldSnap;
    gridStepBars = step;
    repaint();
}

void WaveformView::setMasterBpm(double bpm)
{
    if (nearlyEqual(static_cast<float>(bpm), static_cast<float>(masterBpm)))
        return;
    masterBpm = bpm;
    repaint();
}

int WaveformView::playheadPixel() const
{
    if (! hasSample() || ! player->sounding.load(std::memory_order_relaxed))
        return kNoPlayhead;
    return xOfFraction(static_cast<float>(playheadFrame) / static_cast<float>(frames()));
}

void WaveformView::setPlayhead(int frame)
{
    playheadFrame = frame;
    // The line moves by a fraction of a pixel per tick on a long sample, and a player that
    // falls silent hides it: only a line that moved, came or went costs a paint.
    const int x = playheadPixel();
    if (x == shownPlayheadX)
        return;
    // The column it left and the one it reached, each on its own: a loop that wraps round
    // would otherwise repaint the whole view.
    for (const int column : { std::exchange(shownPlayheadX, x), x })
        if (column != kNoPlayhead)
            repaint(column - 1, 0, 3, getHeight());
}

void WaveformView::releaseLoopLength()
{
    if (player == nullptr || ! inLoopWithLength())
        return;
    // Param and atomic stores: the audio thread reads these without a lock.
    player->markerE.set(endFraction());
    player->loopLengthBarsX100.store(0);
}

void WaveformView::writeStart(float fraction)
{
    const bool endBound = player->mode.load() != kLoop || player->loopLengthBarsX100.load() == 0;
    const float limit = endBound ? player->markerE.target() - kMinGap : kWholeRange;
    const float start = juce::jlimit(0.0f, std::max(0.0f, limit), fraction);
    const bool loop = player->mode.load() == kLoop;
    (loop ? player->markerL : player->markerS).set(start);
    if (player->linkSL.load())
        (loop ? player->markerS : player->markerL).set(start);
}

void WaveformView::setStartMarker(float fraction)
{
    if (player != nullptr && ! std::isnan(fraction))
        writeStart(fraction);
}

void WaveformView::setEndDirect(float fraction)
{
    player->markerE.set(juce::jlimit(std::min(1.0f, startMarker() + kMinGap), 1.0f, fraction));
}

void WaveformView::setEndMarker(float fraction)
{
    if (player == nullptr || std::isnan(fraction))
        return;
    if (inLoopWithLength())
        moveRange(fraction - pressLength);
    else
        setEndDirect(fraction);
}

void WaveformView::moveRange(float start)
{
    if (! canMoveRange())
        return;
    const float len = pressLength;
    const float s = juce::jlimit(0.0f, std::max(0.0f, 1.0f - len), start);
    const bool endFollows = player->mode.load() != kLoop || player->loopLengthBarsX100.load() == 0;
    if (! endFollows)
    {
        writeStart(s);
        return;
    }
    // The start may not pass the end, so whichever marker leads moves first.
    if (s > startMarker())
    {
        player->markerE.set(std::min(1.0f, s + len));
        writeStart(s);
    }
    else
    {
        writeStart(s);
        player->markerE.set(std::min(1.0f, s + len));
    }
}

// ---- mouse -------------------------------------------------------------------------------

int WaveformView::sliceTolerance(float y) const { return y > static_cast<float>(kTopBand) ? 9 : 20; }

int WaveformView::sliceAt(float x, int tolerance) const
{
    if (slices.empty() || ! hasSample())
        return -1;
    const int n = frames();
    int best = -1;
    float bestDistance = static_cast<float>(tolerance + 1);
    for (size_t i = 0; i < slices.size(); ++i)
    {
        const int frame = static_cast<int>(static_cast<float>(n) * slices[i]);
        const float distance = std::abs(static_cast<float>(xOfFraction(static_cast<float>(frame) / n)) - x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void WaveformView::mouseDown(const juce::MouseEvent& e)
{
    if (! hasSample())
        return;
    if (slicesEditable)
    {
        draggedSlice = sliceAt(e.position.x, sliceTolerance(e.position.y));
        if (draggedSlice >= 0)
        {
            repaint();
            return;
        }
    }
    else
        draggedSlice = -1;

    pressBelowBand = e.position.y > static_cast<float>(kTopBand);
    if (! pressBelowBand)
        return;
    pressing = true;
    grabbedZone = zoneAt(static_cast<int>(e.position.x));
    if (grabbedZone != 1)
        releaseLoopLength();
    pressLength = rangeLength();
    pressFraction = fractionAtX(e.position.x);
    pressStart = startMarker();
    if (grabbedZone != 1 && ! slicesEditable)
        dragMarker(e);
    else
        repaint();
}

void WaveformView::dragMarker(const juce::MouseEvent& e)
{
    const float f = juce::jlimit(0.0f, 1.0f, snapFraction(fractionAtX(e.position.x)));
    if (grabbedZone == 0)
        writeStart(f);
    else if (grabbedZone == 1)
        moveRange(snapFraction(fractionAtX(e.position.x) - pressFraction + pressStart));
    else if (inLoopWithLength())
        moveRange(f - pressLength);
    else
        setEndDirect(f);
    if (onChange)
        onChange();
    repaint();
}

void WaveformView::mouseDrag(const juce::MouseEvent& e)
{
    if (! hasSample())
        return;
    if (draggedSlice < 0)
    {
        if (pressBelowBand && pressing)
            dragMarker(e);
    }
    else if (onSliceMove)
        onSliceMove(draggedSlice, juce::jlimit(0.0f, 1.0f, snapFraction(fractionAtX(e.position.x))));
}

void WaveformView::mouseUp(const juce::MouseEvent& e)
{
    draggedSlice = -1;
    pressBelowBand = true;
    pressing = false;
    if (isMouseOver())
        hover(e);
    repaint(); // the grabbed zone's highlight and a dragged slice's marker go
}

void WaveformView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (! slicesEditable || ! hasSample() || ! onSliceDoubleClick)
        return;
    const float p = juce::jlimit(0.0f, 1.0f, fractionAtX(e.position.x));
    const float s = juce::jlimit(0.0f, 1.0f, snapFraction(p));
    const float tolerance = frames() > 0 ? 32.0f / static_cast<float>(frames()) : 1.0e-4f;
    const bool nearSlice
        = std::any_of(slices.begin(), slices.end(), [&](float slice) { return std::abs(slice - s) <= tolerance; });
    onSliceDoubleClick(nearSlice ? p : s, sliceAt(e.position.x, 9));
}

void WaveformView::hover(const juce::MouseEvent& e)
{
    if (! hasSample())
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    const int slice = slicesEditable ? sliceAt(e.position.x, sliceTolerance(e.position.y)) : -1;
    if (slice != hoveredSlice)
    {
        hoveredSlice = slice;
        repaint();
    }
    const bool inBand = e.position.y <= static_cast<float>(kTopBand);
    if (slice >= 0 || (inBand && slicesEditable))
    {
        setMouseCursor(slice >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
        if (hovering)
        {
            hovering = false;
            repaint();
        }
        return;
    }
    const int zone = zoneAt(static_cast<int>(e.position.x));
    setMouseCursor(zone == 1 && canMoveRange() ? juce::MouseCursor::DraggingHandCursor
                                               : juce::MouseCursor::LeftRightResizeCursor);
    if (! hovering || zone != hoverZone)
    {
        hovering = true;
        hoverZone = zone;
        repaint();
    }
}

void WaveformView::mouseMove(const juce::MouseEvent& e) { hover(e); }

void WaveformView::mouseEnter(const juce::MouseEvent& e) { hover(e); }

void WaveformView::mouseExit(const juce::MouseEvent&)
{
    if (hovering || hoveredSlice >= 0)
    {
        hovering = false;
        hoveredSlice = -1;
        repaint();
    }
}

void WaveformView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (zoom > 1.0f)
    {
        float delta = wheel.deltaX;
        if (delta == 0.0f && e.mods.isShiftDown())
            delta = wheel.deltaY;
        if (delta != 0.0f && ! (std::abs(wheel.deltaY) * 0.999f > std::abs(delta)))
        {
            setView(zoom, viewStart - delta / zoom);
            return;
        }
    }
    juce::Component::mouseWheelMove(e, wheel);
}

// ---- painting ----------------------------------------------------------------------------

void WaveformView::resized() { pathDirty = true; }

void WaveformView::rebuildPath()
{
    waveformPath.clear();
    pathDirty = false;
    ++builds;
    if (sample == nullptr)
        return;
    const int width = std::max(getWidth(), 1);
    const float h = static_cast<float>(getHeight());
    const double n = sample->numFrames;
    const double perColumn = n / (static_cast<double>(zoom) * width);
    const double first = static_cast<double>(viewStart) * n;
    const float* data = sample->left.data();
    const auto frameAt = [n](double f) { return static_cast<int64_t>(std::clamp(f, 0.0, n)); };
    for (int i = 0; i < width; ++i)
    {
        const int64_t a = frameAt(i * perColumn + first), b = frameAt((i + 1) * perColumn + first);
        float lo = 0.0f, hi = 0.0f;
        for (int64_t k = a; k < b; ++k)
        {
            lo = std::min(lo, data[k]);
            hi = std::max(hi, data[k]);
        }
        waveformPath.addRectangle(static_cast<float>(i), h / 2.0f - hi * 0.42f * h, 1.0f,
                                  std::max(1.0f, (hi - lo) * 0.42f * h));
    }
}

void WaveformView::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const int w = getWidth(), h = getHeight();
    g.fillAll(p.field);
    if (! hasSample())
    {
        g.setColour(p.textFaint);
        g.setFont(theme::uiFont(10.0f, juce::Font::plain));
        g.drawText("drop a sample", getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    if (pathDirty)
        rebuildPath();

    const auto [x0, x1] = rangePixels();
    theme::fillBox(g, { x0, 0, std::max(1, x1 - x0), h }, theme::withAlphaByte(c, 18), 0.0f);

    const int zone = highlightedZone();
    if (zone >= 0)
    {
        const int third = (x1 - x0) / 3;
        const int left = x0 + zone * third;
        const int right = zone == 2 ? x1 : left + third;
        const int top = slicesEditable ? 13 : 0;
        theme::fillBox(g, { left, top, right - left, h - top }, theme::withAlphaFraction(c, zone == 1 ? 0.1f : 0.14f),
                       0.0f);
    }

    g.setColour(theme::withAlphaByte(c, 230));
    g.fillPath(waveformPath);

    const auto mask = theme::withAlphaByte(p.field, 184);
    if (x0 > 0)
        theme::fillBox(g, { 0, 0, x0, h }, mask, 0.0f);
    if (x1 < w)
        theme::fillBox(g, { x1, 0, w - x1, h }, mask, 0.0f);

    paintGrid(g);
    paintSlices(g);
    paintFades(g);

    theme::fillBox(g, { x0, 0, 2, h }, c, 0.0f);
    theme::fillBox(g, { std::max(x1 - 2, x0 + 2), 0, 2, h }, c, 0.0f);

    shownPlayheadX = playheadPixel();
    if (shownPlayheadX != kNoPlayhead)
        theme::fillBox(g, { shownPlayheadX, 0, 1, h }, p.orange, 0.0f);
}

void WaveformView::paintGrid(juce::Graphics& g)
{
    const double step = gridStepFrames();
    const double n = frames();
    const int w = getWidth();
    if (step < 1.0 || step * zoom * w / n < 4.0)
        return;
    const auto& contrast = theme::colours().contrast;
    const auto barLine = theme::withAlphaFraction(contrast, 0.42f),
               beatLine = theme::withAlphaFraction(contrast, 0.16f);
    const int perBar = stepsPerBar();
    const auto first = static_cast<int64_t>(std::max(0.0, std::floor(viewStart * n / step)));
    const auto last = static_cast<int64_t>(std::ceil((n / zoom + viewStart * n) / step));
    for (int64_t k = first; k <= last; ++k)
    {
        const double frame = std::round(static_cast<double>(k) * step);
        const int x = xOfFraction(static_cast<float>(frame / n));
        if (x < 0 || x >= w)
            continue;
        theme::fillBox(g, { x, 0, 1, getHeight() }, perBar > 0 && k % perBar == 0 ? barLine : beatLine, 0.0f);
    }
}

void WaveformView::paintSlices(juce::Graphics& g)
{
    if (slices.empty())
        return;
    const auto& p = theme::colours();
    const auto strong = theme::stronger(theme::adapt(colour), 0.6f);
    const auto sliceColour
        = slicesEditable ? strong.withAlpha(static_cast<juce::uint8>(255)) : theme::withAlphaFraction(strong, 0.85f);
    const int highlighted = draggedSlice >= 0 ? draggedSlice : hoveredSlice;
    const int n = frames();
    const int w = getWidth(), h = getHeight();
    g.setFont(theme::uiFont(8.0f, juce::Font::plain));
    struct Label
    {
        juce::Rectangle<int> box;
        juce::Colour colour;
        int number;
    };
    std::vector<Label> labels;
    int lit = -1;
    for (size_t i = 0; i < slices.size(); ++i)
    {
        const int frame = static_cast<int>(static_cast<float>(n) * slices[i]);
        const int x = xOfFraction(static_cast<float>(frame) / static_cast<float>(n));
        if (x < 0 || x >= w)
            continue;
        const bool isLit = static_cast<int>(i) == highlighted;
        const auto line = isLit ? p.contrast : sliceColour;
        theme::fillBox(g, { x, 0, isLit ? 2 : 1, h }, line, 0.0f);
        const int number = static_cast<int>(i) + 1;
        if (isLit)
            lit = static_cast<int>(labels.size());
        labels.push_back({ { x, 0, 5 * juce::String(number).length() + 6, 11 }, line, number });
    }
    // Numbers are drawn over every line, and one that would overlap the number before it is left
    // out, so those shown stay readable; the slice under the mouse always shows its own.
    const auto litBox = lit >= 0 ? labels[static_cast<size_t>(lit)].box : juce::Rectangle<int>();
    int shownRight = std::numeric_limits<int>::min();
    for (size_t k = 0; k < labels.size(); ++k)
    {
        const auto& label = labels[k];
        const bool isLit = static_cast<int>(k) == lit;
        if (! isLit && (label.box.getX() < shownRight || label.box.intersects(litBox)))
            continue;
        shownRight = juce::jmax(shownRight, label.box.getRight());
        theme::fillBox(g, label.box, label.colour, 0.0f);
        g.setColour(p.field);
        g.drawText(juce::String(label.number), label.box, juce::Justification::centred, false);
    }
}

void WaveformView::paintFades(juce::Graphics& g)
{
    const double rate = sample->sampleRate > 0.0f ? sample->sampleRate : 48000.0;
    const double fadeIn = player->fadeInMs.target() / 1000.0 * rate;
    const double fadeOut = player->fadeOutMs.target() / 1000.0 * rate;
    const int n = frames();
    const auto [start, end] = player->playRange(n, sample->sampleRate);

    if (player->mode.load() == kSlice && ! slices.empty())
    {
        if (fadeIn < 1.0 && ! (fadeOut > 0.0))
            return;
        for (size_t i = 0; i < slices.size(); ++i)
        {
            const int from = std::clamp(static_cast<int>(static_cast<float>(n) * slices[i]), 0, n);
            const int nextFrame = i + 1 < slices.size() ? static_cast<int>(static_cast<float>(n) * slices[i + 1]) : end;
            const int to = std::min(std::clamp(nextFrame, 0, n), end);
            const int length = to - from;
            if (length <= 1 || xOfFraction(static_cast<float>(to) / n) - xOfFraction(static_cast<float>(from) / n) <= 1)
                continue;
            const int in = static_cast<int>(std::min(length / 2.0, fadeIn));
            const int out = static_cast<int>(std::min(static_cast<double>(length - in), fadeOut));
            if (in > 0)
                paintRamp(g, from, from + in);
            if (out > 0)
                paintRamp(g, to, to - out);
        }
        return;
    }

    const int length = end - start;
    const int in = static_cast<int>(std::min(fadeIn, static_cast<double>(length)));
    const int out = static_cast<int>(std::min(fadeOut, static_cast<double>(length)));
    if (in > 0)
        paintRamp(g, start, start + in);
    if (out > 0)
        paintRamp(g, end, end - out);
}

void WaveformView::paintRamp(juce::Graphics& g, int fromFrame, int toFrame)
{
    const float n = static_cast<float>(frames());
    const float xa = static_cast<float>(xOfFraction(fromFrame / n));
    const float xb = static_cast<float>(xOfFraction(toFrame / n));
    const float top = 0.0f, bottom = static_cast<float>(getHeight());
    const int steps = juce::jlimit(8, 96, static_cast<int>(std::abs(xb - xa)));

    juce::Path curve;
    curve.startNewSubPath(xa, bottom);
    for (int i = 1; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        curve.lineTo(xa + (xb - xa) * t, bottom - t * t * (bottom - top));
    }
    // The silent side: between the curve and the top edge.
    juce::Path silent(curve);
    silent.lineTo(xa, top);
    silent.closeSubPath();
    g.setColour(theme::withAlphaByte(theme::colours().field, 158));
    g.fillPath(silent);
    g.setColour(theme::withAlphaByte(theme::stronger(theme::adapt(colour), 0.5f), 217));
    g.strokePath(curve, juce::PathStrokeType(1.0f));
}
} // namespace corvel::ui
