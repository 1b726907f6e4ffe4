#include "corvel/ui/ai/AiPanel.h"

#include "corvel/ui/ai/EditorDialog.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
const char* const kLabelNames[] = { "INSTRUMENT", "GENRE", "STYLE" };

juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

void drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Colour colour, float size,
              int style, juce::Justification where = juce::Justification::centredLeft)
{
    if (box.isEmpty() || text.isEmpty())
        return;
    g.setColour(theme::adapt(colour));
    g.setFont(theme::monoFont(size, style));
    g.drawText(text, box, where, true);
}

// A label's drawing box: 70 wide, 9 high, centred on the row.
juce::Rectangle<int> labelBox(juce::Rectangle<int>& row)
{
    const auto slice = row.removeFromLeft(70);
    return slice.withSizeKeepingCentre(70, 9);
}

void place(juce::Component& c, juce::Rectangle<int> slice, int w, int h)
{
    c.setBounds(slice.withSizeKeepingCentre(w, h));
}
} // namespace

int fittingBandChips(const std::vector<int>& widths, int room)
{
    int sum = 0;
    int fit = 0;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        const bool last = i + 1 == widths.size();
        if (sum + widths[i] + (last ? 0 : 70) > room)
            break;
        sum += widths[i] + 6;
        ++fit;
    }
    return fit;
}

juce::String overflowCaption(int hidden) { return "+" + juce::String(hidden) + utf8(" ▾"); }

void AiPanel::Chip::mouseUp(const juce::MouseEvent& e)
{
    const bool inside = e.x >= 0 && e.y >= 0 && e.x < getWidth() && e.y < getHeight();
    if (e.mods.isRightButtonDown() && onRightClick)
    {
        if (inside)
            onRightClick();
        return;
    }
    if (enabled && onClick && inside)
        onClick();
}

int AiPanel::chipWidth(const juce::String& caption)
{
    const auto& font = theme::monoFont(9.0f, juce::Font::bold);
    return juce::jlimit(56, 260, juce::roundToInt(std::ceil(font.getStringWidthFloat(caption))) + 20);
}

