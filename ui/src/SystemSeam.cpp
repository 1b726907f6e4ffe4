#include "corvel/ui/SystemSeam.h"

namespace corvel::ui
{
namespace
{
class RealSystem : public SystemSeam
{
public:
    void copyToClipboard(const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard(text); }
    juce::String clipboardText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};

RealSystem realSystem;
SystemSeam* installed = &realSystem;
} // namespace

SystemSeam& systemSeam()
{
    return *installed;
}

ScopedSystem::ScopedSystem(SystemSeam& seam) : previous(installed)
{
    installed = &seam;
}

ScopedSystem::~ScopedSystem()
{
    installed = previous;
}
} // namespace corvel::ui
