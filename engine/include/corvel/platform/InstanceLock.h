#pragma once
// One running copy per musician: a lock held on a file in the app-data folder for as long as
// the process runs. It belongs to the user and the folder, so another account, or the same one
// with another XDG_CONFIG_HOME, runs a copy of its own; nothing outside the folder (no shared
// temporary folder another user could hold a lock in) can keep Corvel from starting.

#include <juce_core/juce_core.h>

namespace corvel::platform
{
class InstanceLock
{
public:
    /** Tries once, without waiting, to take the lock on `folder`/"instance.lock" (the folder and
        the file are created when missing, the file readable by its owner only). */
    explicit InstanceLock(const juce::File& folder);
    /** Releases the lock; the file stays for the next start. */
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class State
    {
        held,          // this process holds it
        heldElsewhere, // another process holds it: a copy with this folder is running
        unavailable,   // the file could not be opened or locked: nobody can tell
    };
    State state() const { return current; }

    /** Why the state is unavailable, for the log; empty otherwise. */
    const juce::String& problem() const { return why; }

    static constexpr const char* kFileName = "instance.lock";

private:
    int fd = -1;
    State current = State::unavailable;
    juce::String why;
};
} // namespace corvel::platform