AiPanel::AiPanel(TagLibrary& lib) : library(lib)
{
    setLookAndFeel(&look);
    samplesPage = std::make_unique<SamplesPage>(*this);
    samplesPage->setLookAndFeel(&look);
    const auto& c = theme::colours();

    const auto addPill
        = [](juce::Component& parent, const juce::String& caption, juce::Colour colour, std::function<void()> click) {
              auto pill = std::make_unique<Pill>(caption, colour);
              pill->onClick = std::move(click);
              parent.addAndMakeVisible(*pill);
              return pill;
          };

    const char* const names[kProviderCount] = { "OpenAI", "Claude", "Gemini" };
    for (int p = 0; p < kProviderCount; ++p)
    {
        providerButtons[p] = addPill(*this, names[p], c.accent, [this, p] { selectProvider(p); });
        providerButtons[p]->setLit(static_cast<int>(aiSettings.provider) == p);
    }

    styleField(tagModelField);
    tagModelField.setText(aiSettings.model(Job::tagger), false);
    tagModelField.onFocusLost = tagModelField.onReturnKey = [this] { commitModel(Job::tagger); };
    styleField(aiModelField);
    aiModelField.setText(aiSettings.model(Job::producer), false);
    aiModelField.onFocusLost = aiModelField.onReturnKey = [this] { commitModel(Job::producer); };
    styleField(keyField);
    keyField.setPasswordCharacter(static_cast<juce::juce_wchar>(0x2022));
    keyField.onFocusLost = keyField.onReturnKey = [this] { keyEdited(); };
    for (auto* field : { &tagModelField, &aiModelField, &keyField })
        addAndMakeVisible(*field);

    getKeyButton = addPill(*this, "GET A KEY", c.blue, [this] {
        // Only a secure page is opened; an unknown provider has none.
        const juce::String url = keyPageUrl(aiSettings.provider);
        if (url.startsWith("https://"))
            systemSeam().openInBrowser(juce::URL(url));
    });
    tagModelPick = addPill(*this, utf8("PICK ▾"), c.blue, [this] { pickModel(Job::tagger); });
    aiModelPick = addPill(*this, utf8("PICK ▾"), c.blue, [this] { pickModel(Job::producer); });
    chooseFolderButton = addPill(*this, "CHOOSE FOLDER", c.blue, [this] { chooseFolder(); });
    // Alt held at the click sends rows the model answered before again.
    analyzeButton
        = addPill(*this, "ANALYZE", c.accent, [this] { startRun(juce::ModifierKeys::currentModifiers.isAltDown()); });
    analyzeButton->setLit(true);
    cancelButton = addPill(*this, "CANCEL", c.red, [this] { cancelRun(); });
    importButton = addPill(*samplesPage, "IMPORT tags.csv", c.green, [this] { chooseImport(); });
    forgetButton = addPill(*this, "FORGET FOLDER", c.red, [this] { askForget(false, false); });
    clearButton = addPill(*this, "CLEAR LIBRARY", c.red, [this] { askForget(true, false); });
    pageForgetButton = addPill(*samplesPage, "FORGET FOLDER", c.red, [this] { askForget(false, true); });
    pageClearButton = addPill(*samplesPage, "CLEAR LIBRARY", c.red, [this] { askForget(true, true); });
    unlockButton = addPill(*this, "UNLOCK AI SETTINGS", c.blue, [this] { requestUnlock(); });
    setupButton = addPill(*this, "AI SETUP", c.blue, [this] {
        setupOpen = ! setupOpen;
        // A field being edited commits before it is hidden. The editor reports its focus loss
        // through the message queue, so its action runs here first; the late repeat finds the
        // text already stored.
        if (! setupOpen)
            if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            {
                for (auto* field : { &tagModelField, &aiModelField, &keyField })
                    if (focused == field && field->onFocusLost)
                        field->onFocusLost();
                focused->giveAwayKeyboardFocus();
            }
        updateSetup();
    });
    setupButton->outlined = true;
    avoidRepeatsButton = addPill(*samplesPage, "AVOID REPEATING SAMPLES", c.blue, [this] {
        aiSettings.setAvoidRepeats(! aiSettings.avoidRepeats);
        avoidRepeatsButton->setLit(aiSettings.avoidRepeats);
        samplesPage->repaint();
    });
    avoidRepeatsButton->setLit(aiSettings.avoidRepeats);

    for (int b = 0; b < 3; ++b)
    {
        auto& band = bands[b];
        band.moreChip = std::make_unique<Chip>("", c.blue);
        band.moreChip->outlined = true;
        band.moreChip->onClick = [this, b] { showOverflow(b); };
        band.addChip = std::make_unique<Chip>("+", c.amber);
        band.addChip->outlined = true;
        band.addChip->onClick = [this, b] { addVocab(b, {}, false); };
        band.addChip->setTooltip("add a word of your own to this row");
        samplesPage->addAndMakeVisible(*band.moreChip);
        samplesPage->addAndMakeVisible(*band.addChip);
    }

    buildTable();
    styleField(bpmEditor);
    bpmEditor.setInputRestrictions(3, "0123456789");
    bpmEditor.onReturnKey = [this] { finishBpmEdit(true); };
    // The editor reports a focus loss later, through the message queue: by then the click that
    // took the focus may have opened the field on another cell, which it must not close.
    bpmEditor.onFocusLost = [this] {
        if (! bpmEditor.hasKeyboardFocus(true))
            finishBpmEdit(true);
    };
    bpmEditor.onEscapeKey = [this] { finishBpmEdit(false); };
    samplesPage->addChildComponent(bpmEditor);
    rebuildChips();
    refreshRows();
    updateRunState();
    applyLockState();
}

AiPanel::~AiPanel()
{
    // The run ends before anything it reports to goes; its queued posts then find no panel. What
    // the model already answered was paid for: it reaches tags.csv all the same, whether its
    // batches got here or were still on their way.
    const auto answers = resultDue ? tagger->stopAndTakeAnswers() : std::vector<library::SampleTags>{};
    tagger.reset();
    if (! answers.empty())
        library.upsert(answers);
    if (! answers.empty() || batchesUnsaved)
        library.saveTags();
    // The tempo field loses its focus as the page goes; that must not finish an edit.
    bpmEditor.onFocusLost = nullptr;
    table.getVerticalScrollBar().removeListener(this);
    table.getHorizontalScrollBar().removeListener(this);
    setLookAndFeel(nullptr);
    samplesPage->setLookAndFeel(nullptr);
    samplesPage.reset();
}

