#include "corvel/ui/settings/AudioPage.h"

#include "corvel/ui/widgets/Painters.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
const juce::String kNone = juce::String::fromUTF8("— none —");
const juce::String kDefault = juce::String::fromUTF8("— default —");
const juce::String kDot = juce::String::fromUTF8(" · ");

bool routed(const InputMatrix& inputs, int player) { return inputs.route(player).first >= 0; }
} // namespace

juce::String AudioPage::monoLabel(int first, const juce::StringArray& channelNames)
{
    const auto number = juce::String(first + 1);
    const auto name = channelNames[first].trim();
    return "IN " + number + (name.isNotEmpty() && name != number ? kDot + name : juce::String());
}

juce::String AudioPage::pairLabel(int first) { return "IN " + juce::String(first + 1) + "+" + juce::String(first + 2); }

AudioPage::MeterBar AudioPage::meterBar(juce::Rectangle<int> meter, float level)
{
    if (level < 0.0f)
        return {};
    const float l = std::min(level, 1.0f);
    if (l <= 0.0005f)
        return {};
    const auto inside = meter.reduced(1);
    const int width = juce::roundToInt(std::sqrt(l) * (float) (meter.getWidth() - 2));
    const auto& p = theme::colours();
    return { inside.withWidth(width), l >= 0.99f ? p.red : l > 0.7f ? p.yellow : p.green };
}

AudioPage::AudioPage(juce::AudioDeviceManager& d, InputMatrix& table) : devices(d), inputs(table)
{
    addAndMakeVisible(defaultChoice);
    muteAllButton.setFontSize(10.0f);
    addAndMakeVisible(muteAllButton);
    defaultChoice.onChange = [this](int index) { chooseDefault(index); };
    muteAllButton.onClick = [this] {
        inputs.clearHear();
        refresh();
    };
    for (int p = 0; p < InputMatrix::kPlayers; ++p)
    {
        auto& choice = playerChoices[(size_t) p];
        choice = std::make_unique<SelectField>(theme::colours().blue);
        choice->onChange = [this, p](int index) { choosePlayer(p, index); };
        addAndMakeVisible(*choice);
        auto& hear = hearButtons[(size_t) p];
        hear = std::make_unique<Pill>("HEAR", theme::colours().green);
        hear->setFontSize(10.0f);
        hear->onClick = [this, p] {
            inputs.setHear(p, ! inputs.isHeard(p));
            refresh();
        };
        addAndMakeVisible(*hear);
    }
    refresh();
}

ChannelPair AudioPage::pairAt(int index, int offset) const
{
    const int j = index - offset;
    const int n = channels;
    if (j >= 1 && j <= n)
        return { j - 1, false };
    if (j > n && j <= 2 * n - 1)
        return { j - n - 1, true };
    return {};
}

void AudioPage::chooseDefault(int index)
{
    inputs.setDefault(pairAt(index, 0)); // rebuilds the routes only on a change
    inputs.save();
    refresh();
}

void AudioPage::choosePlayer(int player, int index)
{
    // Both rebuild the routes; following the default again changes nothing, yet the table is saved.
    if (index == 0)
        inputs.setFollowsDefault(player);
    else
        inputs.setLink(player, pairAt(index, 1));
    inputs.save();
    refresh();
}

bool AudioPage::computeHearing() const { return inputs.anyHeard(); }

void AudioPage::refresh()
{
    auto* device = devices.getCurrentAudioDevice();
    channels = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    const auto names = device != nullptr ? device->getInputChannelNames() : juce::StringArray();
    // A new count clears every HEAR and, on a first run, picks the first input as the default.
    inputs.setChannelCount(juce::jlimit(0, InputMatrix::kMaxChannels, channels));

    const int n = channels;
    juce::StringArray defaults{ kNone };
    for (int k = 0; k < n; ++k)
        defaults.add(monoLabel(k, names));
    for (int k = 0; k + 1 < n; ++k)
        defaults.add(pairLabel(k));
    juce::StringArray items{ kDefault };
    items.addArray(defaults);

    defaultChoice.setItems(defaults);
    const auto d = inputs.defaultInput();
    defaultChoice.setSelected(d.first < 0 ? 0 : d.stereo ? n + d.first + 1 : d.first + 1);

    for (int p = 0; p < InputMatrix::kPlayers; ++p)
    {
        auto& choice = *playerChoices[(size_t) p];
        const auto link = inputs.link(p);
        const bool follows = inputs.followsDefault(p);
        if (! follows && link.first >= 0 && ! routed(inputs, p))
        {
            auto lost = items;
            lost.add((link.stereo ? pairLabel(link.first) : monoLabel(link.first, {})) + kDot + "NOT CONNECTED");
            choice.setItems(lost);
            choice.setSelected(lost.size() - 1);
        }
        else
        {
            choice.setItems(items);
            choice.setSelected(follows ? 0 : link.first < 0 ? 1 : link.stereo ? link.first + n + 2 : link.first + 2);
        }
        auto& hear = *hearButtons[(size_t) p];
        hear.enabled = routed(inputs, p);
        hear.setLit(hear.enabled && inputs.isHeard(p));
        hear.repaint();
    }
    hearing = computeHearing();
    muteAllButton.setLit(hearing);
    repaint();
}

