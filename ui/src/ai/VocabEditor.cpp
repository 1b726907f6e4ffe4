#include "corvel/ui/ai/VocabEditor.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/EditorDialog.h"
#include "corvel/ui/ai/TagChoices.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kRow = 34, kLabel = 10, kGap = 8;
constexpr int kHarmony = 5; // the family of keys/piano and chords: asked as MONO or POLY
static_assert(library::kFamilies[kHarmony].first == 12 && library::kFamilies[kHarmony].last == 13);

std::optional<int32_t> bound(const juce::TextEditor& field)
{
    const auto text = field.getText().trim();
    if (text.isEmpty())
        return std::nullopt;
    return text.getIntValue();
}
} // namespace

VocabEditor* VocabEditor::show(Kind kind, const library::UserVocab& vocab, Done onDone, juce::Component* over)
{
    auto editor = std::make_unique<VocabEditor>(kind, vocab, std::move(onDone));
    editor->setSize(560, kind == instrument ? 250 : 520);
    auto* shown = editor.get();
    editor::launch(kind == instrument ? "Your instrument" : "Your word", std::move(editor), over);
    return shown;
}

VocabEditor::VocabEditor(Kind kind, const library::UserVocab& vocabulary, Done done)
    : family(theme::colours().blue), kindOf(theme::colours().blue), genre(theme::colours().blue),
      genre2(theme::colours().blue), okButton("OK", theme::colours().green),
      cancelButton("CANCEL", theme::colours().red), entryKind(kind), vocab(vocabulary), onDone(std::move(done))
{
    setLookAndFeel(&look);
    editor::styleField(nameField, false, kind == instrument ? "bell" : "triphop");
    editor::styleField(aliasesField, false, "other spellings, comma-separated");
    editor::styleField(bpmFromField, true, "from");
    editor::styleField(bpmToField, true, "to");
    nameField.onReturnKey = [this] { confirm(); };

    juce::StringArray families;
    for (const auto& f : library::kFamilies)
        families.add(f.name);
    family.setItems(families);
    family.setSelected(library::familyOf(12));
    family.onChange = [this](int) { familyChanged(); };
    genre.setItems(genreChoices());
    genre2.setItems(genreChoices());
    picker.maxWords = 0;
    picker.onChange = [this](const juce::String&) { repaint(styleLabel); };

    okButton.setLit(true);
    okButton.onClick = [this] { confirm(); };
    cancelButton.outlined = true;
    cancelButton.onClick = [this] { close(); };

    for (juce::Component* c : { (juce::Component*) &nameField, (juce::Component*) &aliasesField,
                                (juce::Component*) &okButton, (juce::Component*) &cancelButton })
        addAndMakeVisible(c);
    if (isWord())
        for (juce::Component* c :
             { (juce::Component*) &genre, (juce::Component*) &genre2, (juce::Component*) &bpmFromField,
               (juce::Component*) &bpmToField, (juce::Component*) &picker })
            addAndMakeVisible(c);
    else
    {
        addAndMakeVisible(family);
        addAndMakeVisible(kindOf);
        familyChanged();
    }
}

VocabEditor::~VocabEditor() { setLookAndFeel(nullptr); }

void VocabEditor::familyChanged()
{
    kindOfInstruments.clear();
    juce::StringArray items;
    const int f = family.getSelected();
    if (f == kHarmony)
    {
        kindOfInstruments = { 12, 13 };
        items.add(juce::String::fromUTF8("MONO — one note, like keys/piano"));
        items.add(juce::String::fromUTF8("POLY — already a chord, like chords"));
    }
    else if (f >= 0 && f < library::kFamilyCount)
        for (int i = library::kFamilies[f].first; i <= library::kFamilies[f].last; ++i)
        {
            kindOfInstruments.push_back(i);
            const auto name = library::kInstruments[i].name;
            items.add("a kind of " + juce::String(name.data(), name.size()).toLowerCase());
        }
    kindOf.setItems(items);
    kindOf.setSelected(0);
    kindOf.repaint();
    repaint();
}

void VocabEditor::setFamily(int value)
{
    if (entryKind != instrument)
        return;
    family.setSelected(juce::jlimit(0, library::kFamilyCount - 1, value));
    familyChanged();
}

void VocabEditor::selectInstrument(int instrumentIndex)
{
    const auto at = std::find(kindOfInstruments.begin(), kindOfInstruments.end(), instrumentIndex);
    if (at != kindOfInstruments.end())
        kindOf.setSelected(int(at - kindOfInstruments.begin()));
}

void VocabEditor::setGenre(const juce::String& text)
{
    genre.setSelected(genreIndex(library::canonicalGenre(text.toStdString())));
}

void VocabEditor::setGenre2(const juce::String& text)
{
    genre2.setSelected(genreIndex(library::canonicalGenre(text.toStdString())));
}