void AiPanel::styleField(juce::TextEditor& field) { editor::styleField(field, false); }

void AiPanel::setStatus(const juce::String& text, juce::Colour colour, bool idle)
{
    status = text;
    statusColour = colour;
    statusIdle = idle;
    repaint(statusBox);
    if (samplesPage != nullptr)
        samplesPage->repaint(pageStatusArea);
}

void AiPanel::repaintAll()
{
    repaint();
    if (samplesPage != nullptr)
        samplesPage->repaint();
}

void AiPanel::applyLockState()
{
    for (auto* child : getChildren())
        child->setVisible(unlocked || child == unlockButton.get());
    unlockButton->setVisible(! unlocked);
    updateSetup();
    repaint();
}

void AiPanel::updateSetup()
{
    const bool open = unlocked && setupOpen;
    for (auto& b : providerButtons)
        b->setVisible(open);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             getKeyButton.get(), tagModelPick.get(), aiModelPick.get(), &tagModelField, &aiModelField, &keyField })
        c->setVisible(open);
    setupButton->setVisible(unlocked);
    setupButton->setText(utf8(setupOpen ? "AI SETUP  ▾" : "AI SETUP  ▸"));
    resized();
    repaint();
}

void AiPanel::setSetupOpen(bool open)
{
    if (open == setupOpen)
        return;
    setupOpen = open;
    updateSetup();
}

void AiPanel::setAvoidRepeats(bool on)
{
    if (avoidRepeatsButton->isLit() != on)
        avoidRepeatsButton->onClick();
}

void AiPanel::resized()
{
    unlockButton->setBounds((getWidth() - 220) / 2, (getHeight() - 28) / 2 + 24, 220, 28);
    auto area = getLocalBounds().withTrimmedLeft(16).withTrimmedRight(16).withTrimmedTop(14).withTrimmedBottom(14);
    const auto takeRow = [&area](int h, int gap) {
        auto row = area.removeFromTop(h);
        area.removeFromTop(gap);
        return row;
    };

    auto header = takeRow(24, setupOpen ? 8 : 10);
    place(*setupButton, header.removeFromLeft(132), 132, 24);
    header.removeFromLeft(10);
    summaryBox = setupOpen ? juce::Rectangle<int>() : header;

    providerLabel = tagLabel = aiLabel = keyLabel = tagHint = aiHint = keyForm = {};
    if (setupOpen)
    {
        auto row = takeRow(24, 8);
        providerLabel = labelBox(row);
        for (auto& b : providerButtons)
        {
            place(*b, row.removeFromLeft(92), 92, 24);
            row.removeFromLeft(6);
        }
        row.removeFromLeft(4);
        place(*getKeyButton, row.removeFromLeft(92), 92, 24);

        const auto modelRow
            = [&](juce::Rectangle<int>& label, juce::TextEditor& field, Pill& pick, juce::Rectangle<int>& hint) {
                  auto r = takeRow(24, 8);
                  label = labelBox(r);
                  place(field, r.removeFromLeft(230), 230, 24);
                  r.removeFromLeft(6);
                  place(pick, r.removeFromLeft(70), 70, 24);
                  r.removeFromLeft(10);
                  hint = r;
              };
        modelRow(tagLabel, tagModelField, *tagModelPick, tagHint);
        modelRow(aiLabel, aiModelField, *aiModelPick, aiHint);

        auto key = takeRow(24, 14);
        keyLabel = labelBox(key);
        place(keyField, key.removeFromLeft(300), 300, 24);
        key.removeFromLeft(10);
        keyForm = key;
    }

    auto folder = takeRow(24, 8);
    folderLabel = labelBox(folder);
    place(*chooseFolderButton, folder.removeFromLeft(110), 110, 24);
    folder.removeFromLeft(6);
    place(*analyzeButton, folder.removeFromLeft(90), 90, 24);
    folder.removeFromLeft(6);
    place(*cancelButton, folder.removeFromLeft(80), 80, 24);
    folder.removeFromLeft(12);
    folderBox = folder;

    statusBox = takeRow(18, 10).withTrimmedLeft(70);

    auto bottom = takeRow(24, 8);
    place(*clearButton, bottom.removeFromRight(120), 120, 24);
    bottom.removeFromRight(6);
    place(*forgetButton, bottom.removeFromRight(126), 126, 24);
    bottom.removeFromRight(6);
    noticeBox = bottom.withTrimmedLeft(70);
}

