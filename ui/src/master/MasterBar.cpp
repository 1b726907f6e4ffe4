#include "corvel/ui/master/MasterBar.h"

#include "corvel/audio/Transport.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Icons.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>
#include <optional>

namespace corvel::ui
{
namespace
{
const juce::StringArray kKeys{ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const juce::StringArray kScales{ "minor", "major", "dorian", "phrygian", "mixolydian" };
const juce::String kSeparator = "  " + juce::String::fromUTF8("·") + "  ";
const std::string kGroup = "TRANSPORT";

constexpr int kStatusMinWidth = 150;

juce::String droppedText(std::uint64_t count) { return "DROPPED " + juce::String(static_cast<juce::int64>(count)); }

int textWidth(const juce::String& text)
{
    return static_cast<int>(std::ceil(theme::monoFont(10.0f, juce::Font::plain).getStringWidthFloat(text)));
}

/** Takes `width` (or what is left) from the left of `x`/`left`, then a gap of up to `gap`. */
juce::Rectangle<int> takeColumn(int& x, int& left, int width, int gap, int y, int h)
{
    const int w = juce::jmin(width, left);
    const juce::Rectangle<int> column(x, y, w, h);
    x += w;
    left -= w;
    const int g = juce::jmin(gap, left);
    x += g;
    left -= g;
    return column;
}
} // namespace

MasterBar::MasterBar(Transport& t) : transport(t)
{
    const auto& p = theme::colours();
    const char* captions[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i)
    {
        auto& pill = screens[static_cast<std::size_t>(i)];
        pill = std::make_unique<Pill>(captions[i], i < 2 ? p.blue : p.amber);
        pill->onClick = [this, i] { setScreen(i); };
        addAndMakeVisible(*pill);
    }
    screens[0]->setLit(true);

    play = std::make_unique<TransportButton>();
    play->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    play->onClick = [this] { transport.setPlaying(! transport.isPlaying()); };
    addAndMakeVisible(*play);

    tempo = std::make_unique<NumField>(40.0f, 300.0f, 0.3f, p.amber);
    tempo->textHeight = 22.0f;
    tempo->textColour = p.amber;
    tempo->valueText = [](float v) { return juce::String(v, 1); };
    const auto startTempo = static_cast<float>(transport.tempo());
    tempo->setValue(startTempo, false);
    tempo->resetValue = startTempo;
    tempo->hasReset = true;
    tempo->onChange = [this](float v) { transport.setTempo(v); };
    addAndMakeVisible(*tempo);

    key = std::make_unique<SelectField>(p.blue);
    key->setItems(kKeys);
    key->setSelected(0);
    key->onChange = [this](int index) {
        const int from = root;
        root = index;
        if (onKeyChange)
            onKeyChange(from, index);
    };
    addAndMakeVisible(*key);

    scale = std::make_unique<SelectField>(p.blue);
    scale->setItems(kScales);
    scale->setSelected(0);
    scale->onChange = [this](int index) { scaleIndex = index; };
    addAndMakeVisible(*scale);

    click = std::make_unique<Pill>("OFF", p.green);
    click->onClick = [this] {
        const bool on = ! click->isLit();
        setClick(on);
        if (onClick)
            onClick(on);
    };
    addAndMakeVisible(*click);

    clickLevel = std::make_unique<Knob>("", 0.0f, 1.0f, 0.5f, p.green);
    clickLevel->reserveValueRow = false;
    clickLevel->valueText = [](float v) { return juce::String(static_cast<int>(v * 100.0f)) + "%"; };
    clickLevel->onChange = [this](float v) {
        if (onClickLevel)
            onClickLevel(v);
    };
    addAndMakeVisible(*clickLevel);

    prompt = std::make_unique<PromptBar>();
    prompt->onSubmit = [this](const juce::String& brief) {
        if (onCreate)
            onCreate(brief);
    };
    addAndMakeVisible(*prompt);

    create = std::make_unique<BuildButton>();
    create->settingsIcon = drawNoteIcon;
    create->settingsIconInset = 5.0f;
    create->settingsTip = "Create settings: what the next CREATE may touch";
    create->onCreate = [this] {
        if (onCreate)
            onCreate(prompt->editor.getText());
    };
    create->onSettings = [this] {
        if (onCreateSettings)
            onCreateSettings();
    };
    addAndMakeVisible(*create);

    screenshots = std::make_unique<IconButton>(juce::String::fromUTF8("▣"), 15.0f, p.accent);
    screenshots->solid = true;
    screenshots->setIcon(drawSquareIcon, 8.0f);
    screenshots->setTooltip("Screenshots: save this moment, jump back to it on the bar");
    screenshots->onClick = [this] {
        if (onScreenshots)
            onScreenshots();
    };
    addAndMakeVisible(*screenshots);

    settings = std::make_unique<IconButton>(juce::String::fromUTF8("⚙"), 15.0f, p.blue);
    settings->tinted = true;
    settings->setIcon(drawGearIcon, 9.0f);
    settings->setTooltip("Settings: audio, MIDI, AI, time-stretch, projects");
    settings->onClick = [this] {
        if (onSettings)
            onSettings();
    };
    addAndMakeVisible(*settings);
    addMouseListener(&pressWatch, true);
}

MasterBar::~MasterBar() { removeMouseListener(&pressWatch); }

void MasterBar::PressWatch::mouseDown(const juce::MouseEvent& e)
{
    // A press on the bar's buttons and fields is the musician turning from the brief to the
    // transport. The framework leaves the focus in the prompt (the bar holds both), so the
    // keys follow the press to the window: Space plays again instead of typing a blank.
    if (bar.promptHasFocus() && ! bar.promptContains(e.eventComponent))
        bar.leavePrompt();
}

void MasterBar::leavePrompt()
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus())
        {
            c->grabKeyboardFocus();

            return;
        }
    prompt->editor.giveAwayKeyboardFocus();
}

