#include "corvel/ui/ai/SampleMetaEditor.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/EditorDialog.h"
#include "corvel/ui/ai/TagChoices.h"
#include "corvel/ui/strip/InstrumentMenu.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kRow = 34, kLabel = 10, kGap = 8, kStyleLimit = 5;
const char* const kDash = "—";

int kindIndex(const library::TagField<int32_t>& kind) { return ! kind.value ? 0 : *kind.value == 0 ? 1 : 2; }

int scaleIndex(const library::TagField<std::string>& scale)
{
    return ! scale.value ? 0 : *scale.value == "major" ? 2 : 1;
}
} // namespace

SampleMetaEditor* SampleMetaEditor::show(const library::SampleTags& row, Save onSave, juce::Component* over,
                                         const library::UserVocab* vocab)
{
    auto editor = std::make_unique<SampleMetaEditor>(row, std::move(onSave), vocab);
    editor->setSize(560, 540);
    auto* shown = editor.get();
    editor::launch("Sample metadata", std::move(editor), over);
    return shown;
}

SampleMetaEditor::SampleMetaEditor(const library::SampleTags& row, Save answer, const library::UserVocab* vocabulary)
    : kind(theme::colours().blue), root(theme::colours().blue), scale(theme::colours().blue),
      genre(theme::colours().blue), genre2(theme::colours().blue), instrumentButton({}, theme::colours().blue),
      clearButton(juce::String::fromUTF8(kDash), theme::colours().blue), okButton("OK", theme::colours().green),
      cancelButton("CANCEL", theme::colours().red), stored(row), onSave(std::move(answer)), vocab(vocabulary)
{
    setLookAndFeel(&look);
    editor::styleField(bpmField, true);
    if (stored.bpm.value)
        bpmField.setText(juce::String(*stored.bpm.value), false);
    bpmField.onReturnKey = [this] { save(); };
    openedBpm = bpmField.getText().trim();

    const auto dash = juce::String::fromUTF8(kDash);
    kind.setItems({ dash, "LOOP", "ONE-SHOT" });
    kind.setSelected(openedKind = kindIndex(stored.kind));
    root.setItems(rootChoices());
    root.setSelected(openedRoot = stored.root.value ? rootIndex(*stored.root.value) : 0);
    scale.setItems({ dash, "minor", "major" });
    scale.setSelected(openedScale = scaleIndex(stored.scale));
    genre.setItems(genreChoices());
    genre.setSelected(openedGenre = stored.genre.value ? genreIndex(*stored.genre.value) : 0);
    genre2.setItems(genreChoices());
    genre2.setSelected(openedGenre2 = stored.genre2.value ? genreIndex(*stored.genre2.value) : 0);

    instrumentButton.outlined = true;
    instrumentButton.onClick = [this] { pickInstrument(); };
    clearButton.outlined = true;
    clearButton.onClick = [this] { setInstrument(-1, {}); };
    setInstrument(stored.instrument.value.value_or(-1), stored.userInstrument.value.value_or(std::string()));
    openedInstrument = chosenInstrument;
    openedName = chosenName;

    picker.setSelected(openedStyle = stored.styleWords());
    picker.onChange = [this](const juce::String& text) {
        problem = text;
        repaint(messageArea);
        repaint(styleLabel);
    };

    okButton.setLit(true);
    okButton.onClick = [this] { save(); };
    cancelButton.outlined = true;
    cancelButton.onClick = [this] { close(); };

    for (juce::Component* c :
         { (juce::Component*) &bpmField, (juce::Component*) &kind, (juce::Component*) &root, (juce::Component*) &scale,
           (juce::Component*) &instrumentButton, (juce::Component*) &clearButton, (juce::Component*) &genre,
           (juce::Component*) &genre2, (juce::Component*) &picker, (juce::Component*) &okButton,
           (juce::Component*) &cancelButton })
        addAndMakeVisible(c);
}

SampleMetaEditor::~SampleMetaEditor() { setLookAndFeel(nullptr); }

void SampleMetaEditor::setInstrument(int instrument, const std::string& name)
{
    const bool known = instrument >= 0 && instrument < library::kInstrumentCount;
    chosenInstrument = known ? instrument : -1;
    chosenName = known ? name : std::string();
    instrumentButton.setText(known ? instrumentLabel(chosenInstrument, chosenName)
                                   : juce::String::fromUTF8("—  pick…"));
}

void SampleMetaEditor::takeMenuPick(int instrument, const std::string& name)
{
    if (instrument >= 0)
        setInstrument(instrument, name);
}

void SampleMetaEditor::pickInstrument()
{
    juce::Component::SafePointer<SampleMetaEditor> self(this);
    showInstrumentMenu(
        *this, instrumentButton.getScreenBounds(), library::familyOf(chosenInstrument), chosenInstrument, chosenName,
        MenuTop::none, vocab,
        [self](int, int instrument, const std::string& name) {
            if (self != nullptr)
                self->takeMenuPick(instrument, name);
        },
        -1);
}

