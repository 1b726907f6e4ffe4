// The SAMPLES page's vocabulary bands: instrument, genre and style chips with live counts that
// narrow the table, and the musician's own words, added and removed from the bands.
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/VocabEditor.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kGreen = 0xFF5AE3AE, kAmber = 0xFFF3AC49, kRed = 0xFFED5A6D;

juce::String utf8(std::string_view text) { return corvel::io::decodeUtf8(text); }

int countOf(const std::map<std::string, int>& counts, const std::string& name)
{
    const auto at = counts.find(name);
    return at == counts.end() ? 0 : at->second;
}
} // namespace

void AiPanel::rebuildBand(int band, BandRow& row) { rebuildBand(band, row, bandCounts()); }

void AiPanel::rebuildBand(int band, BandRow& row, const library::BandCriteria& counts)
{
    for (auto& entry : row.entries)
        if (entry.chip != nullptr)
        {
            samplesPage->removeChildComponent(entry.chip.get());
            retiredChips.push_back(std::move(entry.chip));
        }
    row.entries.clear();

    std::vector<BandEntry> entries;
    const auto add = [&entries](std::string name, int count, bool selected, bool own) {
        if (own || count > 0 || selected)
            entries.push_back({ std::move(name), count, selected, own, nullptr });
    };
    if (band == 0)
    {
        for (int i = 0; i < library::kInstrumentCount; ++i)
            add(std::string(library::kInstruments[i].name), counts.instruments[size_t(i)], tagFilter.hasInstrument(i),
                false);
        for (const auto& own : library.vocab.instruments)
            add(own.name, countOf(counts.userInstruments, own.name), tagFilter.hasUserInstrument(own.name), true);
    }
    else
    {
        if (band == 1)
            for (const auto genre : library::kGenres)
                add(std::string(genre), countOf(counts.genres, std::string(genre)), tagFilter.hasGenre(genre), false);
        else
            for (const auto style : library::kStyleWords)
                add(std::string(style), countOf(counts.styles, std::string(style)), tagFilter.hasStyle(style), false);
        for (const auto& word : library.vocab.words)
            if (word.band == band - 1)
                add(word.name, countOf(counts.words, word.name), tagFilter.hasUserWord(word.name), true);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BandEntry& a, const BandEntry& b) {
        if (a.selected != b.selected)
            return a.selected;
        if (a.own != b.own)
            return a.own;
        return a.count > b.count;
    });

    const auto& c = theme::colours();
    const bool counted = library.rowsIn(); // no count says 0 while the rows are still coming
    for (auto& entry : entries)
    {
        juce::String caption = utf8(entry.name).toUpperCase();
        if (counted)
            caption << " " << entry.count;
        entry.chip = std::make_unique<Chip>(caption, entry.own ? c.amber : c.blue);
        entry.chip->setName(caption);
        entry.chip->setLit(entry.selected);
        entry.chip->outlined = entry.own; // the musician's words keep their amber when not lit
        const std::string name = entry.name;
        entry.chip->onClick = [this, band, name] { chipClicked(band, name); };
        if (entry.own)
        {
            const juce::String remove = juce::String::fromUTF8("  ·  right-click to remove");
            if (const auto* word = library.vocab.findWord(name))
                entry.chip->setTooltip(utf8(name) + " = " + utf8(word->describe()) + remove);
            else if (const auto* own = library.vocab.findInstrument(name))
                entry.chip->setTooltip(utf8(name) + ", a kind of "
                                       + utf8(own->parent >= 0 && own->parent < library::kInstrumentCount
                                                  ? library::kInstruments[own->parent].name
                                                  : std::string_view("?"))
                                       + remove);
            Chip* chip = entry.chip.get();
            entry.chip->onRightClick = [this, name, chip] { askRemoveVocab(name, *chip); };
        }
        else
        {
            // A built-in chip has nothing of its own on a right click: it toggles as a click does.
            entry.chip->onRightClick = [this, band, name] { chipClicked(band, name); };
        }
        samplesPage->addAndMakeVisible(*entry.chip);
    }
    row.entries = std::move(entries);
    row.addChip->setVisible(true);
}