void AiPanel::paint(juce::Graphics& g)
{
    const auto& c = theme::colours();
    g.fillAll(c.window);
    if (! unlocked)
    {
        const int x0 = (getWidth() - 520) / 2;
        const int t = (getHeight() - 90) / 2;
        drawLine(g, "AI SETTINGS ARE LOCKED", { x0, t - 40, 520, 22 }, c.text, 13.0f, juce::Font::bold,
                 juce::Justification::centred);
        g.setColour(c.textDim);
        g.setFont(theme::monoFont(11.0f, 0));
        g.drawFittedText(unlockPending ? "Opening the AI settings..."
                                       : "Your API key lives here. This tab opens once per session.",
                         { x0, t - 18, 520, 40 }, juce::Justification::centredTop, 2);
        return;
    }
    if (setupOpen)
    {
        drawLine(g, "PROVIDER", providerLabel, c.textFaint, 8.0f, juce::Font::bold);
        drawLine(g, "TAG MODEL", tagLabel, c.textFaint, 8.0f, juce::Font::bold);
        drawLine(g, "AI MODEL", aiLabel, c.textFaint, 8.0f, juce::Font::bold);
        drawLine(g, "API KEY", keyLabel, c.textFaint, 8.0f, juce::Font::bold);
        drawLine(g, utf8("reads your sample names — thousands of calls, pick a cheap one"), tagHint, c.textFaint, 9.0f,
                 0);
        drawLine(g, utf8("writes the track when you press CREATE — one call, pick a smart one"), aiHint, c.textFaint,
                 9.0f, 0);
        drawLine(g, utf8(keyPrefixHint(aiSettings.provider)), keyForm, c.textFaint, 9.0f, 0);
    }
    else
    {
        drawLine(g, setupSummary(), summaryBox, c.textDim, 10.0f, 0);
    }
    drawLine(g, "FOLDER", folderLabel, c.textFaint, 8.0f, juce::Font::bold);
    const bool folderExists = chosenFolder.isNotEmpty() && juce::File::isAbsolutePath(chosenFolder)
                              && juce::File(chosenFolder).isDirectory();
    if (folderExists)
        drawLine(g, chosenFolder, folderBox, c.text, 11.0f, 0, juce::Justification::centredRight);
    else
        drawLine(g, "no folder chosen", folderBox, c.textFaint, 11.0f, 0, juce::Justification::centredRight);
    auto statusText = statusBox;
    if (progressTotal > 0 && isRunning())
    {
        auto copy = statusBox;
        const auto bar = copy.removeFromRight(200).withSizeKeepingCentre(200, 6);
        statusText = copy;
        g.setColour(theme::adapt(juce::Colour(0xFF08070C)));
        g.fillRect(bar);
        g.setColour(c.accent);
        g.fillRect(bar.withWidth(juce::jmax(0, int(double(progressDone) / progressTotal * 200))));
    }
    drawLine(g, status, statusText, statusColour, 11.0f, 0);
    drawLine(g, utf8("only file and folder NAMES are sent — no audio ever leaves this machine"), noticeBox, c.textDim,
             9.0f, 0);
}

juce::String AiPanel::setupSummary()
{
    const juce::String sep = utf8("  ·  ");
    auto text = juce::String(providerName(aiSettings.provider)) + sep + aiSettings.model(Job::tagger);
    if (keyLoaded)
        text << sep << (aiSettings.hasKey() ? "key set" : "no key");
    return text;
}

