#include "corvel/ui/strip/InstrumentMenu.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"

namespace corvel::ui
{
namespace
{
constexpr int kKeysPiano = 12, kChords = 13;
} // namespace

juce::String instrumentLabel(int instrument, const std::string& userName)
{
    if (instrument < 0 || instrument >= library::kInstrumentCount)
        return {};
    juce::String label;
    if (! userName.empty())
    {
        label = corvel::io::decodeUtf8(userName);
    }
    else
    {
        const auto& builtIn = library::kInstruments[instrument].name;
        label = corvel::io::decodeUtf8(builtIn);
        label = label.substring(0, 1).toUpperCase() + label.substring(1);
    }
    if (instrument == kKeysPiano)
        return label + " - mono";
    if (instrument == kChords)
        return label + " - poly";
    return label;
}

InstrumentMenuItems buildInstrumentMenu(int family, int instrument, const std::string& name, MenuTop top,
                                        const library::UserVocab* vocab)
{
    InstrumentMenuItems items;
    auto add = [&items](const juce::String& text, bool ticked, int f, int i, const std::string& n) {
        items.results.emplace_back(f, i, n);
        items.menu.addItem((int) items.results.size(), text, true, ticked);
    };
    if (top == MenuTop::autoPick)
        add(juce::String::fromUTF8("AUTO — the producer decides"), family == -1 && instrument == -1, -1, -1, {});
    if (top == MenuTop::keepOrRandom)
    {
        add(juce::String::fromUTF8("KEEP — roll inside this strip's instrument"), family == -1 && instrument == -1, -1,
            -1, {});
        add(juce::String::fromUTF8("RANDOM — any instrument in the library"), family == -2 && instrument == -2, -2, -2,
            {});
    }
    if (top != MenuTop::none)
        items.menu.addSeparator();
    for (int f = 0; f < library::kFamilyCount; ++f)
    {
        const auto& fam = library::kFamilies[f];
        add("All " + juce::String(fam.name), family == f && instrument == -1, f, -1, {});
        for (int i = fam.first; i <= fam.last; ++i)
        {
            add(instrumentLabel(i, {}), instrument == i && name.empty(), f, i, {});
            if (vocab == nullptr)
                continue;
            for (const auto* own : vocab->instrumentsUnder(i))
                add(juce::String::fromUTF8("  ↳ ") + corvel::io::decodeUtf8(own->name),
                    instrument == i && name == own->name, f, i, own->name);
        }
        if (f + 1 < library::kFamilyCount)
            items.menu.addSeparator();
    }
    return items;
}

void showInstrumentMenu(juce::Component& owner, juce::Rectangle<int> screenArea, int family, int instrument,
                        const std::string& name, MenuTop top, const library::UserVocab* vocab, InstrumentPick pick,
                        int strip)
{
    juce::ignoreUnused(strip);
    auto items = buildInstrumentMenu(family, instrument, name, top, vocab);
    auto results = std::move(items.results);
    items.menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&owner).withTargetScreenArea(screenArea),
                             [results = std::move(results), pick = std::move(pick)](int id) {
                                 if (id <= 0 || id > (int) results.size() || ! pick)
                                     return;
                                 const auto& [f, i, n] = results[(size_t) id - 1];
                                 pick(f, i, n);
                             });
}
} // namespace corvel::ui