void AudioPage::tick()
{
    for (int p = 0; p < InputMatrix::kPlayers; ++p)
        hearButtons[(size_t) p]->setLit(routed(inputs, p) && inputs.isHeard(p));
    const bool now = computeHearing();
    if (now != hearing)
    {
        hearing = now;
        muteAllButton.setLit(hearing);
    }
    repaint();
}

juce::String AudioPage::statusText() const
{
    if (channels <= 0)
        return juce::String::fromUTF8("NO INPUTS — CHECK THE AUDIO DEVICE TAB");
    return juce::String(channels) + " INPUT" + (channels == 1 ? "" : "S") + " AVAILABLE";
}

void AudioPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    const int b = area.getWidth();
    auto top = area.removeFromTop(10);
    defaultLabel = top;
    statusBox = top.removeFromRight(juce::jmin(b, 260));
    area.removeFromTop(4);
    auto row = area.removeFromTop(26);
    defaultChoice.setBounds(row.removeFromLeft(juce::jmin(b / 2, 300)));
    row.removeFromLeft(12);
    hintBox = row.withSizeKeepingCentre(row.getWidth(), 14);
    area.removeFromTop(14);
    auto glueRow = area.removeFromTop(10);
    glueLabel = glueRow.removeFromLeft(60);
    glueRow.removeFromLeft(10);
    const auto muteArea = glueRow.removeFromRight(juce::jmin(96, glueRow.getWidth()));
    monitorBox = glueRow;
    muteAllButton.setBounds(muteArea.withSizeKeepingCentre(88, 18));
    area.removeFromTop(6);
    separator = area.removeFromTop(1);
    area.removeFromTop(10);

    columns.layOut(area);
    for (size_t p = 0; p < (size_t) InputMatrix::kPlayers; ++p)
    {
        auto line = columns.rows[p];
        hearButtons[p]->setBounds(line.removeFromRight(44).withSizeKeepingCentre(44, 18));
        playerChoices[p]->setBounds(line.removeFromLeft(juce::jmax(0, columns.columnWidth - 124)));
        line.removeFromLeft(6);
        meters[p] = line.removeFromLeft(40).withSizeKeepingCentre(40, 8);
    }
}

void AudioPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.window);
    const auto label = [&](const juce::String& text, juce::Rectangle<int> r) {
        theme::drawLabel(g, text, r, p.textFaint, juce::Justification::centredLeft);
    };
    label("DEFAULT INPUT", defaultLabel);
    label("GLUE", glueLabel);

    g.setColour(p.textDim);
    g.setFont(theme::uiFont(11.0f, juce::Font::plain));
    g.drawText("Every player uses this unless you glue it to something else.", hintBox,
               juce::Justification::centredLeft, true);

    g.setColour(channels > 0 ? p.textFaint : p.amber);
    g.setFont(theme::monoFont(10.0f, juce::Font::bold));
    g.drawText(statusText(), statusBox, juce::Justification::centredRight, true);

    g.setColour(p.divider);
    g.fillRect(separator);

    if (hearing)
    {
        g.setColour(p.green);
        g.drawText(juce::String::fromUTF8("MONITORING — MUTES WHEN THIS WINDOW CLOSES"), monitorBox,
                   juce::Justification::centredLeft, true);
    }

    std::array<bool, InputMatrix::kPlayers> routes{};
    for (int i = 0; i < InputMatrix::kPlayers; ++i)
        routes[(size_t) i] = routed(inputs, i);
    columns.paint(g, routes);
    for (int i = 0; i < InputMatrix::kPlayers; ++i)
    {
        const bool hasRoute = routes[(size_t) i];
        g.setColour(p.field);
        g.fillRect(meters[(size_t) i]);
        if (hasRoute)
        {
            const auto bar = meterBar(meters[(size_t) i], inputs.peak(i));
            if (! bar.area.isEmpty())
            {
                g.setColour(bar.colour);
                g.fillRect(bar.area);
            }
        }
    }
}
} // namespace corvel::ui
