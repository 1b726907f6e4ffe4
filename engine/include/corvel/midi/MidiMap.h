#pragma once
// The MIDI-learn bindings as far as the MIDI router reads them: whether learn is waiting for a
// message, and which notes are bound on which device. The MIDI input thread reads both while
// the message thread changes them, so each is an atomic.

#include <atomic>
#include <cstdint>

namespace corvel::ui
{
class MidiMap
{
public:
    static constexpr int kDevices = 8;
    static constexpr int kNotes = 128;

    /** One incoming message as the learn layer sees it. */
    struct Event
    {
        static constexpr int32_t kController = 0;
        static constexpr int32_t kNote = 1;
        static constexpr int32_t kPitchBend = 2;
        static constexpr int32_t kPressure = 3;

        int32_t device = 0;  // the input's index among the open inputs
        int32_t channel = 0; // 1..16; 0 for system messages
        int32_t type = kController;
        int32_t number = 0;  // controller or note number; 0 for bend and pressure
        int32_t value = 0;   // controller value, velocity, 14-bit bend (0..16383) or pressure
        bool release = false; // a note-off, or a note-on with velocity 0
    };

    MidiMap() = default;
    MidiMap(const MidiMap&) = delete;
    MidiMap& operator=(const MidiMap&) = delete;

    bool isLearning() const { return learning.load(std::memory_order_relaxed); }
    void setLearning(bool on) { learning.store(on, std::memory_order_relaxed); }

    /** Whether a note binding exists for this note on this device (0..7). */
    bool hasNoteBinding(int device, int note) const
    {
        if (! valid(device, note))
            return false;
        return (noteBits[device][note / 64].load(std::memory_order_relaxed) >> (note % 64)) & 1u;
    }

    void setNoteBinding(int device, int note, bool bound)
    {
        if (! valid(device, note))
            return;
        const uint64_t bit = uint64_t(1) << (note % 64);
        auto& word = noteBits[device][note / 64];
        if (bound)
            word.fetch_or(bit, std::memory_order_relaxed);
        else
            word.fetch_and(~bit, std::memory_order_relaxed);
    }

private:
    static bool valid(int device, int note) { return device >= 0 && device < kDevices && note >= 0 && note < kNotes; }

    std::atomic<bool> learning{ false };
    std::atomic<uint64_t> noteBits[kDevices][2] = {};
};
} // namespace corvel::ui
