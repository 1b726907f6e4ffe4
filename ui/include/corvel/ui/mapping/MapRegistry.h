#pragma once
// Everything a MIDI binding can drive, by a stable text id: the on-screen controls that take part
// in MIDI learn and the actions without a control of their own. Values are normalised to 0..1.
// Filled once while the main window is built; the window owns every widget a target points at
// for as long as the registry lives. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel::ui
{
class Fader;
class HFader;
class IconButton;
class Knob;
class NumField;
class Pill;
class SelectField;
class ViewChip;

enum class MapTargetKind : std::uint8_t
{
    Continuous = 0, // anywhere in 0..1
    Toggle = 1,     // on at 0.5 and above
    Press = 2       // fires only at 0.5 and above
};

class MapRegistry
{
public:
    struct Target
    {
        std::string id;
        std::string name;
        std::string group;
        MapTargetKind kind = MapTargetKind::Continuous;
        std::function<void(float)> set;
        std::function<float()> get;
        const juce::Component* control = nullptr;
    };

    /** Inserts, or replaces the target of a known id in place: its index never changes. */
    void add(std::string id, std::string name, std::string group, MapTargetKind kind, std::function<void(float)> set,
             std::function<float()> get, const juce::Component* control);

    void addFader(std::string id, std::string name, std::string group, Fader& fader);
    void addFader(std::string id, std::string name, std::string group, HFader& fader);
    void addKnob(std::string id, std::string name, std::string group, Knob& knob);
    void addNum(std::string id, std::string name, std::string group, NumField& field);
    void addChoice(std::string id, std::string name, std::string group, SelectField& field);
    void addToggle(std::string id, std::string name, std::string group, Pill& pill);
    void addToggle(std::string id, std::string name, std::string group, ViewChip& chip);
    void addToggle(std::string id, std::string name, std::string group, IconButton& button);
    void addPress(std::string id, std::string name, std::string group, Pill& pill);
    void addPress(std::string id, std::string name, std::string group, ViewChip& chip);
    void addPress(std::string id, std::string name, std::string group, IconButton& button);
    /** A Press target without a control or a reading. */
    void addAction(std::string id, std::string name, std::string group, std::function<void()> action);

    const Target* find(const std::string& id) const;
    /** The target registered for a control (the last one when several share it), or null. */
    const Target* findByControl(const juce::Component* control) const;

    /** Drives a target as its kind says; unknown ids and empty setters do nothing. */
    void set(const std::string& id, float v) const;
    /** The reading clamped to 0..1; 0 for unknown ids and targets without a reading. */
    float value(const std::string& id) const;
    bool isDiscrete(const std::string& id) const;

    const std::vector<Target>& targets() const { return entries; }

    /** The choice index a normalised value picks among `count` items (-1 when there are none). */
    static int choiceIndex(float v, int count);

private:
    std::vector<Target> entries;
    std::unordered_map<std::string, std::size_t> byId;
    std::unordered_map<const juce::Component*, std::size_t> byControl;

    /** Toggle or Press on a widget's on state and its click. */
    void addSwitch(std::string id, std::string name, std::string group, MapTargetKind kind, std::function<bool()> isOn,
                   std::function<void()>* click, const juce::Component* control);
};
} // namespace corvel::ui
