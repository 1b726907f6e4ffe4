#include "corvel/ui/settings/TimeStretchPage.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr int kRate = 48000;

struct EngineEntry
{
    StretchEngine value;
    const char* caption;
};
// Pitch is chosen per strip (its PITCH pill); Rubber Band is the one time-stretcher built in.
const EngineEntry kEngines[] = { { kSignalsmith, "RUBBER BAND" } };

const char* const kColumnNames[5] = { "WINDOW", "HOP", "TONALITY", "FORMANT", "BASE" };

// Rubber Band's faster engine, the one players run, has no hop, no tonality limit, no formant
// shift of its own (its formant scale works on the finer engine only) and no formant base.
const char* const kUnusedLine = "HOP, TONALITY, FORMANT and BASE have no counterpart in Rubber Band's faster engine, "
                                "which the players run: kept with the project, not used.";

const char* const kExplanation
    = "The project default. Each strip's PITCH pill overrides it for that player and puts that one on the turntable "
      "— speed and pitch together, no pipeline at all.\n\n"
      "PIPELINE is what the chosen settings cost. It is compensated, not merely reported: a launch is pre-rolled by "
      "exactly this, and the read head runs this far ahead of what you hear, so the loop lands on the bar whatever you "
      "set here.\n\n"
      "Time-stretch runs on Rubber Band, its faster engine. WINDOW is the trade: from 8192 up Rubber Band takes its long "
      "window, smoother on held sounds and costing latency; below 8192 its standard window, tighter on transients. "
      "Crossing 8192 rebuilds the stretcher. Rubber Band's short window is left out: it widens by itself when a loop "
      "plays much faster than its own tempo.\n"
      "COMPENSATE keeps the formants in place when a strip is transposed, which is what stops a shifted vocal sounding "
      "like a chipmunk. It does nothing until something is transposed.";

int toMultipleOf128(float value) { return (int) std::round(value / 128.0f) * 128; }

juce::String integerPart(float v) { return juce::String((int) v); }
} // namespace

TimeStretchPage::TimeStretchPage(Engine& e)
    : window(512.0f, 16384.0f, 24.0f, theme::colours().blue), hop(128.0f, 4096.0f, 8.0f, theme::colours().blue),
      tonality(0.0f, 1.0f, 0.004f, theme::colours().blue), formant(-12.0f, 12.0f, 0.06f, theme::colours().blue),
      base(0.0f, 800.0f, 2.0f, theme::colours().blue), compensate("COMPENSATE", theme::colours().blue), engine(e)
{
    for (const auto& entry : kEngines)
    {
        auto pill = std::make_unique<Pill>(entry.caption, theme::colours().blue);
        pill->onClick = [this, value = entry.value] { choose(value); };
        addAndMakeVisible(*pill);
        engines.push_back({ entry.value, std::move(pill) });
    }

    window.valueText = integerPart;
    hop.valueText = integerPart;
    tonality.valueText = [](float v) { return v <= 0.0f ? juce::String("OFF") : juce::String(v, 2); };
    formant.valueText = [](float v) { return juce::String(v, 1) + " st"; };
    base.valueText = [](float v) { return v < 1.0f ? juce::String("AUTO") : juce::String((int) v) + " Hz"; };
    window.doubleClickValue = 4096.0f;
    hop.doubleClickValue = 1024.0f;
    tonality.doubleClickValue = 0.0f;
    formant.doubleClickValue = 0.0f;
    base.doubleClickValue = 0.0f;

    window.onChange = [this](float v) {
        writeAll([block = toMultipleOf128(v)](PlayerState& p) { p.sigBlock.store(block); });
        updatePipeline();
    };
    hop.onChange = [this](float v) {
        writeAll([interval = toMultipleOf128(v)](PlayerState& p) { p.sigInterval.store(interval); });
        updatePipeline();
    };
    tonality.onChange = [this](float v) { writeAll([v](PlayerState& p) { p.sigTonality.store(v); }); };
    formant.onChange = [this](float v) { writeAll([v](PlayerState& p) { p.sigFormant.store(v); }); };
    base.onChange = [this](float v) { writeAll([v](PlayerState& p) { p.sigFormantBase.store(v); }); };
    compensate.onClick = [this] {
        const bool on = ! compensate.isLit();
        compensate.setLit(on);
        writeAll([on](PlayerState& p) { p.sigFormantComp.store(on); });
    };
    for (auto* c : std::initializer_list<juce::Component*>{ &window, &hop, &tonality, &formant, &base, &compensate })
        addAndMakeVisible(*c);
    // Shown with the values the project holds, but out of reach: nothing in this build reads them.
    for (auto* unused : unusedFields())
    {
        unused->setEnabled(false);
        unused->locked = true;
    }

    // Building the page writes nothing: the players' engines stay as the project has them.
    readPlayers();
}