void MasterBar::setScreen(int s)
{
    if (s < 0 || s > 2 || s == currentScreen)
        return;
    currentScreen = s;
    for (int i = 0; i < 3; ++i)
        screens[static_cast<std::size_t>(i)]->setLit(i == s);
    if (onScreen)
        onScreen(s);
}

namespace
{
/** The message in `width` px on one line, or on two broken at a blank, whole; nothing when two
    lines cannot hold it. */
/** Where the longest head of the message that fits in `width` px ends at a blank; -1 when not
    even its first word fits. */
int firstLineEnd(const juce::String& message, int width)
{
    int cut = -1;
    for (int at = message.indexOfChar(' '); at > 0; at = message.indexOfChar(at + 1, ' '))
    {
        if (textWidth(message.substring(0, at)) > width)
            break;
        cut = at;
    }
    return cut;
}

std::optional<juce::StringArray> wholeLines(const juce::String& message, int width)
{
    if (textWidth(message) <= width)
        return juce::StringArray{ message };
    // The longest head that fits, broken at a blank; the rest goes to the second line.
    const int cut = firstLineEnd(message, width);
    if (cut < 0)
        return std::nullopt;
    const auto rest = message.substring(cut + 1).trimStart();
    if (textWidth(rest) > width)
        return std::nullopt;
    return juce::StringArray{ message.substring(0, cut), rest };
}

/** Where the message's path starts and how long it is (blanks inside it included, a ":" or ","
    after it left out); -1 when it names none. */
std::pair<int, int> pathIn(const juce::String& message)
{
    int start = message.startsWithChar('/') ? 0 : message.indexOf(" /");
    if (start < 0)
        start = message.indexOf(" ~/");
    if (start < 0)
        return { -1, 0 };
    if (message[start] == ' ')
        ++start;
    const int lastSlash = message.lastIndexOfChar('/');
    int end = message.indexOfChar(lastSlash, ' ');
    if (end < 0)
        end = message.length();
    while (end > lastSlash + 1 && (message[end - 1] == ':' || message[end - 1] == ','))
        --end;
    return { start, end - start };
}
} // namespace

