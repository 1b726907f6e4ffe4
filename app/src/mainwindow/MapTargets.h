#pragma once
// The main window's side of MIDI learn: the targets that belong to no single panel (the strips by
// screen position, the selected channel, channel focus, the edit window, an 8 x 8 pad window over
// the scene grid with its arrows, the shift modifier), the queued controller events turned into
// control moves, map mode, and the pad lights sent back to the controller. The window hands in
// what it owns as callbacks, so the whole of it runs on stand-in strips too. Message thread only.

#include "corvel/midi/MidiMap.h"
#include "corvel/ui/mapping/MapRegistry.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvel
{
class SceneGrid;
}
namespace corvel::ui
{
class MapOverlay;
class MidiRouter;
class ScenesPanel;
} // namespace corvel::ui

class MapTargets
{
public:
    static constexpr int kPositions = 8;
    static constexpr int kPadSide = 8;
    /** Pad-light refreshes per blink phase: 12 x 40 ms lit, then as long dark. */
    static constexpr int kBlinkRefreshes = 12;
    static constexpr int kCurrentLit = 127, kUsedLit = 40;

    /** What the window owns and does; each may be left empty (then it does nothing or reads 0). */
    struct Window
    {
        /** Releases the computer keyboard's held notes, flags strip i alone as selected and routes
            the MIDI keyboard to its player. */
        std::function<void(int)> showSelected;
        std::function<int()> selectedChannel;
        std::function<bool(int)> stripShowsSelected;

        std::function<bool()> editWindowOpen;
        /** The strip 0..7 the edit window is bound to; -1 when closed. */
        std::function<int()> editWindowStrip;
        std::function<void()> toggleEditWindow;
        std::function<void(int)> bindEditWindow;

        std::function<void(int, int)> storeCell;
        std::function<void(int, int, int, int)> playCell;
        std::function<const corvel::SceneGrid*()> grid;
        /** Row and column of the cell launched last; -1 when none. */
        std::function<std::pair<int, int>()> currentCell;
        std::function<corvel::ui::ScenesPanel*()> scenesPanel;

        /** Map mode left: the window takes the keyboard focus back. */
        std::function<void()> takeFocus;
    };

    MapTargets(corvel::ui::MapRegistry& registry, corvel::ui::MidiMap& map, corvel::ui::MidiRouter& router);

    Window window;

    /** Registration in the order the overlay and the mapping page list targets: `bar`, then
        `strip(i, prefix, group)` for the eight screen positions, the selected channel copied
        from position 1, focus and the edit window, `effects`, the pads and arrows, `scenes`,
        shift. */
    void build(const std::function<void(corvel::ui::MapRegistry&)>& bar,
               const std::function<void(corvel::ui::MapRegistry&, int, const std::string&, const std::string&)>& strip,
               const std::function<void(corvel::ui::MapRegistry&)>& effects,
               const std::function<void(corvel::ui::MapRegistry&)>& scenes);

    /** The overlay may be absent; it is then left out of learns and map mode. */
    void setOverlay(corvel::ui::MapOverlay* overlay);
    /** Wires the overlay's callbacks and the map's discrete test. */
    void wireOverlay();

    void applyMapEvent(const corvel::ui::MidiMap::Event& ev);
    void setMapMode(bool on);
    bool mapMode() const { return inMapMode; }

    void selectChannel(int i);
    void setSelectedChannel(int i);
    void launchPad(int r, int c);
    void movePadWindow(int dRow, int dCol);
    void updatePadWindow();
    /** One pad-light refresh: raises the blink count and sends what changed. */
    void sendPadLights();

    bool shift() const { return mapShift; }
    int padOriginRow() const { return originRow; }
    int padOriginCol() const { return originCol; }
    int padLight(int r, int c) const { return padLights[(size_t) r][(size_t) c]; }

private:
    corvel::ui::MapRegistry& registry;
    corvel::ui::MidiMap& map;
    corvel::ui::MidiRouter& router;
    corvel::ui::MapOverlay* overlay = nullptr;
    std::vector<corvel::ui::MidiMap::Action> pendingActions; // reused, so steady traffic never reallocates
    corvel::ui::MidiMap::CurrentValue currentValue;
    bool inMapMode = false;
    bool mapShift = false;
    int originRow = 0, originCol = 0;
    std::array<std::array<int, kPadSide>, kPadSide> padLights{};
    int padBlinkCount = 0;

    int selected() const;
    int gridRows() const;
    int gridCols() const;
    /** Clamps the origin into the grid for the map's pad size. */
    void clampOrigin();
    void addChannelTargets();
    void addPadTargets();
};
