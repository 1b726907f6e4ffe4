#include "corvel/ui/mapping/MapOverlay.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

bool plainKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace

MapOverlay::MapOverlay(MapRegistry& r, MidiMap& m) : registry(r), map(m)
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    startTimer(kTimerMs);
}

MapOverlay::~MapOverlay() { stopTimer(); }

void MapOverlay::setActive(bool on)
{
    if (on == active)
        return;
    active = on;
    selected.clear();
    hovered.clear();
    setInterceptsMouseClicks(on, false);
    setWantsKeyboardFocus(on);
    if (on)
        grabKeyboardFocus();
    setVisible(true);
    repaint();
}

void MapOverlay::setSelected(std::string id)
{
    if (id == selected)
        return;
    selected = std::move(id);
    repaint();
}

void MapOverlay::clearSelection()
{
    if (! selected.empty() && map.learning() && map.learnTarget() == selected)
        map.cancelLearn();
    setSelected({});
}

// ---- geometry ------------------------------------------------------------------------------

std::string MapOverlay::targetAt(juce::Point<int> point) const
{
    auto* top = getTopLevelComponent();
    const auto at = top->getLocalPoint(this, point);
    const MapRegistry::Target* best = nullptr;
    int64_t bestArea = 0;
    for (const auto& t : registry.targets())
    {
        if (t.control == nullptr || ! t.control->isShowing())
            continue;
        const auto area = top->getLocalArea(t.control, t.control->getLocalBounds());
        if (! area.contains(at))
            continue;
        const int64_t size = int64_t(area.getWidth()) * area.getHeight();
        if (best == nullptr || size < bestArea)
        {
            best = &t;
            bestArea = size;
        }
    }
    return best != nullptr ? best->id : std::string();
}

bool MapOverlay::boundsInOverlay(const juce::Component* control, juce::Rectangle<int>& out) const
{
    if (control == nullptr || ! control->isShowing())
        return false;
    out = getLocalArea(control, control->getLocalBounds());
    return ! out.isEmpty() && out.intersects(getLocalBounds());
}

juce::String MapOverlay::bannerText() const
{
    if (selected.empty())
        return juce::String::fromUTF8("MIDI MAP  ·  CLICK A CONTROL, THEN MOVE IT ON YOUR CONTROLLER  ·"
                                      "  RIGHT-CLICK TO UNMAP  ·  ESC TO EXIT");
    const auto* t = registry.find(selected);
    return juce::String::fromUTF8("MOVE A KNOB OR PRESS A PAD  →  ")
           + corvel::io::decodeUtf8((t != nullptr ? t->name : selected));
}

juce::Rectangle<int> MapOverlay::bannerArea() const
{
    const auto& font = theme::monoFont(9.5f, selected.empty() ? 0 : 1);
    const int w = getWidth(), h = getHeight();
    const int textWidth = juce::roundToInt(font.getStringWidthFloat(bannerText()));
    const int bw = std::min(textWidth + 32, w - 24);
    const int m = std::min(h, 34);
    // Truncating toward zero, so a very low overlay still places its banner by the same rule.
    const int y = h - m + (std::max(m - 8, 0) - kBannerHeight) / 2;
    return { (w - bw) / 2, y, bw, kBannerHeight };
}

// ---- painting ------------------------------------------------------------------------------

void MapOverlay::paint(juce::Graphics& g)
{
    if (active)
        paintMapMode(g);
    else
        paintHints(g);
}

void MapOverlay::paintMapMode(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(juce::Colours::black.withAlpha(juce::uint8(107)));
    for (const auto& t : registry.targets())
    {
        juce::Rectangle<int> r;
        if (! boundsInOverlay(t.control, r))
            continue;
        const bool isSelected = t.id == selected;
        const auto label = map.bindingLabel(t.id);
        const bool bound = ! label.empty();
        const auto base = isSelected ? theme::stronger(p.blue, 0.4f) : p.blue;
        g.setColour(base.withAlpha(isSelected ? 0.34f : bound ? 0.24f : t.id == hovered ? 0.2f : 0.11f));
        g.fillRect(r);
        g.setColour(base.withAlpha(isSelected ? 1.0f : bound ? 0.85f : 0.45f));
        const float th = isSelected ? 2.0f : 1.0f;
        g.drawRect(juce::Rectangle<float>(float(r.getX()) + 0.5f - th / 2.0f, float(r.getY()) + 0.5f - th / 2.0f,
                                          float(std::max(r.getWidth() - 1, 0)) + th,
                                          float(std::max(r.getHeight() - 1, 0)) + th),
                   th);
        if (bound && t.control->getWidth() >= kLabelMinWidth && t.control->getHeight() >= kLabelMinHeight)
        {
            g.setColour(p.text);
            g.setFont(theme::monoFont(8.5f, 1));
            g.drawText(corvel::io::decodeUtf8(label), r, juce::Justification::centred, true);
        }
    }

    const auto banner = bannerArea();
    g.setColour(p.panel);
    g.fillRect(banner);
    g.setColour(p.blue);
    g.drawRect(banner, 1);
    g.setColour(selected.empty() ? p.textDim : p.text);
    g.setFont(theme::monoFont(9.5f, selected.empty() ? 0 : 1));
    g.drawText(bannerText(), banner, juce::Justification::centred, true);
}