template <typename Write>
void TimeStretchPage::writeAll(Write write)
{
    for (int i = 0; i < Engine::kPlayers; ++i)
        write(engine.player(i));
}

void TimeStretchPage::readPlayers()
{
    const auto& first = engine.player(0);
    // The factory makes the time-stretcher for every engine but plain resampling.
    const bool stretching = first.engine.load() != kPitch;
    for (auto& entry : engines)
        entry.pill->setLit(stretching && entry.value == kSignalsmith);
    window.setValue((float) first.sigBlock.load(), false);
    hop.setValue((float) first.sigInterval.load(), false);
    tonality.setValue(first.sigTonality.load(), false);
    formant.setValue(first.sigFormant.load(), false);
    base.setValue(first.sigFormantBase.load(), false);
    compensate.setLit(first.sigFormantComp.load());
    for (auto* field : { &window, &hop, &tonality, &formant, &base })
        field->repaint();
    updatePipeline();
}

std::array<NumField*, 4> TimeStretchPage::unusedFields() { return { &hop, &tonality, &formant, &base }; }

void TimeStretchPage::choose(StretchEngine value)
{
    writeAll([value](PlayerState& p) { p.engine.store(value); });
    for (auto& entry : engines)
        entry.pill->setLit(entry.value == value);
    updatePipeline();
}

juce::String TimeStretchPage::pipelineText(int frames)
{
    return juce::String(frames) + juce::String::fromUTF8(" frames  ·  ") + juce::String(frames * 1000.0 / kRate, 1)
           + " ms";
}

void TimeStretchPage::updatePipeline()
{
    const auto& first = engine.player(0);
    auto params = first.stretchParams(120.0, kRate, kRate, 0.0f);
    params.engine = first.engine.load();
    const auto stretcher = makeStretcher(kRate, params);
    pipelineLine = pipelineText(stretcher != nullptr ? stretcher->totalLatency() : 0);
    repaint();
}

void TimeStretchPage::visibilityChanged()
{
    if (isVisible())
        readPlayers();
}

void TimeStretchPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    const int b = area.getWidth();
    availableLabel = area.removeFromTop(10);
    area.removeFromTop(8);

    auto pillRow = area.removeFromTop(24);
    const int count = (int) engines.size();
    const int pillWidth = juce::jmin(150, (b - 8 * count + 8) / juce::jmax(1, count));
    for (auto& entry : engines)
    {
        entry.pill->setBounds(pillRow.removeFromLeft(juce::jmin(pillWidth, pillRow.getWidth())));
        pillRow.removeFromLeft(8);
    }

    area.removeFromTop(16);
    pipelineLabel = area.removeFromTop(10);
    area.removeFromTop(2);
    pipelineBox = area.removeFromTop(18);
    area.removeFromTop(14);
    headingLabel = area.removeFromTop(10);
    area.removeFromTop(6);

    auto band = area.removeFromTop(34);
    const int columnWidth = juce::jlimit(60, 92, (b - 40) / 5);
    NumField* fields[5] = { &window, &hop, &tonality, &formant, &base };
    for (int i = 0; i < 5; ++i)
    {
        auto column = band.removeFromLeft(juce::jmin(columnWidth, band.getWidth()));
        band.removeFromLeft(10);
        columnLabels[i] = column.removeFromTop(10);
        column.removeFromTop(2);
        fields[i]->setBounds(column.removeFromTop(22));
    }

    area.removeFromTop(4);
    unusedBox = area.removeFromTop(12);
    area.removeFromTop(8);
    auto compensateRow = area.removeFromTop(22);
    compensate.setBounds(compensateRow.removeFromLeft(juce::jmin(110, compensateRow.getWidth())));
    area.removeFromTop(16);
    explanationBox = area;
}

void TimeStretchPage::paint(juce::Graphics& g)
{
    const auto faint = theme::colours().textFaint;
    theme::drawLabel(g, "AVAILABLE IN THIS BUILD", availableLabel, faint, juce::Justification::centredLeft);
    theme::drawLabel(g, "PIPELINE", pipelineLabel, faint, juce::Justification::centredLeft);
    theme::drawLabel(g, "RUBBER BAND", headingLabel, faint, juce::Justification::centredLeft);
    for (int i = 0; i < 5; ++i)
        theme::drawLabel(g, kColumnNames[i], columnLabels[i], faint, juce::Justification::centredLeft);

    g.setColour(theme::colours().blue);
    g.setFont(theme::monoFont(12.0f, juce::Font::bold));
    g.drawText(pipelineLine, pipelineBox, juce::Justification::centredLeft, true);

    g.setColour(theme::colours().textDim);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawText(kUnusedLine, unusedBox, juce::Justification::centredLeft, true);
    g.drawFittedText(juce::String::fromUTF8(kExplanation), explanationBox, juce::Justification::topLeft, 20, 0.0f);
}
} // namespace corvel::ui