juce::StringArray MasterBar::statusLines(const juce::String& message, int width)
{
    const auto ellipsis = juce::String::fromUTF8("…");
    if (const auto lines = wholeLines(message, width))
        return *lines;
    // A long path gives up its middle, so that what the message says after it stays whole; its
    // start and its file name stay.
    if (const auto [at, length] = pathIn(message); at >= 0 && length > 1)
    {
        const auto path = message.substring(at, at + length);
        const auto keeping = [&](int kept) {
            const int head = kept / 3;
            return message.substring(0, at) + path.substring(0, head) + ellipsis
                   + path.substring(length - (kept - head)) + message.substring(at + length);
        };
        int low = 1, high = length - 1, found = -1;
        while (low <= high) // the most of the path that lets the message fit whole
        {
            const int mid = (low + high) / 2;
            if (wholeLines(keeping(mid), width))
            {
                found = mid;
                low = mid + 1;
            }
            else
                high = mid - 1;
        }
        if (found >= 0)
            return *wholeLines(keeping(found), width);
    }
    // Only what two lines cannot hold is cut, at the end of the second.
    const int cut = firstLineEnd(message, width);
    if (cut < 0)
        return { message };
    auto rest = message.substring(cut + 1).trimStart();
    while (rest.isNotEmpty() && textWidth(rest + ellipsis) > width)
        rest = rest.dropLastCharacters(1);
    return { message.substring(0, cut), rest.trimEnd() + ellipsis };
}

juce::String MasterBar::statusLine() const
{
    if (dropped == 0)
        return status;
    return status.isEmpty() ? droppedText(dropped) : droppedText(dropped) + kSeparator + status;
}

void MasterBar::setStatus(const juce::String& text, juce::Colour colour)
{
    if (text == status && colour == statusColour)
        return;
    const bool wasShowing = statusShowing();
    status = text;
    statusColour = colour;
    if (! wasShowing && ! statusShowing())
    {
        repaint(statusBox);
        return;
    }
    resized();
    repaint();
}

void MasterBar::setDropped(std::uint64_t count)
{
    const bool wasShowing = statusShowing();
    const bool changed = count != dropped;
    dropped = count;
    // The status width follows the whole line, the count's digits included.
    if (wasShowing != statusShowing() || changed)
        resized();
    if (changed)
        repaint();
}

void MasterBar::setKey(int newRoot, const juce::String& scaleWord)
{
    root = ((newRoot % 12) + 12) % 12;
    key->setSelected(root);
    const int index = kScales.indexOf(scaleWord.trim().toLowerCase());
    if (index >= 0)
    {
        scaleIndex = index;
        scale->setSelected(index);
    }
}

juce::String MasterBar::scaleName() const { return kScales[juce::jlimit(0, 4, scaleIndex)]; }

void MasterBar::setOctave(int o)
{
    if (o == octaveShift)
        return;
    octaveShift = o;
    repaint(octaveBox);
}

void MasterBar::setClick(bool on)
{
    click->setLit(on);
    click->setText(on ? "ON" : "OFF");
}

void MasterBar::setScenesOpen(bool open)
{
    scenesOpen = open;
    if (screenshots->lit != open)
    {
        screenshots->lit = open;
        screenshots->repaint();
    }
}

void MasterBar::setCreateSettingsOpen(bool open)
{
    createSettingsOpen = open;
    create->setSettingsOpen(open);
}

void MasterBar::setCreateSettingsChanged(bool changed) { create->setSettingsChanged(changed); }

void MasterBar::setPromptText(const juce::String& text) { prompt->editor.setText(text, false); }

void MasterBar::addPromptKeyListener(juce::KeyListener* listener) { prompt->editor.addKeyListener(listener); }

bool MasterBar::promptContains(const juce::Component* component) const
{
    return component != nullptr && (component == prompt.get() || prompt->isParentOf(component));
}

bool MasterBar::promptHasFocus() const { return prompt->editorHasFocus(); }

bool MasterBar::isPanelButton(const juce::Component* component) const
{
    return component != nullptr && (component == create.get() || component == screenshots.get());
}

void MasterBar::setSync(bool on)
{
    if (on == sync)
        return;
    sync = on;
    play->setEnabled(! on);
    play->dimmed = on;
    play->repaint();
    tempo->setEnabled(! on);
    tempo->dimmed = on;
    repaint();
}

void MasterBar::setSettingsVisible(bool visible)
{
    settings->setVisible(visible);
    resized();
    repaint();
}

juce::String MasterBar::positionText() const
{
    const auto at = transport.position.load();
    const auto bar = transport.barAt(at) + 1;
    const auto beat = static_cast<int>(std::fmod(std::floor(transport.beatAt(at)), 4.0));
    return juce::String(static_cast<juce::int64>(bar)).paddedLeft('0', 3) + ":" + juce::String((beat + 4) % 4 + 1);
}

