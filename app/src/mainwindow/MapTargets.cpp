#include "MapTargets.h"

#include "corvel/midi/MidiRouter.h"
#include "corvel/session/SceneGrid.h"
#include "corvel/ui/mapping/MapOverlay.h"
#include "corvel/ui/scenes/ScenesPanel.h"

#include <algorithm>

namespace
{
using corvel::ui::MapTargetKind;
using corvel::ui::MidiMap;

const std::string kSelectedGroup = "SELECTED CHANNEL";
const std::string kGridGroup = "SCENES GRID";
const std::string kPadPrefix = "g.pad.";

/** Row and column of a "g.pad.r.c" id, each 0..7; false for any other id. */
bool padOf(const std::string& id, int& r, int& c)
{
    if (id.compare(0, kPadPrefix.size(), kPadPrefix) != 0)
        return false;
    const auto dot = id.find('.', kPadPrefix.size());
    if (dot == std::string::npos)
        return false;
    auto number = [](const std::string& text, int& out) {
        if (text.empty() || text.size() > 2
            || ! std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return false;
        out = 0;
        for (const char ch : text)
            out = out * 10 + (ch - '0');
        return out < MapTargets::kPadSide;
    };
    return number(id.substr(kPadPrefix.size(), dot - kPadPrefix.size()), r) && number(id.substr(dot + 1), c);
}
} // namespace

MapTargets::MapTargets(corvel::ui::MapRegistry& reg, corvel::ui::MidiMap& m, corvel::ui::MidiRouter& r)
    : registry(reg), map(m), router(r)
{
    pendingActions.reserve(16);
    currentValue = [this](const std::string& id) { return registry.value(id); };
}

void MapTargets::build(
    const std::function<void(corvel::ui::MapRegistry&)>& bar,
    const std::function<void(corvel::ui::MapRegistry&, int, const std::string&, const std::string&)>& strip,
    const std::function<void(corvel::ui::MapRegistry&)>& effects,
    const std::function<void(corvel::ui::MapRegistry&)>& scenes)
{
    if (bar)
        bar(registry);
    if (strip)
        for (int i = 0; i < kPositions; ++i)
            strip(registry, i, "s" + std::to_string(i) + ".", "SCREEN POSITION " + std::to_string(i + 1));
    addChannelTargets();
    if (effects)
        effects(registry);
    addPadTargets();
    if (scenes)
        scenes(registry);
    registry.add(
        "mod.shift", "SHIFT", "MODIFIERS", MapTargetKind::Toggle, [this](float v) { mapShift = v >= 0.5f; },
        [this] { return mapShift ? 1.0f : 0.0f; }, nullptr);
}

void MapTargets::addChannelTargets()
{
    // Copied from the first position only, so the "sel." set is exactly what one strip offers.
    std::vector<corvel::ui::MapRegistry::Target> first;
    for (const auto& t : registry.targets())
        if (t.id.compare(0, 3, "s0.") == 0)
            first.push_back(t);
    for (const auto& t : first)
    {
        const std::string suffix = t.id.substr(3);
        auto forwarded = [this, suffix] { return "s" + std::to_string(selected()) + "." + suffix; };
        registry.add(
            "sel." + suffix, t.name, kSelectedGroup, t.kind,
            [this, forwarded](float v) { registry.set(forwarded(), v); },
            [this, forwarded] { return registry.value(forwarded()); }, nullptr);
    }
    for (int n = 1; n <= kPositions; ++n)
        registry.add(
            "focus." + std::to_string(n), "SELECT CHANNEL " + std::to_string(n), kSelectedGroup, MapTargetKind::Toggle,
            [this, n](float v) {
                if (v >= 0.5f)
                    selectChannel(n - 1);
            },
            [this, n] { return selected() == n - 1 ? 1.0f : 0.0f; }, nullptr);
    registry.add(
        "win.edit", "EDIT WINDOW", kSelectedGroup, MapTargetKind::Toggle,
        [this](float v) {
            const bool open = window.editWindowOpen && window.editWindowOpen();
            if ((v >= 0.5f) != open && window.toggleEditWindow)
                window.toggleEditWindow();
        },
        [this] { return window.editWindowOpen && window.editWindowOpen() ? 1.0f : 0.0f; }, nullptr);
}

void MapTargets::addPadTargets()
{
    for (int r = 0; r < kPadSide; ++r)
        for (int c = 0; c < kPadSide; ++c)
            registry.addAction(kPadPrefix + std::to_string(r) + "." + std::to_string(c),
                               "PAD " + std::to_string(r + 1) + "-" + std::to_string(c + 1), kGridGroup,
                               [this, r, c] { launchPad(r, c); });
    registry.addAction("g.up", "GRID UP", kGridGroup, [this] { movePadWindow(-1, 0); });
    registry.addAction("g.down", "GRID DOWN", kGridGroup, [this] { movePadWindow(1, 0); });
    registry.addAction("g.left", "GRID LEFT", kGridGroup, [this] { movePadWindow(0, -1); });
    registry.addAction("g.right", "GRID RIGHT", kGridGroup, [this] { movePadWindow(0, 1); });
}

void MapTargets::setOverlay(corvel::ui::MapOverlay* o) { overlay = o; }

void MapTargets::wireOverlay()
{
    if (overlay != nullptr)
    {
        overlay->onPick = [this](const std::string& id) {
            if (id.empty())
                return;
            map.startLearn(id);
            overlay->setSelected(id);
        };
        overlay->onUnmap = [this](const std::string& id) {
            map.removeTarget(id);
            map.save();
        };
        overlay->onExit = [this] { setMapMode(false); };
    }
    map.setDiscreteTest([this](const std::string& id) {
        const auto* t = registry.find(id);
        return t != nullptr && (t->kind == MapTargetKind::Toggle || t->kind == MapTargetKind::Press);
    });
}

void MapTargets::applyMapEvent(const corvel::ui::MidiMap::Event& ev)
{
    const bool wasLearning = map.learning();
    map.handle(ev, currentValue, pendingActions);
    if (wasLearning && ! map.learning())
    {
        // Whatever was just learnt, shift holds only while its note or pad is down.
        const int shiftIndex = map.indexOfTarget("mod.shift");
        if (auto* shiftBinding = map.bindingAt(shiftIndex))
            shiftBinding->press = MidiMap::kPressMomentary;
        map.save();
        updatePadWindow();
        if (overlay != nullptr)
        {
            overlay->setSelected({});
            overlay->repaint();
        }
        return;
    }
    for (const auto& action : pendingActions)
        registry.set(action.target, action.value);
}

void MapTargets::setMapMode(bool on)
{
    if (overlay == nullptr)
        return;
    if (! on)
        map.cancelLearn();
    overlay->setActive(on);
    overlay->toFront(on);
    inMapMode = on;
    if (! on)
    {
        map.save();
        if (window.takeFocus)
            window.takeFocus();
    }
}

int MapTargets::selected() const
{
    return window.selectedChannel ? std::clamp(window.selectedChannel(), 0, kPositions - 1) : 0;
}

void MapTargets::selectChannel(int i)
{
    i = std::clamp(i, 0, kPositions - 1);
    setSelectedChannel(i);
    const bool open = window.editWindowOpen && window.editWindowOpen();
    if (open && window.editWindowStrip && window.editWindowStrip() != i && window.bindEditWindow)
        window.bindEditWindow(i);
}

void MapTargets::setSelectedChannel(int i)
{
    i = std::clamp(i, 0, kPositions - 1);
    if (i == selected() && window.stripShowsSelected && window.stripShowsSelected(i))
        return;
    if (window.showSelected)
        window.showSelected(i);
    // The "sel." bindings now drive another strip: each must pick its control up again.
    map.applyTakeover();
}

int MapTargets::gridRows() const
{
    const auto* g = window.grid ? window.grid() : nullptr;
    return g != nullptr ? g->rows() : 0;
}

int MapTargets::gridCols() const
{
    const auto* g = window.grid ? window.grid() : nullptr;
    return g != nullptr ? g->columns() : 0;
}

void MapTargets::launchPad(int r, int c)
{
    const int row = originRow + r, col = originCol + c;
    const auto* g = window.grid ? window.grid() : nullptr;
    const auto* cell = g != nullptr ? g->cellAt(row, col) : nullptr;
    if (cell == nullptr)
        return;
    if (! cell->used)
    {
        if (window.storeCell)
            window.storeCell(row, col);
        return;
    }
    if (window.playCell)
        window.playCell(row, col, int(mapShift ? corvel::SceneScope::Midi : corvel::SceneScope::Full), -1);
}

void MapTargets::movePadWindow(int dRow, int dCol)
{
    const int maxRow = std::max(0, gridRows() - map.padRows());
    const int maxCol = std::max(0, gridCols() - map.padCols());
    const int row = std::clamp(originRow + dRow, 0, maxRow);
    const int col = std::clamp(originCol + dCol, 0, maxCol);
    if (row == originRow && col == originCol)
        return;
    originRow = row;
    originCol = col;
    updatePadWindow();
}

void MapTargets::clampOrigin()
{
    originRow = std::clamp(originRow, 0, std::max(0, gridRows() - map.padRows()));
    originCol = std::clamp(originCol, 0, std::max(0, gridCols() - map.padCols()));
}

void MapTargets::updatePadWindow()
{
    auto* panel = window.scenesPanel ? window.scenesPanel() : nullptr;
    if (panel == nullptr)
        return;
    const bool anyPad = std::any_of(map.bindings().begin(), map.bindings().end(), [](const MidiMap::Binding& b) {
        return b.target.compare(0, kPadPrefix.size(), kPadPrefix) == 0;
    });
    if (! anyPad)
    {
        panel->setPadWindow(0, 0, 0, 0); // repaints only when it showed one
        return;
    }
    clampOrigin();
    panel->setPadWindow(originRow, originCol, map.padRows(), map.padCols());
}

void MapTargets::sendPadLights()
{
    ++padBlinkCount;
    const bool lit = (padBlinkCount / kBlinkRefreshes) % 2 == 0;
    const auto* g = window.grid ? window.grid() : nullptr;
    const auto current = window.currentCell ? window.currentCell() : std::pair<int, int>{ -1, -1 };
    const bool canSend = router.isOutputOpen();
    for (const auto& b : map.bindings())
    {
        int r = 0, c = 0;
        if (b.type != corvel::ui::MidiMapType::Note || ! padOf(b.target, r, c))
            continue;
        const int row = originRow + r, col = originCol + c;
        const auto* cell = g != nullptr ? g->cellAt(row, col) : nullptr;
        int v = 0;
        if (cell != nullptr && row == current.first && col == current.second)
            v = lit ? kCurrentLit : 0;
        else if (cell != nullptr && cell->used)
            v = kUsedLit;
        auto& shown = padLights[(size_t) r][(size_t) c];
        // Kept only once sent, so a controller plugged in later still gets every light.
        if (v == shown || ! canSend)
            continue;
        shown = v;
        router.sendNote(b.channel == 0 ? 1 : b.channel, b.number, v);
    }
}
