#pragma once
// Test processes take turns to open and close JACK clients: libjack 1.9.21 can hang inside
// jack_client_close when other clients register or leave at the same moment (the notification
// thread is stopped while it holds a lock), and JUCE opens and closes one client just to scan.

#include <juce_core/juce_core.h>

namespace corvel::test
{
class JackClientTurn
{
public:
    /** Waits up to 20 s for the turn; a holder that hangs is not waited for longer. */
    JackClientTurn() { held = lock.enter(20000); }
    ~JackClientTurn()
    {
        if (held)
            lock.exit();
    }
    JackClientTurn(const JackClientTurn&) = delete;
    JackClientTurn& operator=(const JackClientTurn&) = delete;

private:
    juce::InterProcessLock lock{ "corvel-jack-clients" };
    bool held = false;
};
} // namespace corvel::test
