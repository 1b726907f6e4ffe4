#pragma once
// The dialog that gathers one entry of the musician's own vocabulary: an instrument of their own
// filed under one of the eighteen ("Your instrument"), or a concept word standing for genres,
// style words and a tempo range ("Your word"). It only gathers and checks the entry; the caller
// adds it to the vocabulary and saves it.

#include "corvel/library/UserVocab.h"
#include "corvel/ui/ai/StylePicker.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::ui
{
class VocabEditor : public juce::Component
{
public:
    enum Kind : int32_t
    {
        instrument = 0,
        genreWord = 1,
        styleWord = 2,
    };

    /** Exactly one of the two is set: instrument for Kind 0, word otherwise. */
    struct Entry
    {
        std::unique_ptr<library::UserInstrument> instrument;
        std::unique_ptr<library::UserWord> word;
    };
    /** Called on a successful OK before the dialog closes; the entry goes after the call. */
    using Done = std::function<void(const Entry&)>;

    /** Opens the modal dialog centred on `over` and returns at once with the editor, which lives
        as long as the dialog. `vocab` must outlive it. */
    static VocabEditor* show(Kind kind, const library::UserVocab& vocab, Done onDone, juce::Component* over);

    VocabEditor(Kind kind, const library::UserVocab& vocab, Done onDone);
    ~VocabEditor() override;

    /** The fields as an entry, or false with the message to show. */
    bool buildEntry(Entry& out, juce::String& message);
    /** OK: the answer and closing, or the message shown and the dialog kept open. */
    void confirm();
    /** CANCEL: ends the dialog without an answer. */
    void close();
    /** Rebuilds the kind-of field for the chosen family. */
    void familyChanged();

    // Presets, used to fill the dialog from a text.
    void setName(const juce::String& text) { nameField.setText(text, false); }
    void setAliases(const juce::String& text) { aliasesField.setText(text, false); }
    void setFamily(int family);
    void selectInstrument(int instrumentIndex);
    void setGenre(const juce::String& text);
    void setGenre2(const juce::String& text);
    void setBpmRange(const juce::String& from, const juce::String& to);
    void setStyleWords(const std::vector<std::string>& words);

    Kind kind() const { return entryKind; }
    const juce::String& message() const { return problem; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The widgets, reachable for tests and the presets.
    juce::TextEditor nameField, aliasesField, bpmFromField, bpmToField;
    SelectField family, kindOf, genre, genre2;
    StylePicker picker;
    std::vector<int> kindOfInstruments; // the instrument each kind-of entry stands for
    Pill okButton, cancelButton;

private:
    Kind entryKind;
    const library::UserVocab& vocab;
    Done onDone;
    juce::String problem;
    juce::Rectangle<int> nameLabel, aliasesLabel, familyLabel, kindOfLabel, genreLabel, genre2Label, fromLabel, toLabel,
        styleLabel, messageArea;
    theme::Look look;

    bool isWord() const { return entryKind != instrument; }
};
} // namespace corvel::ui
