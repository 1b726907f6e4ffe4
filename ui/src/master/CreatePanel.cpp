#include "corvel/ui/master/CreatePanel.h"

#include "corvel/library/Families.h"
#include "corvel/library/Form.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
const juce::String kDown = juce::String::fromUTF8(" ▾");   // " ▾"
const juce::String kDot = juce::String::fromUTF8("  ·  "); // "  ·  "

const CreateSettings& defaults()
{
    static const CreateSettings d;
    return d;
}

juce::String familyName(int family)
{
    return family >= 0 && family < library::kFamilyCount ? juce::String(library::kFamilies[family].name)
                                                         : juce::String();
}

juce::String sectionCaption(int kind)
{
    const auto name = juce::String(library::kSectionKinds[kind]).toUpperCase();
    return name == "POST-CHORUS" ? juce::String("POST") : name;
}

/** A control 22 high centred vertically in its row. */
juce::Rectangle<int> centred(juce::Rectangle<int> r)
{
    return r.withSizeKeepingCentre(r.getWidth(), juce::jmin(22, r.getHeight()));
}
} // namespace

CreatePanel::CreatePanel()
{
    setWantsKeyboardFocus(true);
    build();
    refresh();
}

CreatePanel::~CreatePanel() = default;

Pill& CreatePanel::addPill(std::unique_ptr<Pill>& slot, const juce::String& caption, juce::Colour colour)
{
    slot = std::make_unique<Pill>(caption, colour);
    addAndMakeVisible(*slot);
    return *slot;
}

void CreatePanel::build()
{
    const auto& p = theme::colours();
    const std::array<juce::String, 3> modeNames{ "AI", "MIDI", "RND" };
    const std::array<juce::Colour, 3> modeColours{ p.blue, p.green, p.amber };

    for (int k = 0; k < kSlots; ++k)
    {
        auto& row = rows[(size_t) k];
        addPill(row.onOff, juce::String(k + 1), p.players[k]).onClick
            = [this, k] { edit([k](CreateSettings& s) { s.slots[(size_t) k].on = ! s.slots[(size_t) k].on; }); };
        addPill(row.instrument, "AUTO", p.textDim).onClick = [this, k] { pickInstrument(k); };
        row.instrument->outlined = true;
        for (int m = 0; m < 3; ++m)
            addPill(row.modes[(size_t) m], modeNames[(size_t) m], modeColours[(size_t) m]).onClick
                = [this, k, m] { edit([k, m](CreateSettings& s) { s.slots[(size_t) k].mode = m; }); };
    }

    addPill(allOn, "ALL ON", p.text).onClick = [this] {
        edit([](CreateSettings& s) {
            for (auto& slot : s.slots)
                slot.on = true;
        });
    };
    addPill(allOff, "ALL OFF", p.text).onClick = [this] {
        edit([](CreateSettings& s) {
            for (auto& slot : s.slots)
                slot.on = false;
        });
    };
    for (int m = 0; m < 3; ++m)
        addPill(everyMode[(size_t) m], modeNames[(size_t) m], modeColours[(size_t) m]).onClick = [this, m] {
            edit([m](CreateSettings& s) {
                for (auto& slot : s.slots)
                    slot.mode = m;
            });
        };

    addPill(keepBpm, "KEEP BPM", p.blue).onClick = [this] { edit([](CreateSettings& s) { s.keepBpm = ! s.keepBpm; }); };
    addPill(keepKey, "KEEP KEY", p.blue).onClick = [this] { edit([](CreateSettings& s) { s.keepKey = ! s.keepKey; }); };

    const std::array<juce::String, 3> outputNames{ "CORVEL", "SAMPLES", "MIDI" }; // by render kind
    for (int kind = 0; kind < 3; ++kind)
        addPill(outputs[(size_t) kind], outputNames[(size_t) kind], p.text).onClick = [this, kind] {
            renderKind = kind;
            refresh();
        };
    addPill(render, "RENDER", p.green).onClick = [this] { startRender(); };
    grab = std::make_unique<GrabButton>();
    addChildComponent(*grab);

    close = std::make_unique<IconButton>(juce::String::fromUTF8("✕"), 12.0f, p.textDim);
    close->setTooltip("Close (Esc)");
    close->onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(*close);

    addPill(loop, "LOOP", p.blue).onClick = [this] { edit([](CreateSettings& s) { s.song = false; }); };
    addPill(song, "SONG", p.blue).onClick = [this] { edit([](CreateSettings& s) { s.song = true; }); };
    for (int i = 0; i < kSections; ++i)
        addPill(sections[(size_t) i], sectionCaption(i), p.blue).onClick = [this, i] {
            if (settings != nullptr && settings->song)
                edit([i](CreateSettings& s) { s.sections[(size_t) i] = ! s.sections[(size_t) i]; });
        };
    energy = std::make_unique<EnergyBars>();
    energy->onLevel = [this](int column, int level) {
        edit([column, level](CreateSettings& s) { s.energies[(size_t) column] = level; });
    };
    addAndMakeVisible(*energy);
    for (int n = 1; n <= kFills; ++n)
        addPill(fills[(size_t) n - 1], juce::String(n), p.blue).onClick = [this, n] {
            if (settings != nullptr && settings->song)
                edit([n](CreateSettings& s) { s.fills = n; });
        };
}

