// The main of every test executable: GoogleTest plus a JUCE message manager, so tests can use
// timers, async calls and off-screen components. A real window needs JUCE's own X error
// handlers, which JUCE only installs for a standalone app; the null factory below makes JUCE
// treat the test process as one.

#include "AudioTestEnv.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Engines render on the audio thread alone unless a test asks for workers: a live render
    // leaves out a player whose worker the loaded test machine keeps waiting past the block,
    // which a test comparing samples would take for a fault.
    setenv("CORVEL_RENDER_WORKERS", "0", 0);
    // Without a display of its own the run has none: JUCE would fall back on ":0.0", someone
    // else's screen when there is one. Tests that need a display skip (CORVEL_NEEDS_DISPLAY).
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == 0)
        setenv("DISPLAY", corvel::test::kNoDisplay, 1);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    return RUN_ALL_TESTS();
}
