#include "corvel/ui/settings/GeneralPage.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
const char* const kCheckCaption = "CHECK FOR UPDATES";

void drawHeading(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r)
{
    theme::drawLabel(g, text, r, theme::colours().textFaint, juce::Justification::centredLeft);
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour c, float height,
              int style, int lines)
{
    g.setColour(c);
    g.setFont(theme::monoFont(height, style));
    if (lines == 1)
        g.drawText(text, r, juce::Justification::centredLeft, true);
    else
        g.drawFittedText(text, r, juce::Justification::topLeft, lines);
}

void drawRamp(juce::Graphics& g, juce::Rectangle<int> row, const juce::Colour* colours, int count)
{
    const float share = (float) row.getWidth() / (float) count;
    for (int i = 0; i < count; ++i)
    {
        const int left = row.getX() + juce::roundToInt(share * (float) i);
        const int right = row.getX() + juce::roundToInt(share * (float) (i + 1));
        const juce::Rectangle<int> cell(left, row.getY(), juce::jmax(0, right - left - 1), row.getHeight());
        const auto c = colours[i];
        g.setColour(theme::withAlphaByte(c, 0x4c));
        g.fillRect(cell);
        theme::outlineInside(g, cell, c);
        g.setColour(c);
        g.setFont(theme::monoFont(9.0f, juce::Font::bold));
        g.drawText(juce::String(i + 1), cell, juce::Justification::centred, false);
    }
}
} // namespace

const juce::StringArray& GeneralPage::gridNames()
{
    static const juce::StringArray names{ "1/4", "1/8", "1/16", "1/3", "1/6", "1 bar" };
    return names;
}

GeneralPage::GeneralPage()
{
    for (auto* pill : { &darkButton, &lightButton, &openButton, &shutButton, &checkButton })
        pill->setFontSize(11.0f);
    applyButton.setFontSize(10.0f);
    for (auto* c : std::initializer_list<juce::Component*>{ &darkButton, &lightButton, &openButton, &shutButton,
                                                            &applyButton, &gridChoice })
        addAndMakeVisible(c);
    addChildComponent(checkButton);

    gridChoice.setItems(gridNames());

    darkButton.onClick = [this] { chooseMode(theme::kDark); };
    lightButton.onClick = [this] { chooseMode(theme::kLight); };
    openButton.onClick = [this] { setEditRowOpen(true); };
    shutButton.onClick = [this] { setEditRowOpen(false); };
    gridChoice.onChange = [this](int index) {
        auto& settings = GeneralSettings::get();
        settings.gridIndex = juce::jlimit(0, 5, index);
        settings.save();
        syncStripChoices();
    };
    applyButton.onClick = [this] {
        if (onApply)
            onApply();
    };
    checkButton.onClick = [this] { startCheck(); };

    darkButton.setLit(theme::mode() != theme::kLight);
    lightButton.setLit(theme::mode() == theme::kLight);
    syncStripChoices();
}

void GeneralPage::setUpdateLauncher(UpdateLauncher launcher)
{
    updateLauncher = std::move(launcher);
    checkButton.setVisible(updateLauncher != nullptr);
    resized();
    repaint();
}

void GeneralPage::chooseMode(int wanted)
{
    // The same mode again writes nothing and changes nothing.
    if ((theme::mode() == theme::kLight) != (wanted == theme::kLight))
        theme::setMode(wanted);
    darkButton.setLit(wanted != theme::kLight);
    lightButton.setLit(wanted == theme::kLight);
}

void GeneralPage::setEditRowOpen(bool open)
{
    auto& settings = GeneralSettings::get();
    settings.editRowOpen = open;
    settings.save();
    syncStripChoices();
}

void GeneralPage::syncStripChoices()
{
    const auto& settings = GeneralSettings::get();
    openButton.setLit(settings.editRowOpen);
    shutButton.setLit(! settings.editRowOpen);
    gridChoice.setSelected(juce::jlimit(0, 5, settings.gridIndex));
}

void GeneralPage::startCheck()
{
    if (checking || ! updateLauncher)
        return;
    checking = true;
    checkButton.setText("CHECKING...");
    checkButton.enabled = false;
    checkButton.repaint();
    updateLauncher([page = juce::Component::SafePointer<GeneralPage>(this)] {
        if (page == nullptr)
            return;
        page->checking = false;
        page->checkButton.setText(kCheckCaption);
        page->checkButton.enabled = true;
        page->checkButton.repaint();
    });
}

void GeneralPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    const int w = area.getWidth();
    const int left = area.getX();
    int y = area.getY();
    const auto row = [&](int height) {
        juce::Rectangle<int> r(left, y, w, height);
        y += height;
        return r;
    };

    if (updateLauncher)
    {
        updatesHeading = row(10);
        y += 6;
        auto line = row(28);
        checkButton.setBounds(line.removeFromLeft(juce::jmin(w, 150)));
        line.removeFromLeft(12);
        versionLine = line;
        y += 14;
    }
    else
        updatesHeading = versionLine = {};

    appearanceHeading = row(10);
    y += 6;
    auto modes = row(28);
    darkButton.setBounds(modes.removeFromLeft(110));
    modes.removeFromLeft(6);
    lightButton.setBounds(modes.removeFromLeft(110));
    y += 10;
    appearanceText = row(28);
    y += 14;

    const int wide = juce::jmin(w, 460);
    playerHeading = row(10);
    applyButton.setBounds(left + wide - 130, playerHeading.getCentreY() - 10, 130, 20);
    y += 8;
    playerText = row(26);
    y += 4;
    auto edit = row(28);
    editRowLabel = edit.removeFromLeft(62).withSizeKeepingCentre(62, 10);
    openButton.setBounds(edit.removeFromLeft(90));
    edit.removeFromLeft(6);
    shutButton.setBounds(edit.removeFromLeft(90));
    y += 6;
    auto grid = row(28);
    gridLabel = grid.removeFromLeft(62).withSizeKeepingCentre(62, 10);
    gridChoice.setBounds(grid.removeFromLeft(90));
    y += 14;

    previewHeading = row(10);
    y += 6;
    preview = row(64).withWidth(wide);
    y += 16;
    rampsHeading = row(10);
    y += 6;
    playerRamp = row(24).withWidth(wide);
    y += 6;
    effectRamp = row(24).withWidth(wide);
}

void GeneralPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.window);

    if (updateLauncher)
    {
        drawHeading(g, "UPDATES", updatesHeading);
        drawText(g, juce::String("You have ") + CORVEL_VERSION_TEXT, versionLine, p.textDim, 10.0f, juce::Font::plain,
                 1);
    }
    drawHeading(g, "APPEARANCE", appearanceHeading);
    // No plug-in is built, so the text says nothing of one.
    drawText(g, "The room the app is lit in. The choice is remembered.", appearanceText, p.textDim, 10.0f,
             juce::Font::plain, 2);
    drawHeading(g, "HOW A PLAYER STARTS", playerHeading);
    drawText(g, "These decide what a NEW player looks like. Players already on screen keep what you set them to.",
             playerText, p.textDim, 10.0f, juce::Font::plain, 2);
    drawHeading(g, "EDIT ROW", editRowLabel);
    drawHeading(g, "GRID", gridLabel);

    drawHeading(g, "WHAT IT LOOKS LIKE", previewHeading);
    g.setColour(p.panel);
    g.fillRect(preview);
    auto lines = preview.reduced(10, 0).withTrimmedTop(8);
    drawText(g, juce::String::fromUTF8("TEXT — a sample name, a number you read"), lines.removeFromTop(14), p.text,
             11.0f, juce::Font::plain, 1);
    drawText(g, juce::String::fromUTF8("DIM — a hint, a status line"), lines.removeFromTop(13), p.textDim, 10.0f,
             juce::Font::plain, 1);
    drawHeading(g, juce::String::fromUTF8("DIM2 — THE CAPTION UNDER EVERY KNOB"), lines.removeFromTop(10));

    drawHeading(g, "THE TWO IDENTITY RAMPS", rampsHeading);
    drawRamp(g, playerRamp, p.players, 8);
    const juce::Colour effects[7]
        = { p.fxSidechain, p.fxFilter, p.fxDelay, p.fxReverb, p.fxDrive, p.fxComp, p.fxLimit };
    drawRamp(g, effectRamp, effects, 7);
}
} // namespace corvel::ui