void CreatePanel::setSettings(CreateSettings* s)
{
    settings = s;
    refresh();
}

void CreatePanel::setVocabulary(const library::UserVocab* vocab) { vocabulary = vocab; }

void CreatePanel::edit(const std::function<void(CreateSettings&)>& change)
{
    if (settings == nullptr)
        return;
    change(*settings);
    renderedFiles.clear();
    refresh();
    if (onChange)
        onChange();
}

juce::String CreatePanel::stripInstrumentText(int slot) const
{
    const int instrument = instrumentOf ? instrumentOf(slot) : -1;
    const auto label = instrumentLabel(instrument, userInstrumentOf ? userInstrumentOf(slot) : std::string());
    if (label.isNotEmpty())
        return label.toUpperCase();
    const auto family = familyName(familyOf ? familyOf(slot) : -1);
    return family.isNotEmpty() ? family.toUpperCase() : juce::String("-");
}

void CreatePanel::refreshRow(int k)
{
    const auto& p = theme::colours();
    const auto& slot = (settings != nullptr ? *settings : defaults()).slots[(size_t) k];
    auto& row = rows[(size_t) k];

    row.onOff->setText(juce::String(k + 1) + kDot + (slot.on ? "ON " : "OFF"));
    row.onOff->setLit(slot.on);
    for (int m = 0; m < 3; ++m)
    {
        row.modes[(size_t) m]->setLit(slot.mode == m);
        row.modes[(size_t) m]->enabled = true;
    }

    // A pinned choice in amber; nothing pinned shows what the build would use, dim.
    juce::String caption;
    bool pinned = true, enabled = true;
    const auto pinnedLabel = slot.instrument >= 0 ? instrumentLabel(slot.instrument, slot.userInstrument).toUpperCase()
                                                  : "ALL " + familyName(slot.family).toUpperCase();
    const bool pinsSomething = slot.instrument >= 0 || slot.family >= 0;
    if (slot.mode == CreateMode::Midi)
    {
        caption = stripInstrumentText(k);
        pinned = false;
        enabled = false;
    }
    else if (slot.mode == CreateMode::Rnd && slot.anyInstrument)
        caption = "RANDOM" + kDown;
    else if (pinsSomething)
        caption = pinnedLabel;
    else if (slot.mode == CreateMode::Rnd)
    {
        caption = stripInstrumentText(k) + kDown;
        pinned = false;
    }
    else
    {
        caption = "AUTO" + kDown;
        pinned = false;
    }
    auto& button = *row.instrument;
    button.setText(caption);
    button.setLit(pinned);
    button.outlined = ! pinned;
    button.colour = pinned ? p.amber : p.textDim;
    button.enabled = enabled;
}