void MasterBar::refresh()
{
    const bool playing = transport.isPlaying();
    if (play->playing != playing)
    {
        play->playing = playing;
        play->repaint();
    }
    // A tempo asked for but not yet taken by an audio block is what the musician set: show it,
    // or the field would jump back while no device runs.
    const double pending = transport.pendingBpm.load();
    tempo->setValue(static_cast<float>(pending > 0.0 ? pending : transport.tempo()), false);
    if (positionText() != shownPosition)
        repaint(positionBox);
}

void MasterBar::registerMapTargets(MapRegistry& registry)
{
    registry.add(
        "t.play", "PLAY / STOP", kGroup, MapTargetKind::Toggle,
        [this](float v) {
            if (transport.isPlaying() != (v >= 0.5f) && play->onClick)
                play->onClick();
        },
        [this] { return transport.isPlaying() ? 1.0f : 0.0f; }, play.get());
    registry.addNum("t.bpm", "MASTER BPM", kGroup, *tempo);
    registry.addChoice("t.key", "KEY", kGroup, *key);
    registry.addChoice("t.scale", "SCALE", kGroup, *scale);
    registry.addToggle("t.click", "CLICK", kGroup, *click);
    registry.addKnob("t.clicklevel", "CLICK LEVEL", kGroup, *clickLevel);
    registry.addPress("t.screena", "SCREEN A (1-8)", kGroup, *screens[0]);
    registry.addPress("t.screenb", "SCREEN B (9-16)", kGroup, *screens[1]);
    registry.addPress("t.screenc", "SCREEN C (17-24)", kGroup, *screens[2]);
    registry.addToggle("t.scenes", "SCREENSHOT", kGroup, *screenshots);
    registry.add(
        "t.createsettings", "CREATE SETTINGS", kGroup, MapTargetKind::Toggle,
        [this](float v) {
            if (createSettingsOpen != (v >= 0.5f) && create->onSettings)
                create->onSettings();
        },
        [this] { return createSettingsOpen ? 1.0f : 0.0f; }, nullptr);
    registry.addPress("t.settings", "SETTINGS", kGroup, *settings);
    registry.add(
        "t.create", "CREATE", kGroup, MapTargetKind::Press,
        [this](float) {
            if (create->onCreate)
                create->onCreate();
        },
        {}, create.get());
}

void MasterBar::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax(0, W - 20), h = juce::jmax(0, H - 12);
    const int L = juce::jmin(h, 9);
    const int g = juce::jmin(h - L, 1);
    const int R = juce::jmin(h - L - g, 34);
    const int rowY = 6 + L + g;
    int x = 10, left = w;

    auto column = [&](int width, juce::Rectangle<int>& label) {
        const auto c = takeColumn(x, left, width, 10, rowY, R);
        label = { c.getX(), 6, c.getWidth(), L };
        return c;
    };

    const auto screenColumn = column(78, screenLabel);
    {
        auto row = screenColumn;
        const int third = row.getWidth() / 3;
        screens[0]->setBounds(row.removeFromLeft(third));
        screens[1]->setBounds(row.removeFromLeft(third));
        screens[2]->setBounds(row);
    }
    setupLabel = {};
    if (settings->isVisible())
        settings->setBounds(column(38, setupLabel));

    {
        auto row = column(118, transportLabel);
        play->setBounds(row.removeFromLeft(juce::jmin(48, row.getWidth())));
        row.removeFromLeft(juce::jmin(8, row.getWidth()));
        positionBox = row;
    }
    tempo->setBounds(column(86, tempoLabel));
    key->setBounds(column(44, keyLabel));
    scale->setBounds(column(80, scaleLabel));
    octaveBox = column(34, octLabel);
    {
        auto row = column(76, clickLabel);
        const int pillX = row.getWidth() < 38 ? row.getX() + (row.getWidth() - 38) / 2 : row.getX();
        click->setBounds(pillX, rowY + (R - 22) / 2, 38, 22);
        int rest = juce::jmax(0, row.getWidth() - 38);
        const int gap = juce::jmin(4, rest);
        rest -= gap;
        clickLevel->setBounds(row.getX() + 38 + gap, rowY, juce::jmin(30, rest), R);
    }

    // The right group: what CLICK and its gap leave.
    const int c = juce::jmax(0, juce::jmin(h, 44) - 10);
    const int itemY = 16 + (c - 30) / 2;
    int right = x + left;
    const int shotsX = left < 30 ? x + (left - 30) / 2 : right - 30;
    screenshots->setBounds(shotsX, itemY, 30, 30);
    int rest = juce::jmax(0, left - 30);
    right -= juce::jmin(30, left);
    const int gap1 = juce::jmin(1, rest);
    rest -= gap1;
    right -= gap1;
    const int createW = juce::jmin(113, rest);
    create->setBounds(right - createW, itemY, createW, 30);
    rest -= createW;
    right -= createW;
    rest -= juce::jmin(10, rest);

    const int P = rest;
    statusBox = {};
    int promptW = P;
    if (statusShowing())
    {
        const int t = textWidth(statusLine());
        const int S = juce::jmin(P / 2, juce::jmax(t + 12, kStatusMinWidth), P);
        statusBox = { x + P - S, 16, S, c };
        promptW = P - S - juce::jmin(P - S, 10);
    }
    prompt->setBounds(x, itemY, promptW, 30);
}