library::BandCriteria AiPanel::bandCounts() const
{
    // Until the start-up load's rows are in, the bands show the musician's own words uncounted
    // rather than hold the window up for the rows.
    static const std::vector<library::SampleTags> none;
    return library::countBands(library.rowsIn() ? library.index().rows : none, tagFilter, library.vocab);
}

void AiPanel::rebuildBands()
{
    retiredChips.clear();
    // One count of the library serves all three bands.
    const auto counts = bandCounts();
    for (int b = 0; b < 3; ++b)
        rebuildBand(b, bands[b], counts);
    layoutSamplesPage();
    samplesPage->repaint();
}

void AiPanel::chipClicked(int band, const std::string& name)
{
    if (band == 0)
    {
        if (library.vocab.findInstrument(name) != nullptr)
            tagFilter.toggleUserInstrument(name);
        else
            for (int i = 0; i < library::kInstrumentCount; ++i)
                if (library::kInstruments[i].name == name)
                    tagFilter.toggleInstrument(i);
    }
    else if (const auto* word = library.vocab.findWord(name))
    {
        tagFilter.toggleUserWord(*word);
    }
    else if (band == 1)
    {
        tagFilter.toggleGenre(name);
    }
    else if (band == 2)
    {
        tagFilter.toggleStyle(name);
    }
    refreshRows();
}

void AiPanel::toggleBandWord(const juce::String& kind, const juce::String& word)
{
    const std::string w = word.trim().toLowerCase().toStdString();
    if (kind == "instrument")
        chipClicked(0, w);
    else if (kind == "genre")
        chipClicked(1, w);
    else if (kind == "style")
        chipClicked(2, w);
}

juce::PopupMenu AiPanel::overflowMenu(int band, std::vector<std::string>& names)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    names.clear();
    for (const auto& entry : bands[band].entries)
        if (entry.chip != nullptr && ! entry.chip->isVisible())
        {
            names.push_back(entry.name);
            menu.addItem(int(names.size()), entry.chip->getText(), true, entry.selected);
        }
    return menu;
}

void AiPanel::showOverflow(int band)
{
    std::vector<std::string> names;
    auto menu = overflowMenu(band, names);
    if (names.empty())
        return;
    juce::Component::SafePointer<AiPanel> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(bands[band].moreChip.get()),
                       [safe, band, names](int id) {
                           if (safe != nullptr && id >= 1 && id <= int(names.size()))
                               safe->chipClicked(band, names[size_t(id - 1)]);
                       });
}

juce::PopupMenu AiPanel::removeMenu(const std::string& name)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    menu.addItem(1, "Remove " + utf8(name).toUpperCase());
    return menu;
}

void AiPanel::askRemoveVocab(const std::string& name, Chip& chip)
{
    juce::Component::SafePointer<AiPanel> safe(this);
    removeMenu(name).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&chip), [safe, name](int id) {
        if (safe != nullptr && id == 1)
            safe->removeVocab(name);
    });
}

int AiPanel::removeVocab(const std::string& name)
{
    if (! library.vocab.remove(name))
        return -1;
    if (tagFilter.hasUserInstrument(name))
        tagFilter.toggleUserInstrument(name);
    const auto chosen = std::find_if(tagFilter.words.begin(), tagFilter.words.end(),
                                     [&name](const library::UserWord& w) { return w.name == name; });
    if (chosen != tagFilter.words.end())
        tagFilter.toggleUserWord(library::UserWord(*chosen));
    const int moved = storeVocab(name, " removed", " rows are a plain parent again");
    diagnostics::log("vocab: removed " + utf8(name) + ", " + juce::String(moved) + " rows moved");
    return moved;
}

int AiPanel::removeVocab(const juce::String& text) { return removeVocab(library::wordKey(text.toStdString())); }