void CreatePanel::refresh()
{
    const auto& s = settings != nullptr ? *settings : defaults();
    for (int k = 0; k < kSlots; ++k)
        refreshRow(k);

    keepBpm->setText(s.keepBpm ? "KEEP BPM" : "AI PICKS BPM");
    keepBpm->setLit(s.keepBpm);
    keepKey->setText(s.keepKey ? "KEEP KEY" : "AI PICKS KEY");
    keepKey->setLit(s.keepKey);
    loop->setLit(! s.song);
    song->setLit(s.song);
    for (int i = 0; i < kSections; ++i)
    {
        sections[(size_t) i]->setLit(s.song && s.sections[(size_t) i]);
        sections[(size_t) i]->enabled = s.song;
    }
    for (int i = 0; i < kSections; ++i)
        energy->values[(size_t) i] = s.energies[(size_t) i];
    energy->enabled = s.song;
    energy->repaint();
    for (int n = 1; n <= kFills; ++n)
    {
        fills[(size_t) n - 1]->setLit(s.song && s.fills == n);
        fills[(size_t) n - 1]->enabled = s.song;
    }
    for (int kind = 0; kind < 3; ++kind)
        outputs[(size_t) kind]->setLit(renderKind == kind);

    int on = 0;
    for (const auto& slot : s.slots)
        on += slot.on ? 1 : 0;
    render->setText(on == 0 ? juce::String("RENDER") : "RENDER " + juce::String(on));
    render->enabled = on > 0 && ! renderBusy;
    render->setVisible(renderedFiles.isEmpty());
    grab->files = renderedFiles;
    grab->setVisible(! renderedFiles.isEmpty());
    repaint(); // the children's flags changed without their own repaints
}

juce::String CreatePanel::summary() const
{
    if (settings == nullptr)
        return {};
    int on = 0;
    std::array<int, 3> byMode{};
    for (const auto& slot : settings->slots)
        if (slot.on)
        {
            ++on;
            if (slot.mode >= 0 && slot.mode < 3)
                ++byMode[(size_t) slot.mode];
        }
    const juce::String sep = juce::String::fromUTF8(" · ");
    auto text = juce::String(on) + " on";
    const std::array<const char*, 3> names{ " AI", " MIDI", " RND" };
    for (int m = 0; m < 3; ++m)
        if (byMode[(size_t) m] > 0)
            text << sep << byMode[(size_t) m] << names[(size_t) m];
    return text;
}

void CreatePanel::pickInstrument(int k)
{
    if (settings == nullptr || ! openMenu)
        return;
    const auto& slot = settings->slots[(size_t) k];
    if (slot.mode == CreateMode::Midi)
        return;
    const bool any = slot.mode == CreateMode::Rnd && slot.anyInstrument;
    const auto top = slot.mode == CreateMode::Rnd ? MenuTop::keepOrRandom : MenuTop::autoPick;
    juce::Component::SafePointer<CreatePanel> self(this);
    openMenu(
        *this, instrumentButton(k).getScreenBounds(), any ? -2 : slot.family, any ? -2 : slot.instrument,
        slot.userInstrument, top, vocabulary,
        [self, k](int family, int instrument, const std::string& name) {
            if (self == nullptr || self->settings == nullptr)
                return;
            if (self->isShowing())
                self->grabKeyboardFocus(); // the pop-up took it, and Esc should still close the panel
            self->edit([=](CreateSettings& s) {
                auto& target = s.slots[(size_t) k];
                target.anyInstrument = instrument == -2;
                target.family = target.anyInstrument ? -1 : family;
                target.instrument = target.anyInstrument ? -1 : instrument;
                target.userInstrument = target.anyInstrument ? std::string() : name;
            });
        },
        -1);
}

