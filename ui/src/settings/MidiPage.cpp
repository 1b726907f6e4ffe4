#include "corvel/ui/settings/MidiPage.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/ui/widgets/Painters.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
const juce::String kNone = juce::String::fromUTF8("— none —");
const juce::String kDot = juce::String::fromUTF8(" · ");

juce::String fromUtf8(const std::string& s) { return corvel::io::decodeUtf8(s); }
} // namespace

juce::String MidiPage::channelLabel(int channel)
{
    return channel <= 0 ? juce::String("OMNI") : "CH " + juce::String(channel);
}

MidiPage::MidiPage(MidiMatrix& r) : routing(r)
{
    addAndMakeVisible(defaultChoice);
    addAndMakeVisible(clearAllButton);
    clearAllButton.setFontSize(10.0f);
    defaultChoice.onChange = [this](int index) { chooseDefault(index); };
    clearAllButton.onClick = [this] {
        for (int p = 0; p < MidiMatrix::kPlayers; ++p)
            routing.clearLink(p);
        routing.rebuild();
        saveAndRefresh();
    };
    for (int p = 0; p < MidiMatrix::kPlayers; ++p)
    {
        auto& choice = playerChoices[(size_t) p];
        choice = std::make_unique<SelectField>(theme::colours().blue);
        choice->onChange = [this, p](int index) { choosePlayer(p, index); };
        addAndMakeVisible(*choice);
    }
    refresh();
}

std::vector<std::string> MidiPage::otherDevices() const
{
    std::vector<std::string> others;
    for (const auto& name : routing.openDeviceNames())
        if (name != routing.defaultDevice())
            others.push_back(name);
    return others;
}

void MidiPage::chooseDefault(int index)
{
    const auto& open = routing.openDeviceNames();
    const std::string wanted = index >= 1 && index <= (int) open.size() ? open[(size_t) index - 1] : std::string();
    if (wanted != routing.defaultDevice())
    {
        routing.setDefaultDevice(wanted);
        routing.rebuild();
    }
    saveAndRefresh();
}

void MidiPage::choosePlayer(int player, int index)
{
    const auto others = otherDevices();
    if (index <= 0)
        routing.clearLink(player);
    else if (index <= kItemsPerDevice)
        routing.setLink(player, {}, index - 1);
    else
    {
        const int j = (index - 1 - kItemsPerDevice) / kItemsPerDevice;
        const int channel = (index - 1 - kItemsPerDevice) % kItemsPerDevice;
        if (j < (int) others.size())
            routing.setLink(player, others[(size_t) j], channel);
        else
            routing.clearLink(player);
    }
    routing.rebuild();
    saveAndRefresh();
}

void MidiPage::saveAndRefresh()
{
    routing.save();
    refresh();
}

void MidiPage::refresh()
{
    const auto& open = routing.openDeviceNames();
    openCount = (int) open.size();

    juce::StringArray defaults{ kNone };
    for (const auto& name : open)
        defaults.add(fromUtf8(name));
    defaultChoice.setItems(defaults);
    const auto at = std::find(open.begin(), open.end(), routing.defaultDevice());
    defaultChoice.setSelected(routing.defaultDevice().empty() || at == open.end() ? 0 : 1 + (int) (at - open.begin()));

    const auto others = otherDevices();
    juce::StringArray items{ kNone };
    for (int c = 0; c < kItemsPerDevice; ++c)
        items.add(channelLabel(c));
    for (const auto& name : others)
        for (int c = 0; c < kItemsPerDevice; ++c)
            items.add(fromUtf8(name) + kDot + channelLabel(c));

    for (int p = 0; p < MidiMatrix::kPlayers; ++p)
    {
        auto& choice = *playerChoices[(size_t) p];
        const auto device = routing.device(p);
        const int channel = routing.channel(p);
        if (routing.isOn(p) && routing.route(p).device < 0)
        {
            auto withLost = items;
            withLost.add((device.empty() ? juce::String("DEFAULT") : fromUtf8(device)) + kDot + channelLabel(channel)
                         + kDot + "NOT CONNECTED");
            choice.setItems(withLost);
            choice.setSelected(withLost.size() - 1);
            continue;
        }
        choice.setItems(items);
        int selected = 0;
        if (routing.isOn(p))
        {
            const auto found = std::find(others.begin(), others.end(), device);
            if (device.empty())
                selected = channel + 1;
            else if (found != others.end())
                selected = 1 + kItemsPerDevice * (1 + (int) (found - others.begin())) + channel;
        }
        choice.setSelected(selected);
    }
    repaint();
}

void MidiPage::tick()
{
    routing.decayActivity();
    if ((int) routing.openDeviceNames().size() != openCount)
        refresh();
    repaint();
}

juce::String MidiPage::statusText() const
{
    if (openCount == 0)
        return juce::String::fromUTF8("NO CONTROLLERS — SWITCH ONE ON IN I/O");
    return juce::String(openCount) + " CONTROLLER" + (openCount == 1 ? "" : "S") + " OPEN";
}

void MidiPage::resized()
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
    hintBox = row;
    area.removeFromTop(14);
    auto routeRow = area.removeFromTop(10);
    routeLabel = routeRow.withWidth(60);
    clearAllButton.setBounds(routeRow.getRight() - 88, routeRow.getCentreY() - 9, 88, 18);
    area.removeFromTop(6);
    separator = area.removeFromTop(1);
    area.removeFromTop(10);

    columns.layOut(area);
    for (size_t p = 0; p < (size_t) MidiMatrix::kPlayers; ++p)
    {
        const auto line = columns.rows[p];
        playerChoices[p]->setBounds(line.withWidth(juce::jmax(0, columns.columnWidth - 46)));
        lights[p] = juce::Rectangle<int>(line.getRight() - 10, line.getCentreY() - 5, 10, 10);
    }
}

void MidiPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.window);
    const auto label = [&](const juce::String& text, juce::Rectangle<int> r) {
        theme::drawLabel(g, text, r, p.textFaint, juce::Justification::centredLeft);
    };
    label("DEFAULT MIDI IN", defaultLabel);
    label("ROUTE", routeLabel);

    g.setColour(openCount == 0 ? p.amber : p.textFaint);
    g.setFont(theme::monoFont(10.0f, juce::Font::bold));
    g.drawText(statusText(), statusBox, juce::Justification::centredRight, true);

    g.setColour(p.textDim);
    g.setFont(theme::uiFont(11.0f, juce::Font::plain));
    g.drawText(juce::String::fromUTF8("Plays whichever strip is in M — the way MIDI already works. Route a "
                                      "player below to give it its own channel."),
               hintBox, juce::Justification::centredLeft, true);

    g.setColour(p.divider);
    g.fillRect(separator);

    std::array<bool, MidiMatrix::kPlayers> routes{};
    for (int i = 0; i < MidiMatrix::kPlayers; ++i)
        routes[(size_t) i] = routing.route(i).device >= 0;
    columns.paint(g, routes);
    for (int i = 0; i < MidiMatrix::kPlayers; ++i)
    {
        g.setColour(p.field);
        g.fillRect(lights[(size_t) i]);
        const float level = routing.activity(i);
        if (level > 0.01f)
        {
            g.setColour(
                theme::withAlphaByte(p.green, juce::roundToInt(255.0f * std::min(1.0f, std::max(0.15f, level)))));
            g.fillRect(lights[(size_t) i].reduced(1));
        }
    }
}
} // namespace corvel::ui
