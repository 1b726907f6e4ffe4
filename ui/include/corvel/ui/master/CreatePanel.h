#pragma once
// The "CREATE SETTINGS" drop-down under the top bar: which strips of the shown bank the next
// CREATE touches and how, loop or song, tempo and key kept, and a RENDER of the switched-on
// players whose files GRAB drags into another program. It edits the window's CreateSettings in
// place and never starts a build. Message thread only.

#include "corvel/ai/CreateSettings.h"
#include "corvel/render/RenderKind.h"
#include "corvel/ui/strip/InstrumentMenu.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvel::library
{
struct UserVocab;
}

namespace corvel::ui
{
class CreatePanel : public juce::Component, public juce::DragAndDropContainer
{
public:
    static constexpr int kWidth = 721, kHeight = 359;
    static constexpr int kSlots = 8, kSections = 6, kFills = 6;

    /** The rendered files as a drag source: drags them out to other programs. */
    class GrabButton : public juce::Component
    {
    public:
        GrabButton();
        juce::StringArray files;
        bool dragStarted = false;

        juce::String caption() const;
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
    };

    /** Six level columns 0..5, one per section kind. */
    class EnergyBars : public juce::Component
    {
    public:
        static constexpr int kColumnWidth = 10, kPitch = 13;
        std::function<void(int column, int level)> onLevel;
        std::array<int, kSections> values{};
        bool enabled = false;

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;

    private:
        void setFrom(juce::Point<int> at);
    };

    /** The instrument pop-up; the panel opens it through this, so a test can answer it. */
    using MenuOpener = std::function<void(juce::Component& owner, juce::Rectangle<int> screenArea, int family,
                                          int instrument, const std::string& name, MenuTop top,
                                          const library::UserVocab* vocab, InstrumentPick pick, int strip)>;
    using RenderDone = std::function<void(juce::StringArray files, juce::String message)>;

    CreatePanel();
    ~CreatePanel() override;

    std::function<int(int slot)> instrumentOf;
    std::function<int(int slot)> familyOf;
    std::function<std::string(int slot)> userInstrumentOf;
    std::function<void()> onChange;
    std::function<void()> onClose;
    std::function<void(std::vector<int> slots, int kind, RenderDone done)> onRender;
    MenuOpener openMenu = showInstrumentMenu;

    void setSettings(CreateSettings* settings);
    void setVocabulary(const library::UserVocab* vocab);
    /** Every caption and state from the settings. */
    void refresh();
    /** RENDER: hands the switched-on slots to onRender and waits for its done. */
    void startRender();

    int renderKind = RenderKind::Audio;
    bool isRenderBusy() const { return renderBusy; }
    const juce::String& status() const { return statusText; }
    const juce::StringArray& files() const { return renderedFiles; }
    /** "8 on · 8 AI"; empty without settings. */
    juce::String summary() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The parts, for the window's hooks and for tests.
    Pill& switchPill(int slot) { return *rows[(size_t) slot].onOff; }
    Pill& instrumentButton(int slot) { return *rows[(size_t) slot].instrument; }
    Pill& modePill(int slot, int mode) { return *rows[(size_t) slot].modes[(size_t) mode]; }
    Pill& allOnPill() { return *allOn; }
    Pill& allOffPill() { return *allOff; }
    Pill& everyModePill(int mode) { return *everyMode[(size_t) mode]; }
    Pill& keepBpmPill() { return *keepBpm; }
    Pill& keepKeyPill() { return *keepKey; }
    Pill& loopPill() { return *loop; }
    Pill& songPill() { return *song; }
    Pill& sectionPill(int kind) { return *sections[(size_t) kind]; }
    Pill& fillPill(int n) { return *fills[(size_t) n - 1]; }
    Pill& outputPill(int kind) { return *outputs[(size_t) kind]; }
    Pill& renderPill() { return *render; }
    GrabButton& grabButton() { return *grab; }
    IconButton& closeButton() { return *close; }
    EnergyBars& energyBars() { return *energy; }

    /** Where paint fills and writes, from the last layout. */
    struct Areas
    {
        juce::Rectangle<int> header, bottom, title, summary, everyPlayer, energyLabel, seam, status;
        std::array<juce::Rectangle<int>, 3> headings;
        std::array<juce::Rectangle<int>, 4> controlRows;
        std::array<juce::Rectangle<int>, kSlots> cells;
    };
    const Areas& areas() const { return layout; }

private:
    struct Row
    {
        std::unique_ptr<Pill> onOff, instrument;
        std::array<std::unique_ptr<Pill>, 3> modes;
    };

    CreateSettings* settings = nullptr;
    const library::UserVocab* vocabulary = nullptr;
    std::array<Row, kSlots> rows;
    std::unique_ptr<Pill> allOn, allOff;
    std::array<std::unique_ptr<Pill>, 3> everyMode;
    std::unique_ptr<Pill> keepBpm, keepKey;
    std::array<std::unique_ptr<Pill>, 3> outputs; // by render kind
    std::unique_ptr<Pill> render;
    std::unique_ptr<GrabButton> grab;
    std::unique_ptr<IconButton> close;
    std::unique_ptr<Pill> loop, song;
    std::array<std::unique_ptr<Pill>, kSections> sections;
    std::unique_ptr<EnergyBars> energy;
    std::array<std::unique_ptr<Pill>, kFills> fills;

    bool renderBusy = false;
    juce::String statusText;
    juce::StringArray renderedFiles;
    Areas layout;

    Pill& addPill(std::unique_ptr<Pill>& slot, const juce::String& caption, juce::Colour colour);
    void build();
    /** Runs `change` on the settings, then forgets the files, refreshes and tells the owner. */
    void edit(const std::function<void(CreateSettings&)>& change);
    void pickInstrument(int slot);
    void refreshRow(int slot);
    /** The strip's own instrument label, else its family's name, else "-". */
    juce::String stripInstrumentText(int slot) const;
    void layoutRows();

    JUCE_DECLARE_WEAK_REFERENCEABLE(CreatePanel)
};
} // namespace corvel::ui
