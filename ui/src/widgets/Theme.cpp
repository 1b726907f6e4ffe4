#include "corvel/ui/widgets/Theme.h"

#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/ui/widgets/Look.h"

#include <array>
#include <map>
#include <utility>

namespace theme
{
namespace
{
juce::Colour C(juce::uint32 argb) { return juce::Colour(argb); }

// clang-format off
const Palette kDarkPalette{
    C(0xff08070cu), C(0xff0b0a10u), C(0xff0f0d15u), C(0xff15131cu),
    C(0xff1a1820u), C(0xff26232fu), C(0xffede9f3u), C(0xffb0a8c6u),
    C(0xff938aadu), C(0x1abab1e2u), C(0x32bdb3e0u), C(0xff000000u),
    C(0xff0a0810u), C(0xffffffffu), C(0xff000000u), C(0xff26232fu),
    { C(0xff8b7cffu), C(0xffa97bffu), C(0xffc07af2u), C(0xffd579dcu),
      C(0xffe878c2u), C(0xfff478a4u), C(0xffff8a8fu), C(0xffff9e7au) },
    C(0xff8b8be9u), C(0xff7e5ad8u), C(0xffc08be9u), C(0xffc55ad8u),
    C(0xffe98bdcu), C(0xffd85aa4u), C(0xffe98ba7u), C(0xfff3ac49u),
    C(0xff5ae3aeu), C(0xff559ef1u), C(0xffed5a6du), C(0xfff0c74cu),
    C(0xff9b87f5u), C(0xffc9bcffu), C(0xffff8a5bu), C(0x8cffffffu),
    C(0x4dffffffu), C(0x26ffffffu), C(0x1cffffffu), C(0x57ffffffu),
    C(0xffd8d2e4u), C(0xff141119u),
};
// clang-format on

// clang-format off
const Palette kLightPalette{
    C(0xffd9d5e4u), C(0xffe4e1ecu), C(0xfff0eef4u), C(0xfff7f5fau),
    C(0xfffcfbfeu), C(0xffffffffu), C(0xff14111cu), C(0xff4c455fu),
    C(0xff6a6283u), C(0x38403552u), C(0x66403552u), C(0xffb9b2c8u),
    C(0xfff6f4fbu), C(0xff0a0810u), C(0xffffffffu), C(0xffd6d1e2u),
    { C(0xff6251e3u), C(0xff7c46e1u), C(0xff9632deu), C(0xffab2fb4u),
      C(0xffbf2189u), C(0xffc7205cu), C(0xffcb2128u), C(0xffb3461du) },
    C(0xff5656dfu), C(0xff754ed5u), C(0xff9338d9u), C(0xffa92dbeu),
    C(0xffb823a3u), C(0xffbb2c80u), C(0xffc62655u), C(0xff96590au),
    C(0xff147751u), C(0xff1f69bdu), C(0xffcb2137u), C(0xff806515u),
    C(0xff6347e1u), C(0xff4522d4u), C(0xffb1471du), C(0x6b0a0810u),
    C(0x380a0810u), C(0x1c0a0810u), C(0x140a0810u), C(0x420a0810u),
    C(0xfffdfcffu), C(0xff2b2536u),
};
// clang-format on

Mode currentMode = kLight;
Palette current = kLightPalette;

// "display.txt" holds one word on its first line; the rest is never read.
constexpr juce::int64 kLongestDisplayFile = 4096;

struct AdaptPair
{
    juce::Colour dark, light;
};

// Members 0..12 and 16..45: contrast, backdrop and track have no partner in the other mode.
using AdaptTable = std::array<AdaptPair, 43>;

const AdaptTable& adaptTable()
{
    static const AdaptTable table = [] {
        AdaptTable t{};
        size_t n = 0;
        for (int i = 0; i < Palette::kMembers; ++i)
            if (i < 13 || i > 15)
                t[n++] = { kDarkPalette.member(i), kLightPalette.member(i) };
        return t;
    }();
    return table;
}

using FontKey = std::pair<int, unsigned char>;

const juce::Font& cachedFont(std::map<FontKey, juce::Font>& cache, const juce::String& typeface, float height,
                             int styleFlags)
{
    const FontKey key{ static_cast<int>(height * 4.0f), static_cast<unsigned char>(styleFlags) };
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    return cache.emplace(key, juce::Font(typeface, height, styleFlags)).first->second;
}

// The colour ids a component may set itself, in the order they are adapted.
// clang-format off
constexpr int kRecolouredIds[] = {
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::textColourId,
    juce::TextEditor::highlightColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::TextEditor::shadowColourId,
    juce::CaretComponent::caretColourId,
    juce::TabbedComponent::backgroundColourId,
    juce::TabbedComponent::outlineColourId,
    juce::TabbedButtonBar::tabOutlineColourId,
    juce::TabbedButtonBar::frontOutlineColourId,
    juce::TabbedButtonBar::tabTextColourId,
    juce::TabbedButtonBar::frontTextColourId,
    juce::Label::backgroundColourId,
    juce::Label::textColourId,
    juce::Label::outlineColourId,
    juce::ScrollBar::backgroundColourId,
    juce::ScrollBar::thumbColourId,
    juce::ScrollBar::trackColourId,
    juce::ResizableWindow::backgroundColourId,
    // The framework's parts a page may colour itself: the samples table, combo boxes, buttons.
    juce::ListBox::backgroundColourId,
    juce::ListBox::outlineColourId,
    juce::ListBox::textColourId,
    juce::TableHeaderComponent::textColourId,
    juce::TableHeaderComponent::backgroundColourId,
    juce::TableHeaderComponent::outlineColourId,
    juce::TableHeaderComponent::highlightColourId,
    juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::outlineColourId,
    juce::ComboBox::buttonColourId,
    juce::ComboBox::arrowColourId,
    juce::ComboBox::focusedOutlineColourId,
    juce::Label::textWhenEditingColourId,
    juce::TextButton::buttonColourId,
    juce::TextButton::buttonOnColourId,
    juce::TextButton::textColourOffId,
    juce::TextButton::textColourOnId,
    juce::ToggleButton::textColourId,
    juce::ToggleButton::tickColourId,
    juce::AlertWindow::backgroundColourId,
    juce::AlertWindow::textColourId,
    juce::AlertWindow::outlineColourId,
};
// clang-format on

// Where showWhenEmpty keeps an editor's hint colour: the editor itself has no getter for it.
const juce::Identifier& hintColourKey()
{
    static const juce::Identifier key{ "corvelHintColour" };
    return key;
}

void writeModeWord(Mode mode)
{
    const auto file = displayFile();
    if (file == juce::File())
        return;
    if (! corvel::io::writeTextReplacing(file, modeWord(mode)))
        corvel::diagnostics::log("theme: could not write " + file.getFullPathName()
                                 + "; the theme applies to this run only");
}
} // namespace

juce::Colour Palette::member(int index) const
{
    // clang-format off
    static constexpr juce::Colour Palette::*kNamed[] = {
        &Palette::field, &Palette::window, &Palette::panel, &Palette::panelHover,
        &Palette::raised, &Palette::raisedHover, &Palette::text, &Palette::textDim,
        &Palette::textFaint, &Palette::line, &Palette::lineStrong, &Palette::divider,
        &Palette::onAccent, &Palette::contrast, &Palette::backdrop, &Palette::track,
        &Palette::fxSidechain, &Palette::fxFilter, &Palette::fxDelay, &Palette::fxReverb,
        &Palette::fxDrive, &Palette::fxComp, &Palette::fxLimit, &Palette::amber,
        &Palette::green, &Palette::blue, &Palette::red, &Palette::yellow,
        &Palette::accent, &Palette::accentHover, &Palette::orange, &Palette::gridStrong,
        &Palette::grid, &Palette::gridFaint, &Palette::rowLine, &Palette::rowLineStrong,
        &Palette::keyWhite, &Palette::keyBlack,
    };
    // clang-format on
    if (index >= 16 && index < 24)
        return players[index - 16];
    if (index < 0 || index >= kMembers)
        return {};
    return this->*kNamed[index < 16 ? index : index - 8];
}

const Palette& darkPalette() { return kDarkPalette; }

const Palette& lightPalette() { return kLightPalette; }

const Palette& colours() { return current; }

void applyPalette(const Palette& palette) { current = palette; }

juce::File displayFile()
{
    const auto folder = corvel::appDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile("display.txt");
}

void loadMode()
{
    const auto file = displayFile();
    juce::String text;
    // A missing file is the first run; a folder or anything else in its place says so in the log.
    if (file != juce::File())
        text = corvel::io::readFirstLine(file, kLongestDisplayFile).trim();
    currentMode = text.equalsIgnoreCase("DARK") ? kDark : kLight;
    applyPalette(currentMode == kLight ? kLightPalette : kDarkPalette);
    Look::recolourLiveLooks();
}

void setMode(Mode mode)
{
    currentMode = mode == kLight ? kLight : kDark;
    applyPalette(currentMode == kLight ? kLightPalette : kDarkPalette);
    Look::recolourLiveLooks();

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* top = desktop.getComponent(i);
        if (top == nullptr)
            continue;
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(top))
        {
            window->setColour(juce::ResizableWindow::backgroundColourId, current.window);
            window->setOpaque(current.window.isOpaque());
            window->repaint();
        }
        recolourTree(*top);
        // The framework's parts copy some colours from the Look when it changes (a combo box's
        // text, a caret); a page on a hidden tab gets the same when its tab comes to the front.
        top->sendLookAndFeelChange();
        top->repaint();
    }
    writeModeWord(currentMode);
}

