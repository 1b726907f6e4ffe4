#pragma once

#include "MapTargets.h"
#include "MasterTakeFlow.h"
#include "ProjectFlow.h"
#include "RigLink.h"
#include "SceneOperations.h"
#include "StripPlayers.h"

#include "corvel/ai/AiProducer.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/io/SmallText.h"
#include "corvel/library/Crates.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/ui/edit/DrawerTab.h"
#include "corvel/ui/edit/EditWindow.h"
#include "corvel/ui/mapping/MapOverlay.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/master/CreatePanel.h"
#include "corvel/ui/master/MasterBar.h"
#include "corvel/ui/master/MasterFxBar.h"
#include "corvel/ui/menu/AppMenu.h"
#include "corvel/ui/scenes/ScenesPanel.h"
#include "corvel/ui/strip/StripComponent.h"
#include "corvel/ui/widgets/WindowLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace corvel
{
class Rig;
}
namespace corvel::ui
{
class SettingsWindow;
}

/** The content of the main window, built on the rig: eight strips over three banks of players,
    the slots of the bars and panels, the computer keyboard and the window's 8 ms timer. It
    carries out the menu's commands. */
class MainComponent : public juce::Component,
                      public corvel::ui::AppMenu::Content,
                      public juce::DragAndDropContainer,
                      private juce::KeyListener,
                      private juce::Timer
{
public:
    static constexpr int kRecentProjectsKept = corvel::io::kRecentProjectsKept;
    static constexpr int kStrips = 8, kBanks = 3;
    static constexpr int kWidth = 1420, kHeight = 900;
    static constexpr int kMasterBarHeight = 52, kMasterFxBarHeight = 80;
    static constexpr int kCreatePanelTop = 53;
    /** The edit window rises over the lower part of the strips; its tab sits left of the effects bar. */
    static constexpr int kEditWindowHeight = 420, kDrawerTabWidth = 64; // the panel hangs just under the top bar's edge
    /** The strips and the edit window are refreshed on every fifth tick of the 8 ms timer. */
    static constexpr int kRefreshTicks = 5;
    static constexpr int kLowestOctave = -3, kHighestOctave = 1;

    explicit MainComponent(corvel::Rig& rig);
    ~MainComponent() override;

    void newProject() override;
    void loadProject() override;
    void saveProjectThen(std::function<void()> continuation) override;
    void saveProjectAs(std::function<void()> continuation) override;
    /** Opens at once, whatever is unsaved (the start-up hook, recovery). */
    void openProject(const juce::File& path, bool remember) override;
    void openRecentProject(const juce::File& path) override { projectFlow.openRecentProject(path); }

    /** Creates the settings window on first use and shows it on `page` (negative: page 0). */
    void openSettings(int page) override;
    void ensureSettings() override;
    corvel::ui::SettingsWindow* settingsWindow() override { return settings.get(); }
    /** "APPLY TO ALL 8 NOW": every strip on screen takes the GENERAL page's snap grid. */
    void applyGeneralSettings();
    void buildSettings();

    void saveProject(const juce::File& path, std::function<void(bool)> completion);
    /** The project commands, autosave and recovery. */
    ProjectFlow& projects() { return projectFlow; }
    /** Puts a read session on the strips and the engine; returns what the musician must hear
        about (samples that are gone), else empty. */
    juce::String applySession(const corvel::SessionData& session);
    /** The key a saved moment was in becomes the window's and the master bar's. */
    void showSessionKey(const corvel::SessionData& session);

    /** Puts a project path first in "recent-projects.txt", one path a line, without repeats. */
    static void addRecentProject(const juce::String& path) { ProjectFlow::addRecentProject(path); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;
    /** Listens to the keys of the whole window, so they play whichever part of it has the focus. */
    void parentHierarchyChanged() override;

    /** Master recording and saving takes; the record button calls its startMasterRecording. */
    MasterTakeFlow& masterTakes() { return takes; }

    // ---- strips and banks ----
    /** Shows bank n (clamped 0..2): the strips show players 8n + 1 to 8n + 8. */
    void switchBank(int bank);
    int currentBank() const { return bank; }
    corvel::ui::StripComponent& strip(int index) { return *strips[(size_t) juce::jlimit(0, kStrips - 1, index)]; }
    /** The strip the computer keyboard and the edit window follow. */
    void selectStrip(int index);
    int selectedStrip() const { return selected; }
    /** The player that strip `index` of the shown bank shows. */
    int playerOfStrip(int index) const { return bank * kStrips + juce::jlimit(0, kStrips - 1, index); }

    /** Loads a file into the player of strip 0..7 of the shown bank and says so in the status line;
        with `decoded` (the loader's result for the file) nothing is decoded here. */
    void loadSample(int strip, const juce::File& file, const corvel::SampleLoader::Result* decoded = nullptr);
    /** The library row of the sample on strip 0..7 of the shown bank, else null. */
    const corvel::library::SampleTags* libraryRowOf(int strip) const;
    /** Merges one row into the library and rewrites "tags.csv"; the status line says which. */
    bool storeSampleTags(const corvel::library::SampleTags& row, const juce::String& okText);
    /** Stores a typed tempo (40..300) as the musician's for the strip's sample; false without a row. */
    bool saveSampleBpm(int strip, int bpm);
    /** Opens "Sample metadata" for the strip's sample (nothing without a row). A genre presets
        GENRE and saves at once (the window's test hook). */
    void editSampleMeta(int strip, const juce::String& genre);
    /** The start-up hook "CORVEL_SAMPLE_META", "<strip 1..8>" or "<strip>:<genre>": opens the
        dialog for that strip's sample once it has a library row (a project may still be loading;
        at most 10 s), with the genre preset and saved when one is given. Logs what it did. */
    void sampleMetaAtStart(const juce::String& hookValue);
    void setPlayerNotes(int player, std::vector<corvel::Note> notes, int oneShot = 0);
    void setPlayerFill(int player, std::vector<corvel::Note> notes);
    void moveSlice(int strip, int slice, float position);
    void toggleSlice(int strip, float position, int slice);
    /** The strip's badge: starts a stopped player (on the next bar while the transport runs), stops a running one. */
    void launchOrStop(int strip);
    /** The record button of strip 0..7. */
    void recordArm(int strip);
    void transposeStrips(int oldRoot, int newRoot);
    corvel::SessionData snapshotSession();

    // ---- the edit window ----
    /** Binds the edit window to strip 0..7 of the shown bank: its player, colour, label, part,
        fill, tempo, sample, controls and slices. */
    void bindEditWindow(int strip);
    /** Opens the edit window on a strip in a view; again on the same strip and view it closes. */
    void openEditWindow(int strip, corvel::ui::EditWindow::Mode view);
    void closeEditWindow();
    corvel::ui::EditWindow& editor() { return *editWindow; }
    corvel::ui::DrawerTab& editorTab() { return *drawerTab; }
    /** The strip the edit window is bound to, -1 before the first opening. */
    int editedStrip() const { return editStrip; }
    /** The edit window is open on this player (0..23). */
    bool editWindowShows(int player) const;

    // ---- scenes ----
    /** The current moment into a grid cell. */
    void storeCell(int row, int col);
    /** Fires a used cell (scope 1: only the players' parts); -1 as the step outside a song. */
    void playCell(int row, int col, int scope, int songStep);
    /** Shows or hides the scenes panel; hiding gives the keys back to the window. */
    void toggleScenesPanel();
    SceneOperations& scenes() { return sceneOps; }
    corvel::ui::ScenesPanel* scenesPanel() { return scenesView.get(); }
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

    StripPlayers& players() { return stripPlayers; }
    corvel::ui::TagLibrary& tagLibrary() { return library; }
    const juce::String& statusText() const { return bar->statusText(); }
    corvel::ui::MasterBar& masterBar() { return *bar; }
    corvel::ui::MasterFxBar& masterFxBar() { return *fxBar; }
    const corvel::ui::MapRegistry& mapRegistry() const { return registry; }

    // ---- MIDI learn ----
    /** One queued controller event: completes a pending learn, else drives the bound controls. */
    void applyMapEvent(const corvel::ui::MidiMap::Event& ev) { mapTargets.applyMapEvent(ev); }
    void setMapMode(bool on) { mapTargets.setMapMode(on); }
    /** Outlines the pads' block on the scenes panel while any pad is bound. */
    void updatePadWindow() { mapTargets.updatePadWindow(); }
    MapTargets& controllerMap() { return mapTargets; }
    corvel::ui::MapOverlay* mapOverlay() { return overlay.get(); }
    int keyboardOctave() const { return octave; }

    /** One tick of the 8 ms timer: what the audio thread gave back, the recorders' takes,
        pending patterns, the MIDI map ring, held keys, meters and every fifth tick a refresh. */
    void timerTick();

    // ---- the CREATE panel ----
    /** Shows the panel (focused, under the top bar at the right) or hides it. */
    void toggleCreatePanel();
    corvel::ui::CreatePanel& createPanel() { return *create; }
    corvel::ui::CreateSettings& createSettings() { return createSet; }
    /** Renders players (0..23) to files of a RenderKind and calls done once on the message thread. */
    std::function<void(std::vector<int> players, int kind, corvel::ui::CreatePanel::RenderDone done)> renderPlayers;

    // ---- builds ----
    /** A sample a strip can step to: the full path, the pitch bringing its root to C, and whether
        it came from the picker's wild pass. */
    struct CrateEntry
    {
        juce::String path;
        int semitones = 0;
        bool wild = false;
    };
    /** CREATE with a brief: refuses with a status, fills RND strips at once, then starts the
        producer, or asks for a key and builds by name. */
    void buildTrack(const juce::String& brief);
    /** The RND fill of CREATE slot 0..7 of the shown bank; true when a sample was placed. */
    bool randomizeStrip(int slot);
    /** Picks by name alone for the plan's target and lands the patterns that have notes. The picks
        are decoded on the loader's thread; everything else of the build, its report and the
        transport's start come once all of them have (at once when none needs a decode). */
    void buildByName(const corvel::library::SheetHead& plan, const std::array<corvel::Pattern, kStrips>& patterns);
    /** A build by name waits for its picks, or a player for its sample or onsets. */
    bool samplesOnTheirWay() const { return byName.has_value() || stripPlayers.awaitsLoader(); }
    /** Steps strip 0..7 to the next (+1) or previous (-1) sample of its crate, or of its family. */
    void stepCrate(int strip, int step);
    /** The strip shows, steps and names the instrument of the row a build gave it, or `family`
        (0..7) when the row has none; with -1 a row without an instrument changes nothing. */
    void takeInstrumentOf(int strip, const corvel::library::SampleTags& row, int family);
    /** How a sample a build placed on the player plays: a hit resampled at its notes' pitch; a
        loop locked to the bar at the master tempo whatever its transposition (one whose pitch
        moves through the stretcher, a drum loop at its own pitch resampled). */
    void voiceBuiltSample(int player, int instrument);
    /** A strip a build filled starts on the next bar with the transport (a running one goes on):
        a loop the build `loaded`, any other mode once it `hasPart`. */
    void startBuiltStrip(int strip, bool loaded, bool hasPart);
    /** The tempo (rounded), key and scale the window holds now, as a target. */
    corvel::library::Target keyContext() const;
    /** The served history when avoid-repeats is on in ai.json, else null. */
    const corvel::library::ServedHistory* repeatHistory();
    /** The master bar's root against the strips' root, folded into -6..+6. */
    int keyFold() const;
    const std::vector<CrateEntry>& crateOf(int player) const { return crates[(size_t) juce::jlimit(0, 23, player)]; }
    corvel::ui::AiProducer& aiProducer() { return producer; }
    /** A new or opened project: the running build stops at its next step, nothing it already
        sent lands any more, and the prompt empties. */
    void cancelBuild();
    /** Counts cancelled builds: a result carries the count of its build and lands only while it holds. */
    int buildGeneration = 0;

    // ---- the producer's results landing ----
    using Sheet = corvel::ui::AiProducer::Sheet;
    /** The song a build lays out in the scene grid. */
    struct SongState
    {
        int songRow = -1;
        std::vector<int> sectionColumn; // per song section its cell's column, -1 none
        // Per section: the build wrote its cell; the musician stored a scene of their own there.
        std::vector<bool> cellWritten, musiciansCell;
        bool anchorCaptured = false;
        corvel::SessionData anchorSnapshot;
        std::array<bool, corvel::kPlayerCount> anchorRunning{};
        std::vector<corvel::ui::SectionParts> songParts;    // the arranger's, per section
        std::vector<corvel::ui::SectionParts> songVariants; // second visits, per section
        int arrangerCount = 0;
    };
    /** A fill armed on the players and what it was armed from. */
    struct FillArm
    {
        bool armed = false;
        int mode = 0;
        bool playing = false;
        int songStep = -1;
    };
    void onPlanLanded(const Sheet& sheet);
    void onSectionLanded(const corvel::ui::SectionResult& result);
    /** The producer could not run: the warning, then a build by name for the build's target. */
    void onProducerFailed(const juce::String& error, const corvel::library::Target& target);
    void applyWrittenPart(int player, int slot, const corvel::ui::SectionResult& result);
    /** A strip the plan renamed that got no sample names the one it holds again. */
    void showInstrumentBeforePlan(int strip);
    /** The build's progress line into the status (and the log once no writer is pending). */
    void reportBuild(const juce::String& extra);
    /** At the end of a song build, its song row plays from its first step, unless a song plays. */
    void startBuiltSong();
    /** A build is about to change the strips: a song that plays stops stepping, or its next step
        would put its parts back over the build's samples. */
    void stopSongForBuild();
    void writeSongRows(const Sheet& sheet);
    void captureAnchor();
    void writeSongCell(int section);
    void onSongLanded(const corvel::ui::SongResult& result);
    void onFillsLanded(const corvel::ui::FillsResult& result);
    void onTransitionsLanded(const corvel::ui::TransResult& result);
    void putFillOnPlayers(int row, int column);
    /** The transition of the section now playing becomes the visible players' fill. */
    void selectCell(int column);
    void armFill(int row, int column, int mode);
    bool cellSamplesReady(const corvel::SceneCell& cell) const { return sceneOps.isCellReady(cell); }
    /** A row into the grid before `index`; every row index the window holds moves with it. */
    void insertSceneRow(int index);
    /** Another grid came in: a late result of a build finds no song row of its own there. */
    void forgetBuildRows();
    /** The musician moved a row (or column) from `from` to `to`, or deleted it (-1): the build's
        rows and columns follow, and a build whose song row went lands nothing more. */
    void followGridEdit(bool rows, int from, int to);
    /** A scene the musician put into a cell: a song cell there is theirs from now on. */
    void claimSongCell(int row, int column);

    /** What a strip's instrument button said before the plan named another instrument for it. */
    struct ShownInstrument
    {
        int family = 0, instrument = -1;
        std::string userInstrument;
    };
    /** Per player, the instrument shown before the landed plan renamed it; empty when it did not. */
    std::array<std::optional<ShownInstrument>, corvel::kPlayerCount> shownBeforePlan;

    juce::String lastBrief; // the brief of the build the producer runs
    Sheet landedSheet;
    juce::uint32 buildStartMs = 0;
    int loadedCount = 0, sequencedCount = 0, parkedCount = 0, grooveCount = 0;
    int writingMask = 0, arrangingMask = 0;
    juce::String buildDetail;
    SongState songState;
    std::pair<int, int> fillCell{ -1, -1 };
    int fillsRow = -1; // this build's FILLS row, -1 before its fills landed
    int transitionsRow = -1;
    int transitionColumn = -1;
    corvel::SceneCell backCell;
    FillArm fillArm;

    /** The one-line status in the master bar; the newest message wins. */
    void setStatus(const juce::String& text, juce::Colour colour);

    /** The root the strips are written in (0..11); the key the master bar shows. */
    int currentRoot = 0;
    int keyRoot = 0;
    int keyScale = 0;

private:
    corvel::Rig& rig;
    RigLink rigLink{ rig }; // first: the routing tables load before anything reads them
    // The theme's Look for every window and menu, and this window's tooltips.
    corvel::ui::WindowLook windowLook{ *this, corvel::ui::WindowLook::Reach::everyWindow };
    corvel::ui::AiSettings aiSettings;
    corvel::ui::TagLibrary library;
    corvel::ui::KindPass kindPass;
    StripPlayers stripPlayers{ rig, library };
    std::array<std::unique_ptr<corvel::ui::StripComponent>, kStrips> strips;
    corvel::ui::MapRegistry registry;
    MapTargets mapTargets{ registry, rig.midiMap, rig.midiRouter };
    std::unique_ptr<corvel::ui::MapOverlay> overlay; // over the whole window, in front
    std::unique_ptr<corvel::ui::MasterBar> bar;      // built before every other panel
    std::unique_ptr<corvel::ui::MasterFxBar> fxBar;  // built just before the strips
    corvel::ui::CreateSettings createSet;            // the next CREATE's; never saved
    std::unique_ptr<corvel::ui::CreatePanel> create;
    std::array<std::vector<CrateEntry>, 24> crates;
    std::array<int, 24> cratePos{};
    int bank = 0;
    int selected = 0;
    int octave = 0;
    int refreshTicks = 0;
    juce::File lastSampleFolder; // of the last sample picked in this run
    std::map<int, int> heldKeys; // key code of the computer keyboard -> the semitone it sounds
    std::unique_ptr<corvel::ui::SettingsWindow> settings;
    int settingsAtStart = -1; // "CORVEL_SETTINGS": the page to open on the first tick
    struct SampleMetaHook
    {
        int strip = -1; // none
        juce::String genre;
        juce::int64 until = 0;
    } sampleMetaHook; // "CORVEL_SAMPLE_META", tried on each tick until its strip has a row
    void tickSampleMetaHook();
    juce::String shownStatus;
    MasterTakeFlow takes{ rig };
    corvel::SceneGrid sceneGrid;
    ProjectFlow projectFlow{ sceneGrid, rig.isPlugin() };
    std::thread tagBench; // the "CORVEL_TAG_BENCH" hook's one call, joined at close
    SceneOperations sceneOps{ rig, stripPlayers, sceneGrid };
    std::unique_ptr<corvel::ui::ScenesPanel> scenesView;
    std::unique_ptr<corvel::ui::EditWindow> editWindow;
    std::unique_ptr<corvel::ui::DrawerTab> drawerTab;
    std::array<std::unique_ptr<juce::MouseListener>, kStrips> rollOpeners; // double-clicks on the strips' rolls
    int editStrip = -1;
    std::vector<corvel::Note> recordingPeek;
    bool dragOpenedScenes = false; // the panel shows only for the player drag under way
    bool dragLanded = false;       // a drop onto the grid took the dragged player

    void timerCallback() override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
    juce::Component::SafePointer<juce::Component> keyWindow; // the window whose keys this hears
    corvel::ui::AiProducer producer;                         // last: it stops before anything a model hook may reach

    void buildMasterBar();
    /** The library's rows are in: the kind pass starts, an open sample table shows them. */
    void libraryArrived();
    /** The developer hook "CORVEL_TAG_BENCH" (the model; "CORVEL_BENCH_FOLDER" the folder): one
        tagging call on a thread of its own, its report line printed to standard output. */
    void startTagBench();
    /** The device line: news while a device plays, a warning while none does. */
    void showDeviceLine();
    static juce::Colour toneColour(MasterTakeFlow::Tone tone);
    void buildStrips();
    void buildEditWindow();
    /** Takes the roll openers off the strips before either goes. */
    void releaseEditWindow();
    /** Every fifth tick: refresh while open, else only the pending patterns; a running recording. */
    void tickEditWindow(bool refresh);
    void showSlicesInEditWindow(int player, const std::vector<float>& points, bool sliced);
    /** The window published a part or fill of its own for the player: the edit window drops
        what it still holds for it and, when it shows the player, takes the new part. */
    void partReplaced(int player, bool part, bool fill);
    /** A fired scene gave players other parts: waiting edits of those players are dropped and
        the edit window shows the new part. */
    void partsChangedByScene();
    /** The window's map targets in their order, the learn overlay, then the map file and the
        router's use of it. */
    void buildMapTargets();
    /** Flags strip `index` alone as selected, lets go of held keys and routes the MIDI keyboard. */
    void showSelectedStrip(int index);
    void buildScenesPanel();
    void layOutScenesPanel();
    void buildCreatePanel();
    /** The CREATE hooks of the environment: the settings, then opening the panel and rendering through it. */
    void applyCreateHooks();
    /** The RENDER page on the settings window, fed from the strips. */
    void attachRenderPage();
    /** "CORVEL_RENDER": '1' renders, '2' copies every loaded player from the RENDER page. */
    void applyRenderHook();
    /** The CREATE button's dot: lit while the settings differ from the defaults. */
    void showCreateSettingsChanged();
    void buildStatus(const juce::String& text);
    /** A build's summary, which names the tempo it set as " at N" when `bpm` is given. */
    void showBuildSummary(const juce::String& text, std::optional<int> bpm);
    /** The summary still shown loses its " at N" once the tempo is another. */
    void checkBuildSummary();
    juce::String shownSummary;
    std::optional<int> summaryBpm;
    /** The RND-only road's report, and the transport started when something was placed. */
    void finishRandomOnly(int served, int placed);
    /** A build by name whose picks the loader decodes: what it asked, until all have ended. */
    struct ByNameBuild
    {
        int generation = 0;
        corvel::library::SheetHead plan;
        std::array<corvel::Pattern, kStrips> patterns;
        decltype(corvel::ui::CreateSettings::slots) slots;                     // the CREATE slots asked with
        std::array<std::optional<corvel::library::SampleTags>, kStrips> picks; // copies: rows may move
        std::array<bool, kStrips> decoding{};                                  // asked of the loader
        int bank = 0;
        /** What each strip held when the build was asked; a strip the musician gave another
            sample meanwhile keeps it. */
        std::array<corvel::SamplePtr, kStrips> heldSample;
        std::array<juce::String, kStrips> heldPath;
    };
    std::optional<ByNameBuild> byName;
    /** Lands the build by name once the loader has ended every decode it asked for. */
    void landBuildByName();
    /** What came from the loader since the last tick onto the strips, the edit window and the
        status line. */
    void showArrivals(const StripPlayers::Arrivals& arrived);
    /** What the status line says of the opened project's samples (the missing ones, then those
        that did not decode); a failure that comes while it still shows is added to it. */
    juce::String loadStatus;
    int renderAtStart = 0; // "CORVEL_RENDER": 1 or 2 to start once the opened project's samples are in
    void tickRenderHook();
    /** "CORVEL_PLAY": the transport starts with every player that has or awaits a sample launched. */
    void playAtStart();
    void startProducer(const juce::String& brief, const corvel::library::Target& target);
    void askForKey(const corvel::library::Target& target);
    /** A written part on the player (lengths, notes, poly for one-shots); true for a one-shot player. */
    bool landPart(int player, const corvel::Pattern& part);
    /** Clears the player's part when a build wrote it and nothing has changed it since. */
    void dropBuiltPart(int player);
    /** The plan's root (and scale) becomes the key; the strips are transposed to it. */
    void landKey(const corvel::library::Target& target);
    void showScenesForSong();
    /** Loads the file into the strip and sets its pitch; false when the file is not there. With
        `decoded`, the loader's result for it is placed. */
    bool placeSample(int strip, const juce::String& path, int semitones,
                     const corvel::SampleLoader::Result* decoded = nullptr);
    /** Brings strip i in line with the player it shows. */
    void showPlayerOnStrip(int index);
    void tickStrips(bool refresh);
    /** The strip's input and MIDI badges from the routing tables. */
    void showRouting(int index);
    void pickSample(int index);
    /** Where the sample chooser opens: the last picked sample's folder, else the library folder
        added last that is here, else the music folder. */
    juce::File samplePickerStart() const;
    void openInstrumentMenu(int index, juce::Rectangle<int> screenArea);
    void releaseHeldKeys();
    /** The semitone of a computer-keyboard key code, else -1. */
    static int keySemitone(int keyCode);
};