void SampleMetaEditor::setGenreByName(const juce::String& name)
{
    genre.setSelected(std::max(0, genre.getItems().indexOf(name, false, 1)));
}

bool SampleMetaEditor::readTags(library::SampleTags& out, juce::String& message) const
{
    out = stored;
    const auto bpmText = bpmField.getText().trim();
    if (bpmText != openedBpm)
    {
        std::optional<int32_t> bpm;
        if (bpmText.isNotEmpty())
        {
            bpm = bpmText.getIntValue();
            if (*bpm < 40 || *bpm > 300 || ! bpmText.containsOnly("0123456789"))
            {
                message = "BPM is 40 to 300";
                return false;
            }
        }
        out.bpm.setByUser(bpm);
    }
    if (kind.getSelected() != openedKind)
        out.kind.setByUser(kind.getSelected() == 0 ? std::nullopt
                                                   : std::optional<int32_t>(kind.getSelected() == 1 ? 0 : 1));
    if (root.getSelected() != openedRoot)
        out.root.setByUser(editor::chosenItem(root));
    if (scale.getSelected() != openedScale)
        out.scale.setByUser(editor::chosenItem(scale));
    if (chosenInstrument != openedInstrument || chosenName != openedName)
    {
        out.instrument.setByUser(chosenInstrument >= 0 ? std::optional<int32_t>(chosenInstrument) : std::nullopt);
        out.userInstrument.setByUser(
            chosenInstrument >= 0 && ! chosenName.empty() ? std::optional<std::string>(chosenName) : std::nullopt);
    }
    if (out.userInstrument.value && ! out.instrument.value)
        out.userInstrument.setByUser(std::nullopt); // a name of the musician's means nothing without its instrument
    const bool genreChanged = genre.getSelected() != openedGenre, genre2Changed = genre2.getSelected() != openedGenre2;
    if (genreChanged)
        out.genre.setByUser(editor::chosenItem(genre));
    if (genre2Changed)
        out.genre2.setByUser(editor::chosenItem(genre2));
    if ((genreChanged || genre2Changed) && out.genre.value && out.genre.value == out.genre2.value)
        out.genre2.setByUser(std::nullopt);
    if (picker.selected != openedStyle)
    {
        const auto text = library::styleText(picker.selected);
        out.style.setByUser(text.empty() ? std::nullopt : std::optional<std::string>(text));
    }
    return true;
}

void SampleMetaEditor::save()
{
    library::SampleTags row;
    if (! readTags(row, problem))
    {
        repaint(messageArea);
        return;
    }
    problem.clear();
    if (onSave)
        onSave(row);
    close();
}

void SampleMetaEditor::close() { editor::close(*this); }

void SampleMetaEditor::resized()
{
    auto area = getLocalBounds().reduced(16, 14);
    titleArea = area.removeFromTop(16);
    area.removeFromTop(kGap);
    auto row = area.removeFromTop(kRow);
    bpmField.setBounds(editor::column(row, 70, bpmLabel));
    kind.setBounds(editor::column(row, 110, kindLabel));
    root.setBounds(editor::column(row, 70, rootLabel));
    scale.setBounds(editor::column(row, 90, scaleLabel));
    area.removeFromTop(kGap);
    row = area.removeFromTop(kRow);
    instrumentButton.setBounds(editor::column(row, 220, instrumentLabelArea));
    clearButton.setBounds(instrumentButton.getRight() + kGap, instrumentButton.getY(), 24, 24);
    area.removeFromTop(kGap);
    row = area.removeFromTop(kRow);
    genre.setBounds(editor::column(row, 150, genreLabel));
    genre2.setBounds(editor::column(row, 150, genre2Label));
    area.removeFromTop(kGap);
    messageArea = editor::layOutButtons(area, okButton, cancelButton);
    area.removeFromBottom(kGap);
    styleLabel = area.removeFromTop(kLabel);
    area.removeFromTop(2);
    picker.setBounds(area);
}

void SampleMetaEditor::paint(juce::Graphics& g)
{
    const auto& c = theme::colours();
    g.fillAll(c.window);
    g.setColour(c.text);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawText(corvel::io::decodeUtf8(stored.fileName()), titleArea, juce::Justification::centredLeft, true);
    editor::paintLabel(g, "BPM", bpmLabel);
    editor::paintLabel(g, "KIND", kindLabel);
    editor::paintLabel(g, "ROOT", rootLabel);
    editor::paintLabel(g, "SCALE", scaleLabel);
    editor::paintLabel(g, "INSTRUMENT", instrumentLabelArea);
    editor::paintLabel(g, "GENRE", genreLabel);
    editor::paintLabel(g, "GENRE 2", genre2Label);
    editor::paintLabel(g, "STYLE  " + juce::String((int) picker.selected.size()) + " / " + juce::String(kStyleLimit),
                       styleLabel);
    editor::paintMessage(g, problem,
                         juce::String::fromUTF8("what you set here is yours — a re-analysis will not overwrite it"),
                         messageArea);
}
} // namespace corvel::ui
