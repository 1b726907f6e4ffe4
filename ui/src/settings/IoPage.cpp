#include "corvel/ui/settings/IoPage.h"

#include "corvel/ui/widgets/Painters.h"

namespace corvel::ui
{
IoPage::IoPage(juce::AudioDeviceManager& devices, MidiRouter& r, MidiMatrix& table) : router(r), routing(table)
{
    // 0..64 inputs, exactly two outputs, no MIDI lists (the page has its own), mono channel
    // lists, the advanced options shown at once.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent>(devices, 0, 64, 2, 2, false, false, false, false);
    addAndMakeVisible(*selector);
    addAndMakeVisible(outputChoice);
    for (auto* pill : { &sendClockButton, &followClockButton, &echoNotesButton })
    {
        pill->setFontSize(10.0f);
        addAndMakeVisible(*pill);
    }
    outputChoice.onChange = [this](int index) { chooseOutput(index); };
    sendClockButton.onClick = [this] {
        router.setSendClock(! router.sendsClock());
        syncControls();
    };
    followClockButton.onClick = [this] {
        // The router asks the MIDI input thread to start its clock timing afresh.
        router.setFollowClock(! router.followsClock());
        syncControls();
    };
    echoNotesButton.onClick = [this] {
        router.echoNotes.store(! router.echoNotes.load());
        syncControls();
    };
    refresh();
}

void IoPage::refresh()
{
    const auto names = router.inputNames();
    if (names != knownInputs || inputChips.size() != (size_t) names.size())
    {
        knownInputs = names;
        inputChips.clear();
        const auto open = router.openInputNames();
        for (const auto& name : names)
        {
            auto pill = std::make_unique<Pill>(name.toUpperCase(), theme::colours().blue);
            pill->setFontSize(10.0f);
            pill->setLit(open.contains(name));
            auto* raw = pill.get();
            pill->onClick = [this, raw] {
                raw->setLit(! raw->isLit());
                applyInputs();
            };
            addAndMakeVisible(*pill);
            inputChips.push_back({ name, std::move(pill) });
        }
        resized();
    }
    syncControls();
}

void IoPage::applyInputs()
{
    juce::StringArray lit;
    std::vector<std::string> names;
    for (const auto& chip : inputChips)
        if (chip.pill->isLit() && lit.size() < MidiMatrix::kMaxDevices)
        {
            lit.add(chip.device);
            names.push_back(chip.device.toStdString());
        }
    routing.setDevices(names);
    routing.save();
    router.openInputs(lit);
    syncControls(); // a device that did not open goes dark again
}

void IoPage::chooseOutput(int index)
{
    const auto names = router.outputNames();
    router.openOutput(index >= 1 && index <= names.size() ? names[index - 1] : juce::String());
    syncControls();
}

void IoPage::syncControls()
{
    const auto outputs = router.outputNames();
    juce::StringArray items{ "None" };
    items.addArray(outputs);
    outputChoice.setItems(items);
    const int at = router.isOutputOpen() ? outputs.indexOf(router.outputName()) : -1;
    outputChoice.setSelected(at < 0 ? 0 : at + 1);

    const auto open = router.openInputNames();
    for (auto& chip : inputChips)
        chip.pill->setLit(open.contains(chip.device));
    sendClockButton.setLit(router.sendsClock());
    followClockButton.setLit(router.followsClock());
    echoNotesButton.setLit(router.echoNotes.load());
    repaint();
}

void IoPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    audioLabel = area.removeFromTop(10);
    area.removeFromTop(4);
    const int chipRows = juce::jmax(1, ((int) inputChips.size() + 2) / 3);
    const int selectorHeight
        = juce::jmin(area.getHeight(), juce::jlimit(200, 300, area.getHeight() - 116 - 24 * chipRows));
    selector->setBounds(area.removeFromTop(selectorHeight));
    area.removeFromTop(10);
    separator = area.removeFromTop(1);
    area.removeFromTop(12);
    midiLabel = area.removeFromTop(10);
    area.removeFromTop(6);
    auto inRow = area.removeFromTop(10);
    inLabel = inRow.removeFromLeft(26);
    emptyMessage = inputChips.empty() ? inRow : juce::Rectangle<int>();
    area.removeFromTop(4);

    const int chipWidth = juce::jmin(190, (area.getWidth() - 16) / 3);
    for (size_t i = 0; i < inputChips.size(); ++i)
    {
        const int row = (int) i / 3, column = (int) i % 3;
        inputChips[i].pill->setBounds(area.getX() + column * (chipWidth + 8), area.getY() + row * 24, chipWidth, 22);
    }
    area.removeFromTop(chipRows * 24 - 2);

    area.removeFromTop(10);
    auto outRow = area.removeFromTop(24);
    outLabel = outRow.removeFromLeft(30).withSizeKeepingCentre(30, 10);
    outputChoice.setBounds(outRow.removeFromLeft(juce::jmin(260, outRow.getWidth())));
    area.removeFromTop(12);
    auto clockRow = area.removeFromTop(22);
    sendClockButton.setBounds(clockRow.removeFromLeft(104));
    clockRow.removeFromLeft(8);
    followClockButton.setBounds(clockRow.removeFromLeft(118));
    clockRow.removeFromLeft(8);
    echoNotesButton.setBounds(clockRow.removeFromLeft(100));
}

void IoPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.window);
    for (const auto& [text, r] : { std::make_pair("AUDIO DEVICE", audioLabel), std::make_pair("MIDI", midiLabel),
                                   std::make_pair("IN", inLabel), std::make_pair("OUT", outLabel) })
        theme::drawLabel(g, text, r, p.textFaint, juce::Justification::centredLeft);
    g.setColour(p.divider);
    g.fillRect(separator);
    if (inputChips.empty())
    {
        g.setColour(p.textFaint);
        g.setFont(theme::monoFont(10.0f, juce::Font::bold));
        g.drawText("NO MIDI CONTROLLERS FOUND", emptyMessage, juce::Justification::centredLeft, true);
    }
}
} // namespace corvel::ui
