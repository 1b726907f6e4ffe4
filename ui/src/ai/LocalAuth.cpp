#include "corvel/ui/ai/LocalAuth.h"

#include <juce_events/juce_events.h>

namespace corvel::ui::localauth
{
void authenticate(const juce::String&, std::function<void(bool)> done)
{
    juce::MessageManager::callAsync([done = std::move(done)] {
        if (done)
            done(true);
    });
}
} // namespace corvel::ui::localauth