void VocabEditor::setBpmRange(const juce::String& from, const juce::String& to)
{
    bpmFromField.setText(from, false);
    bpmToField.setText(to, false);
}

void VocabEditor::setStyleWords(const std::vector<std::string>& words)
{
    std::vector<std::string> kept;
    for (const auto& word : words)
        if (auto style = library::canonicalStyle(word); ! style.empty())
            kept.push_back(std::move(style));
    picker.setSelected(std::move(kept));
    repaint(styleLabel);
}

bool VocabEditor::buildEntry(Entry& out, juce::String& message)
{
    const auto name = nameField.getText().trim().toStdString();
    message = io::decodeUtf8(vocab.checkName(name, isWord() ? library::kConceptWord : library::kInstrumentName));
    if (message.isNotEmpty())
        return false;
    const auto aliases = parseAliases(aliasesField.getText());
    if (! isWord())
    {
        const int chosen = kindOf.getSelected();
        if (chosen < 0 || chosen >= int(kindOfInstruments.size()))
        {
            message = "pick MONO or POLY";
            return false;
        }
        out.instrument = std::make_unique<library::UserInstrument>(
            library::UserInstrument{ name, kindOfInstruments[size_t(chosen)], aliases });
        return true;
    }
    auto word = std::make_unique<library::UserWord>();
    word->name = name;
    word->band = entryKind == genreWord ? 0 : 1;
    word->aliases = aliases;
    word->genre = editor::chosenItem(genre);
    word->genre2 = editor::chosenItem(genre2);
    word->style = picker.selected;
    word->bpmLow = bound(bpmFromField);
    word->bpmHigh = bound(bpmToField);
    for (const auto& b : { word->bpmLow, word->bpmHigh })
        if (b && (*b < 40 || *b > 300))
        {
            message = "BPM is 40 to 300";
            return false;
        }
    if (! word->genre && ! word->genre2 && word->style.empty() && ! word->bpmLow && ! word->bpmHigh)
    {
        message = "a word is made of at least one genre, style word or tempo";
        return false;
    }
    out.word = std::move(word);
    return true;
}

void VocabEditor::confirm()
{
    Entry entry;
    if (! buildEntry(entry, problem))
    {
        repaint(messageArea);
        return;
    }
    problem.clear();
    if (onDone)
        onDone(entry);
    close();
}

void VocabEditor::close() { editor::close(*this); }

void VocabEditor::resized()
{
    auto area = getLocalBounds().reduced(16, 14);
    auto row = area.removeFromTop(kRow);
    nameField.setBounds(editor::column(row, 180, nameLabel));
    aliasesField.setBounds(editor::column(row, 0, aliasesLabel));
    area.removeFromTop(kGap);
    row = area.removeFromTop(kRow);
    if (isWord())
    {
        genre.setBounds(editor::column(row, 150, genreLabel));
        genre2.setBounds(editor::column(row, 150, genre2Label));
        bpmFromField.setBounds(editor::column(row, 70, fromLabel));
        bpmToField.setBounds(editor::column(row, 70, toLabel));
    }
    else
    {
        family.setBounds(editor::column(row, 160, familyLabel));
        kindOf.setBounds(editor::column(row, 0, kindOfLabel));
    }
    area.removeFromTop(kGap);
    messageArea = editor::layOutButtons(area, okButton, cancelButton);
    if (isWord())
    {
        area.removeFromBottom(kGap);
        styleLabel = area.removeFromTop(kLabel);
        area.removeFromTop(2);
        picker.setBounds(area);
    }
}

void VocabEditor::paint(juce::Graphics& g)
{
    g.fillAll(theme::colours().window);
    editor::paintLabel(g, "NAME", nameLabel);
    editor::paintLabel(g, "ALIASES", aliasesLabel);
    if (isWord())
    {
        editor::paintLabel(g, "GENRE", genreLabel);
        editor::paintLabel(g, "GENRE 2", genre2Label);
        editor::paintLabel(g, "BPM FROM", fromLabel);
        editor::paintLabel(g, "BPM TO", toLabel);
        editor::paintLabel(g,
                           "STYLE WORDS  " + juce::String((int) picker.selected.size())
                               + juce::String::fromUTF8("  ·  the more you pick, the tighter it is"),
                           styleLabel);
    }
    else
    {
        editor::paintLabel(g, "FAMILY", familyLabel);
        editor::paintLabel(g, family.getSelected() == kHarmony ? "MONO / POLY" : "A KIND OF", kindOfLabel);
    }
    editor::paintMessage(g, problem,
                         juce::String::fromUTF8("right-click its chip to remove it — no undo, only adding it again"),
                         messageArea);
}
} // namespace corvel::ui