void CreatePanel::startRender()
{
    if (settings == nullptr || renderBusy || ! onRender)
        return;
    std::vector<int> slots;
    for (int k = 0; k < kSlots; ++k)
        if (settings->slots[(size_t) k].on)
            slots.push_back(k);
    if (slots.empty())
    {
        statusText = "switch a player on first";
        repaint();
        return;
    }
    renderBusy = true;
    renderedFiles.clear();
    statusText = renderKind == RenderKind::Copies ? juce::String::fromUTF8("copying…")
                 : renderKind == RenderKind::Midi ? juce::String::fromUTF8("writing the parts…")
                                                  : juce::String::fromUTF8("rendering at the project tempo…");
    refresh();
    juce::Component::SafePointer<CreatePanel> self(this);
    onRender(std::move(slots), renderKind, [self](juce::StringArray files, juce::String message) {
        if (self == nullptr)
            return;
        self->renderBusy = false;
        self->renderedFiles = std::move(files);
        self->statusText = std::move(message);
        self->refresh();
    });
}

bool CreatePanel::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (onClose)
        onClose();
    return true;
}

void CreatePanel::resized() { layoutRows(); }

void CreatePanel::layoutRows()
{
    auto area = getLocalBounds();
    Areas a;
    const auto gap = [&area] { area.removeFromTop(1); };

    a.header = area.removeFromTop(34);
    gap();
    a.headings[0] = area.removeFromTop(14);
    a.controlRows[0] = area.removeFromTop(30);
    gap();
    a.controlRows[1] = area.removeFromTop(30);
    gap();
    a.headings[1] = area.removeFromTop(14);
    a.controlRows[2] = area.removeFromTop(30);
    gap();
    a.headings[2] = area.removeFromTop(14);
    a.controlRows[3] = area.removeFromTop(30);
    gap();
    for (int r = 0; r < 4; ++r)
    {
        auto row = area.removeFromTop(30);
        gap();
        a.cells[(size_t) r * 2] = row.removeFromLeft(juce::jmin(360, row.getWidth()));
        row.removeFromLeft(1);
        a.cells[(size_t) r * 2 + 1] = row;
    }
    a.bottom = area;

    // The AI, MIDI, RND block at the right of row 4 and of every player cell.
    const auto modeBlock = [](juce::Rectangle<int>& row, Pill& ai, Pill& midi, Pill& rnd) {
        auto block = row.removeFromRight(154);
        block.removeFromRight(10);
        ai.setBounds(centred(block.removeFromLeft(44)));
        block.removeFromLeft(4);
        midi.setBounds(centred(block.removeFromLeft(48)));
        block.removeFromLeft(4);
        rnd.setBounds(centred(block.removeFromLeft(44)));
        row.removeFromRight(8);
    };

    {
        auto r = a.header;
        r.removeFromLeft(10);
        a.title = r.removeFromLeft(juce::jmin(130, r.getWidth()));
        r.removeFromRight(10);
        close->setBounds(centred(r.removeFromRight(22)).withSizeKeepingCentre(22, 22));
        r.removeFromRight(14);
        r.removeFromLeft(8);
        a.summary = r;
    }
    {
        auto r = a.controlRows[0];
        loop->setBounds(centred(r.removeFromLeft(38)));
        r.removeFromLeft(4);
        song->setBounds(centred(r.removeFromLeft(38)));
        r.removeFromRight(10);
        keepKey->setBounds(centred(r.removeFromRight(96)));
        r.removeFromRight(6);
        keepBpm->setBounds(centred(r.removeFromRight(96)));
    }
    {
        auto r = a.controlRows[1];
        r.removeFromLeft(92);
        const std::array<int, kSections> widths{ 50, 52, 70, 60, 46, 56 };
        for (int i = 0; i < kSections; ++i)
        {
            if (i > 0)
                r.removeFromLeft(4);
            sections[(size_t) i]->setBounds(centred(r.removeFromLeft(widths[(size_t) i])));
        }
        r = a.controlRows[1];
        r.removeFromRight(10);
        energy->setBounds(centred(r.removeFromRight(75)));
        r.removeFromRight(6);
        a.energyLabel = r.removeFromRight(46);
    }
    {
        auto r = a.controlRows[2];
        r.removeFromLeft(92);
        for (int n = 0; n < kFills; ++n)
        {
            if (n > 0)
                r.removeFromLeft(4);
            fills[(size_t) n]->setBounds(centred(r.removeFromLeft(26)));
        }
        r = a.controlRows[2];
        r.removeFromRight(10);
        a.seam = r.removeFromRight(180);
    }
    {
        auto r = a.controlRows[3];
        allOn->setBounds(centred(r.removeFromLeft(38)));
        r.removeFromLeft(4);
        allOff->setBounds(centred(r.removeFromLeft(38)));
        r.removeFromLeft(12);
        modeBlock(r, *everyMode[0], *everyMode[1], *everyMode[2]);
        a.everyPlayer = r;
    }
    for (int k = 0; k < kSlots; ++k)
    {
        auto r = a.cells[(size_t) k];
        auto& row = rows[(size_t) k];
        row.onOff->setBounds(r.removeFromLeft(80));
        r.removeFromLeft(12);
        modeBlock(r, *row.modes[0], *row.modes[1], *row.modes[2]);
        row.instrument->setBounds(centred(r));
    }
    {
        auto r = a.bottom;
        r.removeFromLeft(10);
        r.removeFromRight(10);
        const auto action = centred(r.removeFromRight(170));
        render->setBounds(action);
        grab->setBounds(action);
        r.removeFromRight(10);
        outputs[RenderKind::Midi]->setBounds(centred(r.removeFromRight(54)));
        r.removeFromRight(1);
        outputs[RenderKind::Audio]->setBounds(centred(r.removeFromRight(64)));
        r.removeFromRight(1);
        outputs[RenderKind::Copies]->setBounds(centred(r.removeFromRight(76)));
        r.removeFromRight(10);
        a.status = r;
    }
    layout = a;
}

