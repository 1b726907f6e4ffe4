#pragma once
// The RENDER settings page: the 24 players, each loaded one marked RENDER (bounced offline for
// one loop to a WAV file) or COPY (its sample file copied as it is), the destination folder kept
// in "render-folder.txt", and the start button with the worker's progress line. The main window
// sends the CREATE panel's render requests through startRender; they share the folder, the
// worker and the progress line. A request copies all it needs when it starts, so the worker never
// touches live state; the rows read the live player states only for their labels.

#include "corvel/render/RenderKind.h"
#include "corvel/render/RenderWorker.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace corvel
{
class Engine;
class Transport;
} // namespace corvel

namespace corvel::ui
{
class RenderPage : public juce::Component, private juce::Timer
{
public:
    using Job = RenderJob;
    using Worker = RenderWorker;
    using Done = std::function<void(juce::StringArray files, juce::String status)>;

    /** One player's line: number box, name, loop label and the two pills. */
    class Row : public juce::Component
    {
    public:
        explicit Row(int index);

        const int index;
        bool loaded = false;
        bool copyable = false;
        juce::String name;
        juce::String info;
        Pill renderPill;
        Pill copyPill;

        void paint(juce::Graphics& g) override;
        void resized() override;
    };

    RenderPage(Engine& engine, Transport& transport);
    ~RenderPage() override;

    /** Filled by the owner: the session snapshot, and per player 0..23 its sample, the sample's
        display name and its file's full path. */
    std::function<SessionData()> getSession;
    std::function<SamplePtr(int)> getSample;
    std::function<juce::String(int)> getName;
    std::function<juce::String(int)> getPath;

    /** Renders `players` (0..23, in that order) all as `kind`; `onDone` is called once on the
        message thread with the files written and the final status. False, with onDone told why,
        when nothing starts. */
    bool startRender(std::vector<int> players, int kind, Done onDone);
    /** Marks every loaded player RENDER (every copyable one COPY) and starts; only while idle. */
    void startAllLoaded(bool copy);

    void refreshRows();
    /** 0 none, 1 RENDER, 2 COPY; refused for a row not loaded, and COPY for one not copyable. */
    void setRowState(int player, int state);
    void setAll(int state);
    int rowState(int player) const { return states[(size_t) player]; }
    Row& row(int player) { return *rows[(size_t) player]; }

    bool isBusy() const;
    const juce::File& folder() const { return destination; }
    /** The running or last request's worker; null before the first. */
    const Worker* worker() const { return current.get(); }

    /** "render-folder.txt" in the application-data folder. */
    static juce::File folderFile();
    /** The music folder's "Corvel/Renders". */
    static juce::File defaultFolder();

    IconButton folderButton;
    IconButton allRenderButton;
    IconButton allCopyButton;
    IconButton noneButton;
    IconButton startButton;
    IconButton showFolderButton;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    Engine& engine;
    Transport& transport;
    juce::File destination;
    std::array<int, 24> states{};
    std::vector<std::unique_ptr<Row>> rows;
    juce::Component content;
    juce::Viewport list;
    std::unique_ptr<Worker> current;
    Done onDone;
    juce::Rectangle<int> destinationLabel, playersLabel, hint, progress;

    void timerCallback() override;
    /** A finished worker's files and status to the waiting caller, once. */
    void deliverFinished();
    void chooseFolder();
    void startFromRows();
    bool launchJob(const std::vector<int>& players, const std::vector<int>& kinds, Done done);
    void refreshButtons();
    void showRowState(int player);
    double rate() const;
};
} // namespace corvel::ui
