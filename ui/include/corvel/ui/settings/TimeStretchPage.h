#pragma once
// The TIME-STRETCH settings page: the project-wide stretch engine and its settings. There is no
// separate project value: every control writes the same value into all 24 players, and the page
// shows player 1's. PIPELINE is the latency the chosen settings cost. Rubber Band runs the
// stretch: WINDOW picks its window and COMPENSATE its formant preservation; the fields it has
// no counterpart for are shown, disabled, with the values the project holds.

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace corvel
{
class Engine;
}

namespace corvel::ui
{
class TimeStretchPage : public juce::Component
{
public:
    explicit TimeStretchPage(Engine& engine);

    /** Gives all 24 players this engine and lights its pill. */
    void choose(StretchEngine value);

    /** "2048 frames  ·  42.7 ms" (at 48 kHz). */
    static juce::String pipelineText(int frames);
    const juce::String& pipeline() const { return pipelineLine; }

    /** Shows player 1's values again (a project may have been opened since). */
    void readPlayers();

    struct EnginePill
    {
        StretchEngine value;
        std::unique_ptr<Pill> pill;
    };
    const std::vector<EnginePill>& enginePills() const { return engines; }

    NumField window, hop, tonality, formant, base;
    Pill compensate;
    /** HOP, TONALITY, FORMANT and BASE: nothing in this build reads them. */
    std::array<NumField*, 4> unusedFields();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    Engine& engine;
    std::vector<EnginePill> engines;
    juce::String pipelineLine;
    juce::Rectangle<int> availableLabel, pipelineLabel, pipelineBox, headingLabel, unusedBox, explanationBox;
    juce::Rectangle<int> columnLabels[5];

    template <typename Write>
    void writeAll(Write write);
    void updatePipeline();
};
} // namespace corvel::ui
