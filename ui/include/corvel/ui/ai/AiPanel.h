#pragma once
// The AI settings tab and its SAMPLES page. The AI tab chooses the model provider, the tagger's
// and the producer's models and the provider's API key, then the folder to analyse; everything
// on it stays hidden behind a one-time unlock per session. The SAMPLES page (shown by the
// settings window, owned here) holds the avoid-repeats switch, the folder chips and the three
// vocabulary bands over the library table.

#include "corvel/ai/AiSettings.h"
#include "corvel/ai/AiTagger.h"
#include "corvel/library/TagFilter.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace corvel::ui
{
class VocabEditor;

/** How many of a band's chips (their widths, in order) fit in `room` pixels: each needs room for
    itself and 70 more for the overflow chip, except the last, which needs only itself; 6 pixels
    follow every chip. The first that does not fit ends the walk. */
int fittingBandChips(const std::vector<int>& widths, int room);

/** "+<hidden> ▾", the overflow chip's caption. */
juce::String overflowCaption(int hidden);

/** The sample table's columns, by id (0: library order). */
enum SampleColumn
{
    kColumnFile = 1,
    kColumnInstrument,
    kColumnKind,
    kColumnBpm,
    kColumnKey,
    kColumnGenre,
    kColumnStyle
};

/** A path as the FILE column shows it: the whole path without "/", the file name after a single
    one, else the parent folder's name, "/" and the file name. */
juce::String sampleFileText(const std::string& path);

/** What a column's cell reads for a row; empty where the table shows a dash. */
juce::String sampleCellText(const library::SampleTags& row, int column);

/** The column's fields count as the musician's (amber in the table). */
bool cellSetByMusician(const library::SampleTags& row, int column);

/** The column id a scripted hook's word names ("file" or "name", "bpm", ...), or 0. */
int columnOfWord(const juce::String& word);

class AiPanel : public juce::Component, public juce::TableListBoxModel, private juce::ScrollBar::Listener
{
public:
    /** A folder or vocabulary chip: a Pill that may also answer a right click. */
    class Chip : public Pill, public juce::SettableTooltipClient
    {
    public:
        Chip(juce::String text, juce::Colour tint) : Pill(std::move(text), tint) {}
        std::function<void()> onRightClick;
        void mouseUp(const juce::MouseEvent& e) override;
    };

    /** The vocabulary bands: 0 instruments, 1 genres, 2 styles. */
    enum Band : int
    {
        instrumentBand = 0,
        genreBand = 1,
        styleBand = 2
    };

    /** One word of a band with the rows carrying it under the current filter. */
    struct BandEntry
    {
        std::string name; // as stored: built-in words are lower case
        int count = 0;
        bool selected = false;
        bool own = false; // the musician's instrument or word
        std::unique_ptr<Chip> chip;
    };

    /** One vocabulary band: its word chips, the overflow chip and the "+" chip. */
    struct BandRow
    {
        std::vector<BandEntry> entries; // in display order
        std::unique_ptr<Chip> moreChip, addChip;
        int hidden = 0; // entries that did not fit at the last layout
        juce::Rectangle<int> labelArea;
    };

    /** What a vocabulary editor is filled with from a prefill text ("name=dusty;bpm=90-110"). */
    struct VocabPrefill
    {
        std::optional<juce::String> name, aliases, genre, genre2, bpmFrom, bpmTo;
        std::optional<int> family, parent;
        std::optional<std::vector<std::string>> style;
    };

    /** The SAMPLES tab's content; its painting and layout are the panel's. */
    class SamplesPage : public juce::Component
    {
    public:
        explicit SamplesPage(AiPanel& owner) : panel(owner) {}
        void paint(juce::Graphics& g) override { panel.paintSamplesPage(g); }
        void resized() override { panel.layoutSamplesPage(); }

    private:
        AiPanel& panel;
    };

    explicit AiPanel(TagLibrary& library);
    ~AiPanel() override;

    SamplesPage& samples() { return *samplesPage; }

    void setStatus(const juce::String& text, juce::Colour colour, bool idle);
    const juce::String& statusText() const { return status; }
    juce::Colour statusColourNow() const { return statusColour; }
    const juce::String& summaryText() const { return runSummary; }

    void repaintAll();
    void applyLockState();
    void updateSetup();
    void setSetupOpen(bool open);
    void setAvoidRepeats(bool on);

    void selectProvider(int provider);
    void pickModel(Job job);
    /** The job's model menu: "id  ·  note", "  ·  needs ID check" where asked, the current one ticked. */
    juce::PopupMenu modelMenu(Job job);
    /** The menu's answer r (1 = the first choice; others do nothing). */
    void modelPicked(Job job, int r);
    /** Stores the job's field as its model. A text that looks like an API key is refused (false):
        the field shows the stored model again and the status line says where the key goes. */
    bool commitModel(Job job);
    void keyEdited();
    int commitKey();
    void requestUnlock();
    void activate();

    /** Enables the run buttons and shows the idle line: the last run's summary, else advice. */
    void updateRunState();

    // The sample table.
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked(int row, int column, const juce::MouseEvent& e) override;
    void cellDoubleClicked(int, int, const juce::MouseEvent&) override {}
    void sortOrderChanged(int column, bool forwards) override;

    /** Rebuilds the table's rows from the library, then the bands, the layout and the table. */
    void refreshRows();
    /** The start-up load's rows are in: the folder chips and the table show them. */
    void libraryArrived();
    /** Opens the sample-metadata dialog for a table row. */
    void editRow(int row);
    /** The dialog's answer: the edited row is merged, tags.csv rewritten, the table refreshed. */
    void metaEdited(const library::SampleTags& row);
    void paintLibrarySummary(juce::Graphics& g, juce::Rectangle<int> area);
    void sortByWord(const juce::String& word, bool forwards);
    /** For the scripted hooks: opens the cell of the column the word names as a click would; for
        "bpm" with a text, the text is typed into the tempo field and the edit kept. */
    void openCellByWord(int row, const juce::String& word, const juce::String& bpmText);
    /** The metadata dialog for a row; with a BPM text it is typed in and the dialog saved at once. */
    void editRowAt(int row, const juce::String& bpmText);

    // Correcting one tag by hand: each menu as built for a row, and its answer for a copy of it.
    void openCell(int row, int column);
    juce::PopupMenu kindMenu(const library::SampleTags& row);
    juce::PopupMenu keyMenu(const library::SampleTags& row);
    juce::PopupMenu genreMenu(const library::SampleTags& row);
    juce::PopupMenu styleMenu(const library::SampleTags& row);
    void kindPicked(library::SampleTags row, int id);
    void keyPicked(library::SampleTags row, int id);
    void genrePicked(library::SampleTags row, int id);
    void stylePicked(library::SampleTags row, int id);
    void instrumentPicked(library::SampleTags row, int instrument, const std::string& name);
    void pickKind(const library::SampleTags& row, juce::Rectangle<int> cellOnScreen);
    void pickKey(const library::SampleTags& row, juce::Rectangle<int> cellOnScreen);
    void pickGenre(const library::SampleTags& row, juce::Rectangle<int> cellOnScreen);
    void pickStyle(const library::SampleTags& row, juce::Rectangle<int> cellOnScreen);
    void pickInstrument(const library::SampleTags& row, juce::Rectangle<int> cellOnScreen);
    /** The inline tempo field over a row's BPM cell. */
    void beginBpmEdit(int row);
    void placeBpmEditor();
    void finishBpmEdit(bool commit);
    int bpmEditingRow() const { return bpmEditRow; }
    /** Merges the row by path, rewrites tags.csv and says "<message> — saved to tags.csv". */
    void saveRow(const library::SampleTags& row, const juce::String& message);
    juce::TextEditor bpmEditor;
    /** The row a table row shows, or null for a row outside the table. */
    const library::SampleTags* tableRow(int row) const;
    /** Copies of the rows the table shows, in table order (tests and hooks). */
    std::vector<library::SampleTags> tableRows() const;

    // Analysis runs.
    /** ANALYZE: tags `chosenFolder`; resendAll sends rows the model answered before again. */
    void startRun(bool resendAll);
    void cancelRun();
    bool isRunning() const;
    void takeParsedRows(const juce::String& folder, std::vector<library::SampleTags> rows, AiTagger::Progress p);
    void takeBatch(std::vector<library::SampleTags> rows, AiTagger::Progress p);
    void takeProgress(AiTagger::Progress p);
    void takeResult(AiTagger::Result result);
    /** "model: 3 of 10 · 2 in flight · ~70 s left". */
    static juce::String progressText(const AiTagger::Progress& p);
    /** count of total as a rounded percentage; "0%" for no total. */
    static juce::String percentText(int count, int total);
    struct Summary
    {
        juce::String text;
        juce::Colour colour;
    };
    /** The line a finished run leaves on the status line. */
    static Summary finishSummary(const AiTagger::Result& result);
    /** The line under the table: how many samples the library holds. */
    Summary librarySummary() const;
    int doneCount() const { return progressDone; }
    int totalCount() const { return progressTotal; }
    /** The tagger's waits and call bounds (tests shorten them). */
    AiTagger::Pacing& taggerPacing() { return tagger->pacing; }

    /** Rebuilds the three vocabulary bands from the library under the current filter. */
    void rebuildBands();

    void rebuildBand(int band, BandRow& row);
    /** The chip counts under the current filter (none while the library's rows are not in). */
    library::BandCriteria bandCounts() const;
    void rebuildBand(int band, BandRow& row, const library::BandCriteria& counts);
    /** Selects or deselects a band's word in the filter, then refreshes the table. */
    void chipClicked(int band, const std::string& name);
    /** For the scripted hooks: "instrument", "genre" or "style" and a word. */
    void toggleBandWord(const juce::String& kind, const juce::String& word);
    /** The overflow chip's menu: the band's hidden entries, their names in `names`. */
    juce::PopupMenu overflowMenu(int band, std::vector<std::string>& names);
    void showOverflow(int band);
    /** An own chip's right-click menu: "Remove " and the name in upper case. */
    juce::PopupMenu removeMenu(const std::string& name);
    void askRemoveVocab(const std::string& name, Chip& chip);
    /** Removes one of the musician's words; the rows re-tagged, or -1 when there is no such word. */
    int removeVocab(const std::string& name);
    /** The same for a name as typed, reduced to its word key. */
    int removeVocab(const juce::String& text);
    /** The vocabulary editor's answer: exactly one of the two is given. */
    void addOwnWord(const library::UserInstrument* instrument, const library::UserWord* word);
    static VocabPrefill parsePrefill(const juce::String& prefill);
    /** Opens the vocabulary editor for a band, filled from `prefill`, saved at once if asked. */
    void addVocab(int band, const juce::String& prefill, bool commitAtOnce);
    void addVocabByKind(const juce::String& kind, const juce::String& prefill, bool commitAtOnce);
    /** The editor the last addVocab opened, while its dialog is open (tests and hooks). */
    juce::Component::SafePointer<VocabEditor> lastVocabEditor;

    // Folder chips.
    void rebuildChips();
    void setFolderFilter(const juce::String& folder);
    /** The n-th library folder (from 1); every folder for any other n. */
    void showFolderAt(int n);
    /** Deletes the rows under a folder, or every row for an empty one; how many went. */
    int forgetFolder(const juce::String& folder);
    /** FORGET FOLDER (clearAll false) and CLEAR LIBRARY, after the musician confirms. */
    void askForget(bool clearAll, bool fromSamplesPage);
    void analyzeFolder(const juce::String& folder, bool flag);
    /** CHOOSE FOLDER and IMPORT tags.csv, through the file-chooser seam. */
    void chooseFolder();
    void chooseImport();
    void importFrom(const juce::File& file);
    const juce::String& shownFolder() const { return folderFilter; }
    std::unique_ptr<Chip> allChip;

    bool isUnlocked() const { return unlocked; }
    bool isUnlockPending() const { return unlockPending; }
    bool isSetupOpen() const { return setupOpen; }
    bool isKeyLoaded() const { return keyLoaded; }
    const AiSettings& settings() const { return aiSettings; }

    /** The closed section's one-line summary ("OpenAI  ·  gpt-4.1-mini  ·  no key"). */
    juce::String setupSummary();

    /** The samples page's avoid-repeats text, ending with the served-history count. */
    juce::String repeatsLine() const;

    void paintSamplesPage(juce::Graphics& g);
    void layoutSamplesPage();

    /** The width of a chip on the samples page: its caption in 9-point bold plus 20, in 56..260. */
    static int chipWidth(const juce::String& caption);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    std::unique_ptr<Pill> providerButtons[kProviderCount];
    std::unique_ptr<Pill> setupButton, chooseFolderButton, analyzeButton, cancelButton, importButton, getKeyButton,
        avoidRepeatsButton, tagModelPick, aiModelPick, forgetButton, clearButton, pageForgetButton, pageClearButton,
        unlockButton;
    std::vector<std::unique_ptr<Chip>> folderChips;
    BandRow bands[3];
    juce::TextEditor tagModelField, aiModelField, keyField;
    juce::String chosenFolder;

private:
    juce::Rectangle<int> pageStatusArea, pageSummaryArea;
    bool statusIdle = false;
    TagLibrary& library;
    AiSettings aiSettings;
    bool setupOpen = true;
    juce::String status;
    juce::Colour statusColour{ 0xFFB0A8C6 };
    juce::String runSummary;
    juce::Colour runSummaryColour{ 0xFFB0A8C6 };
    bool keyLoaded = false;
    int keyFieldProvider = 0;
    bool unlocked = false, unlockPending = false;
    theme::Look look;

    // Where paint draws, set by the layouts.
    juce::Rectangle<int> summaryBox, providerLabel, tagLabel, aiLabel, keyLabel, tagHint, aiHint, keyForm, folderLabel,
        folderBox, statusBox, noticeBox;
    juce::Rectangle<int> repeatsLabel, repeatsText, libraryLabel, tableArea;

    std::unique_ptr<SamplesPage> samplesPage;

    // The rows the table shows, as positions in the library's rows: a copy of 100,000 rows would
    // cost a refresh tens of milliseconds and the process tens of megabytes. The library's rows
    // keep their places through every change but a removal, after which the table is refreshed.
    std::vector<size_t> visibleRows;
    library::TagFilter tagFilter;
    juce::String folderFilter;
    int sortColumn = 0;
    bool sortForwards = true;
    // The tempo field belongs to a sample, not to a place in the table: a refresh or a sort
    // moves rows under it, so the row is found again by its path.
    std::string bpmEditPath;
    juce::Point<double> bpmScrollStart;
    int bpmEditRow = -1;
    bool bpmFinishing = false;
    std::unique_ptr<AiTagger> tagger = std::make_unique<AiTagger>();
    int progressDone = 0, progressTotal = 0, batchesMerged = 0;
    // A run's Result is still to come; merged batches wait for their tags.csv write.
    bool resultDue = false, batchesUnsaved = false;

    void scrollBarMoved(juce::ScrollBar*, double) override;
    /** The table row showing the sample at `path`, or -1. */
    int visibleRowOf(const std::string& path) const;
    /** The rows given (the library's own) become the table's, in that order. */
    void keepShown(const std::vector<const library::SampleTags*>& shown);
    /** Opens the metadata dialog on a copy of the row; a non-empty bpmText goes into its BPM
        field and the dialog saves at once. The answer reaches metaEdited while the panel lives. */
    void openMetaEditor(const library::SampleTags& row, const juce::String& bpmText);
    void buildTable();
    void showCellMenu(juce::PopupMenu menu, juce::Rectangle<int> cell, const library::SampleTags& row,
                      void (AiPanel::*answer)(library::SampleTags, int));
    void showRunProgress(const AiTagger::Progress& p);

public:
    juce::TableListBox table{ "samples", this };

private:
    juce::TextEditor& fieldFor(Job job) { return job == Job::tagger ? tagModelField : aiModelField; }
    Pill& pickFor(Job job) { return job == Job::tagger ? *tagModelPick : *aiModelPick; }
    void styleField(juce::TextEditor& field);
    void lightProvider(int provider);
    void loadKeyField(int provider);
    void loadModelFields();
    void layoutBand(BandRow& band, juce::Rectangle<int> row);
    void reportCounts(const juce::String& counts, bool saved);
    /** Saves the vocabulary, re-tags the library and reports "<NAME><done> — <n><rowsText>"; the rows moved. */
    int storeVocab(const std::string& name, const char* done, const char* rowsText);
    // A band chip's click rebuilds the bands while the chip is still answering it: the chips of
    // the last rebuild wait here until the next one.
    std::vector<std::unique_ptr<Chip>> retiredChips;
};
} // namespace corvel::ui
