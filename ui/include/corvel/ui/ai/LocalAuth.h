#pragma once
// The desktop unlock in front of the AI settings. Linux has no unlock service to ask, so the
// answer is always yes; the keys themselves are protected by the sealed key store.

#include <juce_core/juce_core.h>

#include <functional>

namespace corvel::ui::localauth
{
/** Posts done(true) through the message queue, never calling it before returning. The reason is
    what a real unlock prompt would show; it is not used here. */
void authenticate(const juce::String& reason, std::function<void(bool)> done);
} // namespace corvel::ui::localauth