void MapOverlay::forEachHint(
    const std::function<void(const std::string&, const juce::Component&, juce::Rectangle<int>, float)>& visit) const
{
    for (const auto& t : registry.targets())
    {
        float c = 0.0f;
        juce::Rectangle<int> r;
        if (map.pickupPosition(t.id, c) && boundsInOverlay(t.control, r))
            visit(t.id, *t.control, r, c);
    }
}

void MapOverlay::paintHints(juce::Graphics& g)
{
    g.setColour(theme::colours().amber.withAlpha(juce::uint8(230)));
    forEachHint([&](const std::string&, const juce::Component& control, juce::Rectangle<int> area, float c) {
        const auto r = area.toFloat();
        if (dynamic_cast<const Knob*>(&control) != nullptr)
        {
            // The angle the knob's own arc gives the value, clockwise from 12 o'clock.
            const float angle = (225.0f + 270.0f * c) * kPi / 180.0f;
            const float radius = 0.46f * std::min(r.getWidth(), r.getHeight());
            const auto centre = r.getCentre() + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius;
            g.fillEllipse(juce::Rectangle<float>(5.0f, 5.0f).withCentre(centre));
        }
        else if (dynamic_cast<const Fader*>(&control) != nullptr)
        {
            g.fillRect(juce::Rectangle<float>(r.getX(), r.getY() + r.getHeight() - r.getHeight() * c - 1.0f,
                                              r.getWidth(), 2.0f));
        }
        else
        {
            g.fillRect(juce::Rectangle<float>(r.getX() + r.getWidth() * c - 1.0f, r.getY(), 2.0f, r.getHeight()));
        }
    });
}

void MapOverlay::timerCallback()
{
    if (active)
        return;
    std::vector<Hint> now;
    forEachHint([&](const std::string& id, const juce::Component&, juce::Rectangle<int>, float c) {
        now.push_back({ id, juce::roundToInt(c * 200.0f) });
    });
    if (now == pickupHints)
        return;
    pickupHints = std::move(now);
    repaint();
}

// ---- mouse and keys ------------------------------------------------------------------------

void MapOverlay::mouseMove(const juce::MouseEvent& e)
{
    if (! active)
        return;
    auto id = targetAt(e.getEventRelativeTo(this).getPosition());
    if (id == hovered)
        return;
    hovered = std::move(id);
    repaint();
}

void MapOverlay::mouseExit(const juce::MouseEvent&)
{
    if (! active || hovered.empty())
        return;
    hovered.clear();
    repaint();
}

void MapOverlay::mouseDown(const juce::MouseEvent& e)
{
    if (! active)
        return;
    const auto id = targetAt(e.getEventRelativeTo(this).getPosition());
    if (id.empty())
    {
        clearSelection();
        return;
    }
    if (e.mods.isRightButtonDown() || e.mods.isAltDown())
    {
        if (onUnmap)
            onUnmap(id);
        repaint();
        return;
    }
    if (onPick)
        onPick(id);
}

bool MapOverlay::keyPressed(const juce::KeyPress& key)
{
    if (! active)
        return false;
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plainKey(key))
    {
        if (! selected.empty())
            clearSelection();
        else if (onExit)
            onExit();
        return true;
    }
    const bool erase
        = key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey;
    if (erase && plainKey(key) && ! selected.empty())
    {
        if (onUnmap)
            onUnmap(selected);
        repaint();
        return true;
    }
    return false;
}
} // namespace corvel::ui
