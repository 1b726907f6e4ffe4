#pragma once
// The main window's scene grid and what the musician does with it: storing the moment into a
// cell, firing cells on the next bar, playing a row as a song that steps by itself, HOLD, the
// fill button and player drops onto the grid. Message thread only; the engine gets each fired
// cell as one launch and applies it at its bar.

#include "StripPlayers.h"

#include "corvel/audio/SampleLoader.h"
#include "corvel/session/SceneGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvel
{
class Rig;
}
namespace corvel::ui
{
class ScenesPanel;
}

class SceneOperations
{
public:
    using Cells = std::vector<std::pair<int, int>>;

    /** `grid` is the window's scene grid (the one projects save), outliving this. */
    SceneOperations(corvel::Rig& rig, StripPlayers& players, corvel::SceneGrid& grid);

    /** The live moment of the window (the engine plus what only the window knows). */
    std::function<corvel::SessionData()> snapshot;
    std::function<void(const juce::String&, juce::Colour)> showStatus;
    /** After the strips took a fired cell's parts and sounds, and again once it applied at its bar. */
    std::function<void()> onStripsChanged;
    /** Arms a fill cell fired from the grid (row, column, scope); unset, the cell's fill plays at once. */
    std::function<void(int, int, int)> armFillCell;
    /** A song step began on this column of the playing row. */
    std::function<void(int)> onSongColumn;
    /** A whole cell applied at its bar: the window shows the key its moment was in. */
    std::function<void(const corvel::SessionData&)> onKeyApplied;

    corvel::SceneGrid& grid() { return sceneGrid; }
    /** The panel that mirrors the running, queued and song state; may be null. */
    void attach(corvel::ui::ScenesPanel* panel);

    /** The current moment into the cell: used, its name kept, the running players flagged, knobs set. */
    void storeCell(int row, int col);
    /** Fires a used cell at the next bar (`scope` 1: only the players' parts); a fill cell arms
        its fill instead. `songStep` is the plan step that fires it, -1 from the musician. A cell
        whose samples are still loading waits (shown queued) and fires on the bar after they are
        in, unless another fire comes first. False when nothing was launched; a refused launch
        changes nothing. */
    bool playCell(int row, int col, int scope, int songStep = -1);
    /** The players of a fill cell play their fills from the next bar; it becomes the active fill. */
    void fireFill(int row, int col);
    /** The cell FILL plays (none with -1). */
    void setActiveFill(int row, int col);
    /** A row went into the grid before `index`: every row this holds at or below it moves down. */
    void rowInserted(int index);
    /** Keeps a player's sample so cells naming its path fire without a reload. */
    void cacheSample(const juce::String& path, corvel::SamplePtr sample);
    /** Every running player of the cell has its sample in the cache, from the loader or on the player now. */
    bool isCellReady(const corvel::SceneCell& cell) const;
    /** Decodes the samples of every used cell that are not in memory, on the loader's thread. */
    void loadCellSamples();
    /** The strips' loader, which decodes the cells' samples too. */
    corvel::SampleLoader& sampleLoader() { return loader; }

    /** Plays the row's plan from its first step (once that step's samples are in), or stops
        the song when that row plays or waits to. */
    void playSong(int row);
    void stopSong();
    int songRow() const { return song.row; }
    int songStep() const { return song.step; }
    void setHold(bool on);
    bool hold() const { return holding; }
    /** What the players' fills are: a section's transition (true) or a fill (false, also the
        players' own). A song step shows " TRANS" or " FILL" while a fill bar of it plays. */
    void setFillsAreTransition(bool transition) { fillsAreTransition = transition; }
    void fillPressed(bool pressed);
    /** The grid was edited: songs and fills stop following, the panel's marks go. */
    void gridChanged();
    /** A project or a new one replaced the grid: no song, no marks, the panel bound again, and
        the cells' samples asked of the loader (after the strips', which the players asked first). */
    void gridReplaced();

    juce::String dropOnCell(int player, int row, int col, corvel::SceneScope scope);
    juce::String dropOnHeader(int player, const Cells& cells);

    /** From the window's timer: song bar counting and stepping, held fills, the panel's marks. */
    void tick();

    int currentRow() const { return current.first; }
    int currentColumn() const { return current.second; }
    /** Set by an edit the project keeps; the owner clears it after saving. */
    bool projectChanged = false;

    /** The sample a player's path plays, from the players, the cache or the loader (then kept
        in the cache); empty while it loads or when it did not load. Never decodes. */
    corvel::SamplePtr sampleFor(const std::string& path);

private:
    struct Song
    {
        int row = -1;
        int step = -1;
        std::int64_t stepStart = 0; // the bar the current step began on
        int queuedStep = -1;        // fired for the end of the current step
        std::int64_t nextStart = 0; // the bar the queued step begins on
    };

    /** What became of a launch: pushed, refused by a full queue, or waiting for its samples. */
    enum class Launch
    {
        kPushed,
        kRefused,
        kLoading,
    };

    /** A fired cell whose samples are still loading: fired again once they are in. */
    struct Waiting
    {
        int row = -1, col = -1, scope = 0, songStep = -1;
    };

    corvel::Rig& rig;
    StripPlayers& players;
    corvel::SceneGrid& sceneGrid;
    corvel::ui::ScenesPanel* panel = nullptr;
    std::map<std::string, corvel::SamplePtr> sampleCache;
    corvel::SampleLoader& loader;
    uint64_t seenLoads = 0; // the loader's finished count at the last tick
    Waiting waiting;
    int waitingSongRow = -1; // a song whose first step waits for its samples
    std::pair<int, int> current{ -1, -1 };
    std::pair<int, int> queued{ -1, -1 };
    std::int64_t queuedBar = -1;
    Song song;
    int songRows = 0; // the grid's rows when the song started
    bool holding = false;
    bool fillsAreTransition = false;
    bool fillHeld = false;
    std::int64_t fillPressBar = -1;
    std::pair<int, int> activeFill{ -1, -1 };
    corvel::SessionData queuedKey; // of the waiting whole-cell launch (players are not kept)
    bool keyQueued = false;

    std::int64_t currentBar() const;
    Launch launch(const corvel::SceneCell& cell, bool playersOnly, std::int64_t bar, bool variant);
    /** Every running player's sample is at hand: in memory, or known not to load. */
    bool samplesSettled(const corvel::SceneCell& cell) const;
    bool atHand(const std::string& path) const;
    /** `first`: a cell fired now, whose samples go ahead of those decoded ahead. */
    void requestSamples(const corvel::SceneCell& cell, bool first);
    /** Fires what waited for its samples once they are in. */
    void fireWaiting();
    void armFill(const corvel::SceneCell& cell);
    void songColumnStarted();
    void cancelFillsAfter(std::int64_t bar);
    void stepSong();
    void showSongPosition();
    /** FILL has something to play: a fill cell chosen, or a player holding a fill. */
    bool fillAvailable() const;
    juce::String applyDrop(int player, int row, int col, corvel::SceneScope scope);
};