Mode mode() { return currentMode; }

const char* modeWord(Mode mode) { return mode == kLight ? "LIGHT" : "DARK"; }

juce::Colour adapt(juce::Colour colour)
{
    const bool light = currentMode == kLight;
    const auto& table = adaptTable();
    for (const auto& pair : table)
        if (pair.dark == colour || pair.light == colour)
            return light ? pair.light : pair.dark;

    const auto rgb = colour.getARGB() & 0x00ffffffu;
    for (const auto& pair : table)
        if ((pair.dark.getARGB() & 0x00ffffffu) == rgb || (pair.light.getARGB() & 0x00ffffffu) == rgb)
        {
            const auto base = light ? pair.light : pair.dark;
            return juce::Colour((base.getARGB() & 0x00ffffffu) | (colour.getARGB() & 0xff000000u));
        }
    return colour;
}

juce::Colour stronger(juce::Colour colour, float amount)
{
    const float divisor = 1.0f + amount;
    const auto channel = [&](juce::uint8 v) {
        const float out = currentMode == kLight ? v / divisor : 255.0f - (255.0f - v) / divisor;
        return static_cast<juce::uint8>(juce::jlimit(0, 255, static_cast<int>(out)));
    };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

const juce::Font& monoFont(float height, int styleFlags)
{
    // The platform's own monospaced face: the one the design names is not on Linux.
    static std::map<FontKey, juce::Font> cache;
    return cachedFont(cache, juce::Font::getDefaultMonospacedFontName(), height, styleFlags);
}

const juce::Font& uiFont(float height, int styleFlags)
{
    static std::map<FontKey, juce::Font> cache;
    return cachedFont(cache, juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}

void showWhenEmpty(juce::TextEditor& editor, const juce::String& text, juce::Colour colour)
{
    editor.getProperties().set(hintColourKey(), static_cast<juce::int64>(colour.getARGB()));
    editor.setTextToShowWhenEmpty(text, colour);
}

void recolourTree(juce::Component& component)
{
    for (const int id : kRecolouredIds)
        if (component.isColourSpecified(id))
            component.setColour(id, adapt(component.findColour(id)));

    if (auto* editor = dynamic_cast<juce::TextEditor*>(&component))
    {
        // An editor keeps the colour its text was typed in, and one that takes its colour from the
        // Look was typed in the other mode's: without this its old text would stay in it.
        editor->applyColourToAllText(editor->findColour(juce::TextEditor::textColourId), false);
        if (const auto* hint = editor->getProperties().getVarPointer(hintColourKey()))
        {
            const auto colour = adapt(juce::Colour(static_cast<juce::uint32>(static_cast<juce::int64>(*hint))));
            showWhenEmpty(*editor, editor->getTextToShowWhenEmpty(), colour);
        }
    }

    if (auto* tabs = dynamic_cast<juce::TabbedComponent*>(&component))
    {
        auto& bar = tabs->getTabbedButtonBar();
        for (int i = 0; i < tabs->getNumTabs(); ++i)
        {
            const auto before = bar.getTabBackgroundColour(i);
            const auto after = adapt(before);
            if (after != before)
            {
                bar.setTabBackgroundColour(i, after);
                bar.repaint();
            }
            if (i == tabs->getCurrentTabIndex())
                tabs->repaint();
            // Only the current tab's page is among the children; the others wait off the tree
            // and would come back in the old mode's colours.
            auto* page = tabs->getTabContentComponent(i);
            if (page != nullptr && page->getParentComponent() != tabs)
                recolourTree(*page);
        }
    }

    for (auto* child : component.getChildren())
        recolourTree(*child);
}
} // namespace theme