void AiPanel::addOwnWord(const library::UserInstrument* instrument, const library::UserWord* word)
{
    const std::string refusal = instrument != nullptr ? library.vocab.addInstrument(*instrument)
                                : word != nullptr     ? library.vocab.addWord(*word)
                                                      : std::string("a word needs at least one letter or digit");
    if (! refusal.empty())
    {
        setStatus(utf8(refusal), juce::Colour(kAmber), false);
        return;
    }
    // The vocabulary stores the name as its word key.
    const std::string name
        = instrument != nullptr ? library.vocab.instruments.back().name : library.vocab.words.back().name;
    const int moved = storeVocab(name, " is yours", " rows read it");
    diagnostics::log("vocab: added " + utf8(name) + ", " + juce::String(moved) + " rows moved");
}

int AiPanel::storeVocab(const std::string& name, const char* done, const char* rowsText)
{
    const bool saved = library.saveVocab();
    const int moved = library.reapplyVocab();
    refreshRows();
    if (saved)
    {
        juce::String text = utf8(name).toUpperCase() + done;
        if (moved > 0)
            text << juce::String::fromUTF8(" — ") << moved << rowsText;
        setStatus(text, juce::Colour(kGreen), false);
    }
    else
    {
        setStatus("could not write vocabulary.txt", juce::Colour(kRed), false);
    }
    return moved;
}

AiPanel::VocabPrefill AiPanel::parsePrefill(const juce::String& prefill)
{
    VocabPrefill out;
    for (const auto& part : juce::StringArray::fromTokens(prefill, ";", ""))
    {
        const int eq = part.indexOfChar('=');
        if (eq <= 0)
            continue;
        const juce::String key = part.substring(0, eq).trim(), value = part.substring(eq + 1).trim();
        if (key == "name")
            out.name = value;
        else if (key == "aliases")
            out.aliases = value;
        else if (key == "family")
            out.family = juce::jlimit(0, 7, value.getIntValue());
        else if (key == "parent")
            out.parent = value.getIntValue();
        else if (key == "genre")
            out.genre = value;
        else if (key == "genre2")
            out.genre2 = value;
        else if (key == "style")
        {
            out.style.emplace();
            for (const auto& piece : juce::StringArray::fromTokens(value, ",", ""))
                out.style->push_back(piece.trim().toStdString());
        }
        else if (key == "bpm")
        {
            out.bpmFrom = value.upToFirstOccurrenceOf("-", false, false);
            out.bpmTo = value.contains("-") ? value.fromFirstOccurrenceOf("-", false, false) : juce::String();
        }
    }
    return out;
}

void AiPanel::addVocab(int band, const juce::String& prefill, bool commitAtOnce)
{
    const auto kind = band == 0 ? VocabEditor::instrument : band == 2 ? VocabEditor::styleWord : VocabEditor::genreWord;
    juce::Component::SafePointer<AiPanel> safe(this);
    auto* editor = VocabEditor::show(
        kind, library.vocab,
        [safe](const VocabEditor::Entry& entry) {
            if (safe != nullptr)
                safe->addOwnWord(entry.instrument.get(), entry.word.get());
        },
        this);
    lastVocabEditor = editor;
    if (editor == nullptr || prefill.isEmpty())
    {
        if (editor != nullptr && commitAtOnce)
            editor->confirm();
        return;
    }
    const auto p = parsePrefill(prefill);
    if (p.name)
        editor->setName(*p.name);
    if (p.aliases)
        editor->setAliases(*p.aliases);
    if (p.family)
        editor->setFamily(*p.family);
    if (p.parent)
        editor->selectInstrument(*p.parent);
    if (p.genre)
        editor->setGenre(*p.genre);
    if (p.genre2)
        editor->setGenre2(*p.genre2);
    if (p.style)
        editor->setStyleWords(*p.style);
    if (p.bpmFrom)
        editor->setBpmRange(*p.bpmFrom, p.bpmTo.value_or(juce::String()));
    if (commitAtOnce)
        editor->confirm();
}

void AiPanel::addVocabByKind(const juce::String& kind, const juce::String& prefill, bool commitAtOnce)
{
    const auto k = kind.trim().toLowerCase();
    addVocab(k == "instrument" ? 0 : k == "style" ? 2 : 1, prefill, commitAtOnce);
}
} // namespace corvel::ui