void AiPanel::layoutSamplesPage()
{
    auto area
        = samplesPage->getLocalBounds().withTrimmedLeft(16).withTrimmedRight(16).withTrimmedTop(14).withTrimmedBottom(
            14);
    auto repeats = area.removeFromTop(24);
    area.removeFromTop(8);
    repeatsLabel = labelBox(repeats);
    place(*avoidRepeatsButton, repeats.removeFromLeft(200), 200, 24);
    repeats.removeFromLeft(10);
    repeatsText = repeats;

    // Folder chips run in lines 70 pixels in, wrapping onto new lines 30 pixels apart.
    libraryLabel = { area.getX(), area.getY() + 7, 70, 9 };
    int x = 70, y = area.getY();
    std::vector<Chip*> chips;
    if (allChip != nullptr)
        chips.push_back(allChip.get());
    for (auto& chip : folderChips)
        chips.push_back(chip.get());
    for (auto* chip : chips)
    {
        const int w = chipWidth(chip->getText());
        if (x > 70 && area.getX() + x + w > area.getRight())
        {
            x = 70;
            y += 30;
        }
        chip->setBounds(area.getX() + x, y, w, 24);
        x += w + 6;
    }
    area.setTop(y + 24 + 6);

    for (auto& band : bands)
    {
        auto row = area.removeFromTop(24);
        area.removeFromTop(6);
        layoutBand(band, row);
    }
    area.removeFromTop(4);

    auto statusRow = area.removeFromBottom(22);
    pageSummaryArea = statusRow;
    pageStatusArea = statusRow.withWidth(juce::jmax(0, statusRow.getWidth() - 220));
    area.removeFromBottom(8);
    auto buttons = area.removeFromBottom(24);
    area.removeFromBottom(8);
    place(*importButton, buttons.removeFromLeft(130), 130, 24);
    place(*pageClearButton, buttons.removeFromRight(120), 120, 24);
    buttons.removeFromRight(6);
    place(*pageForgetButton, buttons.removeFromRight(126), 126, 24);
    tableArea = area;
    table.setBounds(tableArea);
    placeBpmEditor();
}

void AiPanel::layoutBand(BandRow& band, juce::Rectangle<int> row)
{
    band.labelArea = { row.getX(), row.getY() + 7, 70, 9 };
    band.addChip->setBounds(row.getRight() - 28, row.getY(), 28, 24);
    const int room = row.getWidth() - 28 - 6 - 70;
    std::vector<int> widths;
    for (auto& entry : band.entries)
        widths.push_back(chipWidth(entry.chip->getText()));
    const int fit = fittingBandChips(widths, room);
    int x = row.getX() + 70;
    for (size_t i = 0; i < band.entries.size(); ++i)
    {
        const bool shown = static_cast<int>(i) < fit;
        band.entries[i].chip->setVisible(shown);
        if (shown)
        {
            band.entries[i].chip->setBounds(x, row.getY(), widths[i], 24);
            x += widths[i] + 6;
        }
    }
    const int hidden = static_cast<int>(band.entries.size()) - fit;
    band.hidden = hidden;
    band.moreChip->setText(overflowCaption(hidden));
    band.moreChip->setVisible(hidden > 0);
    if (hidden > 0)
        band.moreChip->setBounds(x, row.getY(), 64, 24);
}

juce::String AiPanel::repeatsLine() const
{
    const juce::String lead = aiSettings.avoidRepeats ? "the last samples a build served rank lower "
                                                      : "off: every build ranks the same way ";
    return lead + utf8("— remembering ") + juce::String(static_cast<int>(library.served.size()));
}

void AiPanel::paintSamplesPage(juce::Graphics& g)
{
    const auto& c = theme::colours();
    g.fillAll(c.window);
    drawLine(g, "REPEATS", repeatsLabel, c.textFaint, 8.0f, juce::Font::bold);
    drawLine(g, "LIBRARY", libraryLabel, c.textFaint, 8.0f, juce::Font::bold);
    for (int b = 0; b < 3; ++b)
        drawLine(g, kLabelNames[b], bands[b].labelArea, c.textFaint, 8.0f, juce::Font::bold);
    drawLine(g, repeatsLine(), repeatsText, c.textDim, 9.0f, 0);
    if (! statusIdle)
        drawLine(g, status, pageStatusArea, statusColour, 11.0f, 0);
    paintLibrarySummary(g, pageSummaryArea);
}

void AiPanel::visibilityChanged()
{
    if (isShowing())
        activate();
}

void AiPanel::parentHierarchyChanged()
{
    if (isShowing())
        activate();
}
} // namespace corvel::ui
