#pragma once
// The bar along the bottom of the main window: the master bus as seven sections (SIDECHAIN,
// FILTER, DELAY, REVERB, CLIPPER, COMPRESSOR, LIMITER) of pills, knobs and meters, and the
// MASTER column with the volume fader and, with a live device, the record button, the take's
// time and the WAV/MP3 choice. Knobs and pills write the master state; the audio thread reads
// it each block. Recording itself is the owner's: the button only asks. No timer: the owner
// calls tick. Message thread only.

#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/RecordButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace corvel
{
struct MasterState;
template <typename T>
struct Param;
} // namespace corvel

namespace corvel::ui
{
class MapRegistry;

class MasterFxBar : public juce::Component
{
public:
    static constexpr int kHeight = 80;

    /** How a meter turns its source into a bar height. */
    enum class MeterMode
    {
        level,   // the value
        gain,    // 1 - value: 1 is no reduction
        decibels // -value / 12: 12 dB of reduction fills it
    };

    struct Meter
    {
        juce::String label;
        const std::atomic<float>* source = nullptr;
        MeterMode mode = MeterMode::level;
        float shown = 0.0f;
        juce::Rectangle<int> area;
    };

    struct Device
    {
        juce::String name;
        std::string prefix;
        juce::Colour colour;
        std::vector<std::unique_ptr<Pill>> pills;
        std::vector<std::unique_ptr<Knob>> knobs;
        struct PillId
        {
            std::string id;
            bool press; // cycles through values instead of switching
        };
        std::vector<PillId> pillIds;
        std::vector<std::string> knobIds;
        std::vector<Meter> meters;
        juce::Rectangle<int> bounds;
        int weight = 1;
    };

    explicit MasterFxBar(MasterState& state);
    ~MasterFxBar() override;

    std::function<void()> onRecord;
    std::function<void(bool mp3)> onFormat;
    std::function<double()> elapsed;

    /** Brings every control in line with the master state (after a load or a recall). */
    void refresh();
    /** Meters and the take's time; repaints only what moved. */
    void tick();

    void setRecording(bool on);
    bool isRecording() const { return recording; }
    void showRecordControls();
    bool hasRecordControls() const { return recordControls; }
    void setMp3Available(bool available);
    void setMp3(bool on);
    bool isMp3() const { return mp3; }

    /** The 34 "m." targets (31 without record controls), section by section, then "MASTER". */
    void registerMapTargets(MapRegistry& registry);

    /** A meter's bar height 0..1 for a source value; negative when it shows nothing. */
    static float meterHeight(MeterMode mode, float value);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The parts, for the owner's wiring and for tests.
    const std::vector<std::unique_ptr<Device>>& sections() const { return devices; }
    Device& section(const juce::String& name);
    Knob& knob(const std::string& id);
    Pill& pill(const std::string& id);
    Fader& masterFader() { return *fader; }
    RecordButton& recordButton() { return *record; }
    Pill& formatPill() { return *format; }
    juce::Rectangle<int> elapsedArea() const { return elapsedBox; }
    juce::Rectangle<int> masterArea() const { return masterBox; }
    juce::Rectangle<int> masterTitleArea() const { return masterTitleBox; }
    juce::String elapsedText() const;

private:
    MasterState& master;
    std::vector<std::function<void()>> refreshers;
    std::vector<std::unique_ptr<Device>> devices;
    std::unique_ptr<Fader> fader;
    std::unique_ptr<RecordButton> record;
    std::unique_ptr<Pill> format;
    juce::Rectangle<int> masterBox, masterTitleBox, elapsedBox;
    bool recordControls = false;
    bool recording = false;
    bool mp3 = false;
    bool mp3Available = true;
    int shownSeconds = -1;

    /** One knob bound to a master-state field. */
    struct KnobRow
    {
        const char* suffix;
        const char* label;
        float min, max, defaultValue;
        Param<float> MasterState::*field;
        juce::String (*text)(float);
    };

    Device& addDevice(juce::String name, std::string prefix, juce::Colour colour, int weight);
    void addKnobs(Device& device, std::initializer_list<KnobRow> rows);
    Knob& makeKnob(Device& device, const std::string& suffix, juce::String label, float min, float max,
                   float defaultValue, std::function<juce::String(float)> text);
    void bindLast(Device& device, Param<float>& param);
    Pill& makePill(Device& device, const std::string& suffix, juce::String caption, juce::Colour colour, bool lit,
                   bool press);
    /** A toggle pill on a master switch; `tellsState` keeps its caption "ON" or "OFF". */
    void makeSwitch(Device& device, std::atomic<bool>& flag, juce::Colour colour, const std::string& suffix,
                    juce::String caption, bool tellsState);
    void makeMeter(Device& device, juce::String label, const std::atomic<float>* source, MeterMode mode);
    void layoutSection(Device& device, int titleHeight, int rowHeight);
};
} // namespace corvel::ui