void CreatePanel::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto& a = layout;
    g.fillAll(p.divider);
    g.setColour(p.panelHover);
    g.fillRect(a.header);
    g.fillRect(a.bottom);
    g.setColour(p.window);
    for (const auto& h : a.headings)
        g.fillRect(h);
    g.setColour(p.raised);
    for (const auto& r : a.controlRows)
        g.fillRect(r);
    for (int k = 0; k < kSlots; ++k)
    {
        const bool on = settings == nullptr || settings->slots[(size_t) k].on;
        g.setColour(on ? p.panel : p.field);
        g.fillRect(a.cells[(size_t) k]);
    }

    const bool songMode = settings != nullptr && settings->song;
    const auto& label = theme::monoFont(8.0f, juce::Font::bold);
    const auto text = [&g](const juce::String& t, juce::Rectangle<int> r, juce::Colour c, juce::Justification j) {
        g.setColour(c);
        g.drawText(t, r, j, true);
    };
    g.setFont(label);
    text("CREATE SETTINGS", a.title, p.textDim, juce::Justification::centredLeft);
    const std::array<const char*, 3> headings{ "1  ·  THE TRACK", "2  ·  THE FILLS", "3  ·  THE PLAYERS" };
    for (size_t i = 0; i < headings.size(); ++i)
        text(juce::String::fromUTF8(headings[i]), a.headings[i].withTrimmedLeft(10), p.textDim,
             juce::Justification::centredLeft);
    text(juce::String::fromUTF8("EVERY PLAYER →"), a.everyPlayer, p.textFaint, juce::Justification::centredRight);
    text("ENERGY", a.energyLabel, songMode ? p.textDim : p.textFaint, juce::Justification::centredRight);
    text("A ONE-BAR IDEA AT EACH SEAM", a.seam, songMode ? p.textFaint : p.textFaint.withAlpha((juce::uint8) 140),
         juce::Justification::centredRight);

    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    if (settings != nullptr)
        text(summary(), a.summary, p.textDim, juce::Justification::centredRight);
    text(statusText, a.status, statusText.startsWith("switch") ? p.amber : p.textFaint,
         juce::Justification::centredRight);
}
} // namespace corvel::ui
