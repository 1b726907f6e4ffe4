#pragma once
// The musician's controller bindings: which incoming controller message drives which on-screen
// control (by its registry id), over which range, with which encoding and takeover; the size of
// the pad window; and MIDI learn. Kept in "midi-map.json".
//
// Owned and changed on the message thread. The MIDI input thread reads only whether a learn is
// armed and which notes are bound on which device, to decide which notes the map takes from
// the players; each of those is an atomic, and the note bits are rebuilt word by word, so a
// reader sees every bit either as it was or as it becomes.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvel::ui
{
enum class MidiMapType : std::uint8_t
{
    Cc = 0,
    Note = 1,
    Bend = 2,
    Pressure = 3
};

enum class MidiEncoding : std::uint8_t
{
    Absolute = 0,
    SignedBit = 1, // relative: low six bits the count, bit 64 the sign
    BinOffset = 2, // relative: 64 is no move
    TwosComp = 3   // relative: 64..127 count down from 0
};

class MidiMap
{
public:
    static constexpr int kDevices = 8;
    static constexpr int kNotes = 128;
    static constexpr std::uint8_t kPressToggle = 0;
    static constexpr std::uint8_t kPressMomentary = 1;
    static constexpr float kDefaultStep = 1.0f / 128.0f;
    static constexpr float kMinStep = 1.0f / 1024.0f;
    static constexpr float kMaxStep = 0.5f;

    /** One incoming message as the map sees it. The router and its ring keep this layout. */
    struct Event
    {
        static constexpr int32_t kController = int32_t(MidiMapType::Cc);
        static constexpr int32_t kNote = int32_t(MidiMapType::Note);
        static constexpr int32_t kPitchBend = int32_t(MidiMapType::Bend);
        static constexpr int32_t kPressure = int32_t(MidiMapType::Pressure);

        int32_t device = 0;  // the input's index among the open inputs; -1 when not one of them
        int32_t channel = 0; // 1..16; 0 for system messages
        int32_t type = kController;
        int32_t number = 0;   // controller or note number; 0 for bend and pressure
        int32_t value = 0;    // controller value, velocity, 14-bit bend (0..16383) or pressure
        bool release = false; // a note-off, or a note-on with velocity 0
    };

    struct Binding
    {
        // Kept in the file.
        std::string device;  // the input's name; empty listens to every input
        int32_t channel = 0; // 0 any, else 1..16
        MidiMapType type = MidiMapType::Cc;
        int32_t number = 0; // compared for cc and note only
        std::string target;
        float min = 0.0f; // target value at the controller's low end
        float max = 1.0f; // at its high end; may lie below min
        bool invert = false;
        MidiEncoding encoding = MidiEncoding::Absolute;
        std::uint8_t press = kPressToggle;
        float step = kDefaultStep; // relative encodings: the move per detent

        // This run only.
        bool engaged = false; // takeover done
        float lastValue = 0.0f;
        bool hasLastValue = false;
        int32_t encoderLikeCount = 0; // absolute cc values that look like an encoder's
        int32_t otherValueCount = 0;
        bool discrete = false; // a Toggle or Press target never waits for pickup
    };

    struct Action
    {
        std::string target;
        float value = 0.0f;
        bool fromNote = false;
        int32_t bindingIndex = 0;
    };

    using CurrentValue = std::function<float(const std::string&)>;
    using DiscreteTest = std::function<bool(const std::string&)>;

    MidiMap() = default;
    MidiMap(const MidiMap&) = delete;
    MidiMap& operator=(const MidiMap&) = delete;

    // ---- MIDI input thread (and any other) ----
    /** True from the start of a learn until it completes or is cancelled: every note goes to
        the map then, so a key pressed to learn it does not also play. */
    bool learnArmed() const { return armed.load(std::memory_order_relaxed); }
    /** Whether a note binding listens to this note on this device (0..7). */
    bool isNoteBound(int device, int note) const;

    // ---- message thread ----
    /** Turns one event into actions, or completes a pending learn. `out` is cleared first. True
        while learning, else when a binding matched. */
    bool handle(const Event& ev, const CurrentValue& currentValue, std::vector<Action>& out);

    void startLearn(const std::string& id);
    void cancelLearn();
    bool learning() const { return learningNow; }
    const std::string& learnTarget() const { return learnId; }

    /** Replaces every binding of `target` with one listening to `partial`'s message. */
    int assign(const Binding& partial, const std::string& target);
    void removeTarget(const std::string& id);
    void removeAt(int index);
    void clearAll();

    const std::vector<Binding>& bindings() const { return list; }
    /** Null when out of range. A change of a binding's device, type or number needs
        rebuildNoteMask. */
    Binding* bindingAt(int index);
    const Binding* bindingAt(int index) const;
    int indexOfTarget(const std::string& id) const;

    /** The names of the router's open inputs, in its order; set whenever inputs open. */
    void setDeviceNames(std::vector<std::string> names);
    const std::vector<std::string>& deviceNames() const { return devices; }

    /** False (the default) picks a control up where it stands; true jumps to the controller. */
    bool takeoverJump = false;
    void applyTakeover();

    void setPadSize(int rows, int cols);
    int padRows() const { return rows; }
    int padCols() const { return cols; }

    void setDiscreteTest(DiscreteTest test);

    /** Where the control would be if it followed its controller, while the target's first
        binding waits for pickup. */
    bool pickupPosition(const std::string& target, float& out) const;

    /** "CC 74", "C3 ch10", "BEND", "PRESS". */
    static std::string describe(const Binding& b);
    /** The target's first binding described; empty when it has none. */
    std::string bindingLabel(const std::string& target) const;
    /** "C", "C#", ... with the octave: 0 is "C-2", 60 "C3", 127 "G8". */
    static std::string noteName(int note);

    void rebuildNoteMask();

    /** "midi-map.json" in the app-data folder. */
    static juce::File file();
    /** Through "midi-map.json.tmp" and one rename; false, with the old file kept, on failure. */
    bool save() const;
    /** Leaves the map as it is unless the file holds a JSON object. */
    void load();
    /** A map file was read as a JSON object. */
    bool loaded() const { return wasLoaded; }

    /** The bindings, takeover and pad window as the file holds them. */
    juce::var toJson() const;
    /** Reads a parsed file; false, with nothing changed, unless it is a JSON object. */
    bool fromJson(const juce::var& root, const juce::String& source = "midi-map.json");

private:
    bool matches(const Binding& b, const Event& ev) const;
    int deviceIndex(const std::string& name) const;
    void actNote(Binding& b, const Event& ev, float current, Action& a) const;
    bool actValue(Binding& b, const Event& ev, float current, Action& a) const;

    std::vector<Binding> list;
    std::vector<std::string> devices;
    int rows = 4, cols = 4;
    bool learningNow = false;
    std::string learnId;
    DiscreteTest discreteTest;
    bool wasLoaded = false;

    std::atomic<bool> armed{ false };
    std::atomic<uint64_t> noteBits[kDevices][2] = {};
};
} // namespace corvel::ui