void MasterBar::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.panelHover);

    g.setColour(p.textFaint);
    g.setFont(theme::monoFont(8.0f, juce::Font::bold));
    const auto label = [&g](const char* text, juce::Rectangle<int> r) {
        g.drawText(text, r, juce::Justification::centredLeft, false);
    };
    label("SCREEN", screenLabel);
    if (settings->isVisible())
        label("SETUP", setupLabel);
    label("TRANSPORT", transportLabel);
    label(sync ? "SYNC" : "MASTER BPM", tempoLabel);
    label("KEY", keyLabel);
    label("SCALE", scaleLabel);
    label("OCT", octLabel);
    label("CLICK", clickLabel);

    g.setColour(p.field);
    g.fillRect(octaveBox);
    if (octaveShift == 0)
    {
        g.setColour(p.textDim);
        g.setFont(theme::monoFont(12.0f, juce::Font::plain));
        g.drawText("0", octaveBox, juce::Justification::centred, false);
    }
    else
    {
        g.setColour(p.blue);
        g.setFont(theme::monoFont(12.0f, juce::Font::bold));
        const auto sign = octaveShift > 0 ? juce::String("+") : juce::String::fromUTF8("−");
        g.drawText(sign + juce::String(std::abs(octaveShift)), octaveBox, juce::Justification::centred, false);
    }

    shownPosition = positionText();
    g.setColour(p.amber);
    g.setFont(theme::monoFont(15.0f, juce::Font::plain));
    g.drawText(shownPosition, positionBox, juce::Justification::centredLeft, false);

    if (statusShowing())
        paintStatus(g);
}

void MasterBar::paintStatus(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    const auto& font = theme::monoFont(10.0f, juce::Font::plain);
    g.setFont(font);
    auto area = statusBox;
    const auto width
        = [&font](const juce::String& s) { return static_cast<int>(std::ceil(font.getStringWidthFloat(s))); };
    const auto message = theme::adapt(statusColour);
    if (dropped == 0)
    {
        g.setColour(message);
        const auto lines = statusLines(status, area.getWidth());
        if (lines.size() == 1)
        {
            g.drawText(lines[0], area, juce::Justification::centredRight, true);
            return;
        }
        const int lineHeight = juce::roundToInt(font.getHeight()) + 2;
        auto text = area.withSizeKeepingCentre(area.getWidth(), 2 * lineHeight);
        for (const auto& line : lines)
            g.drawText(line, text.removeFromTop(lineHeight), juce::Justification::centredRight, true);
        return;
    }
    // The count is never cut: the message after it is, with an ellipsis, when space runs out.
    const auto count = droppedText(dropped);
    const auto tail = status.isEmpty() ? juce::String() : kSeparator + status;
    const int whole = width(count) + width(tail);
    if (whole < area.getWidth())
        area.removeFromLeft(area.getWidth() - whole);
    g.setColour(p.red);
    g.drawText(count, area.removeFromLeft(width(count)), juce::Justification::centredLeft, false);
    if (tail.isEmpty())
        return;
    g.setColour(p.textFaint);
    g.drawText(kSeparator, area.removeFromLeft(width(kSeparator)), juce::Justification::centredLeft, false);
    g.setColour(message);
    g.drawText(status, area, juce::Justification::centredLeft, true);
}
} // namespace corvel::ui
