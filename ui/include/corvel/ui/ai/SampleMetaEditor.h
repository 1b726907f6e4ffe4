#pragma once
// The dialog "Sample metadata" in which the musician corrects the tags of one library row by
// hand. Only the controls the musician changed become theirs (source user); a control left as it
// opened keeps the stored field, value, confidence and source, even a value the dialog cannot
// show (a scale "dorian", a genre outside the list).

#include "corvel/library/SampleTags.h"
#include "corvel/library/UserVocab.h"
#include "corvel/ui/ai/StylePicker.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class SampleMetaEditor : public juce::Component
{
public:
    using Save = std::function<void(const library::SampleTags&)>;

    /** Opens the modal dialog centred on `over` and returns at once with the editor, which lives
        as long as the dialog. `vocab` (may be null) must outlive it. */
    static SampleMetaEditor* show(const library::SampleTags& row, Save onSave, juce::Component* over,
                                  const library::UserVocab* vocab);

    SampleMetaEditor(const library::SampleTags& row, Save onSave, const library::UserVocab* vocab);
    ~SampleMetaEditor() override;

    /** SAVE: the answer and closing, or the message shown and the dialog kept open. */
    void save();
    /** The fields as a row, or false with the message to show. */
    bool readTags(library::SampleTags& out, juce::String& message) const;
    /** Opens the instrument menu under the instrument button. */
    void pickInstrument();
    /** -1 (or anything outside 0..17) clears the instrument and the musician's name with it. */
    void setInstrument(int instrument, const std::string& name);
    /** The instrument menu's answer: a whole family (instrument below 0) changes nothing. */
    void takeMenuPick(int instrument, const std::string& name);
    /** CANCEL: ends the dialog without an answer. */
    void close();

    // Presets for the window's hooks and the tests.
    void setBpmText(const juce::String& text) { bpmField.setText(text, false); }
    void setGenreByName(const juce::String& name);

    int instrument() const { return chosenInstrument; }
    const std::string& userInstrument() const { return chosenName; }
    const juce::String& message() const { return problem; }
    const library::SampleTags& storedRow() const { return stored; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The widgets, reachable for tests and the presets.
    juce::TextEditor bpmField;
    SelectField kind, root, scale, genre, genre2;
    Pill instrumentButton, clearButton;
    StylePicker picker;
    Pill okButton, cancelButton;

private:
    const library::SampleTags stored;
    Save onSave;
    const library::UserVocab* vocab;
    int chosenInstrument = -1;
    std::string chosenName;
    juce::String problem;
    // What each control showed when the dialog opened: a control still showing it keeps its field.
    juce::String openedBpm;
    int openedKind = 0, openedRoot = 0, openedScale = 0, openedGenre = 0, openedGenre2 = 0;
    int openedInstrument = -1;
    std::string openedName;
    std::vector<std::string> openedStyle;
    juce::Rectangle<int> titleArea, bpmLabel, kindLabel, rootLabel, scaleLabel, instrumentLabelArea, genreLabel,
        genre2Label, styleLabel, messageArea;
    theme::Look look;
};
} // namespace corvel::ui
