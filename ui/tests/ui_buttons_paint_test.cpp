#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/edit/DrawerTab.h"
#include "corvel/ui/master/TransportButton.h"
#include "corvel/ui/settings/PanelButton.h"
#include "corvel/ui/strip/InstrumentButton.h"
#include "corvel/ui/strip/ViewSwitch.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Icons.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::alpha;
using corvel::test::blend;
using corvel::test::colourNear;
using corvel::test::faded;
using corvel::test::paintOnWindow;

// Widgets are built with the DARK member; adapt shows the LIGHT one in LIGHT.
juce::Colour playerColour() { return theme::darkPalette().players[0]; }

struct Probe
{
    int x, y;
    juce::Colour expected;
};

struct Look
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<std::vector<Probe>(const theme::Palette& p, juce::Colour c)> probes;
};

template <typename W>
std::unique_ptr<juce::Component> sized(std::unique_ptr<W> w, int width, int height, std::function<void(W&)> setUp = {})
{
    w->setSize(width, height);
    if (setUp)
        setUp(*w);
    return w;
}

std::unique_ptr<juce::Component> pill(std::function<void(Pill&)> setUp)
{
    return sized(std::make_unique<Pill>("", playerColour()), 40, 20, std::move(setUp));
}

std::unique_ptr<juce::Component> icon(std::function<void(IconButton&)> setUp)
{
    return sized(std::make_unique<IconButton>("", 12.0f, playerColour()), 24, 24, std::move(setUp));
}

std::vector<Look> looks()
{
    return {
        { "idle pill", [] { return pill({}); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 3, 3, p.raised }, { 0, 10, blend(p.raised, p.line) } };
          } },
        { "lit pill", [] { return pill([](Pill& x) { x.setLit(true); }); },
          [](const theme::Palette& p, juce::Colour c) {
              const auto fill = blend(p.window, alpha(c, 0x4C));
              return std::vector<Probe>{ { 3, 3, fill }, { 0, 10, blend(fill, alpha(c, 0xBF)) } };
          } },
        { "outlined pill", [] { return pill([](Pill& x) { x.outlined = true; }); },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, p.raised }, { 39, 10, blend(p.raised, alpha(c, 0x8C)) } };
          } },
        { "disabled pill", [] { return pill([](Pill& x) { x.enabled = false; }); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 3, 3, faded(p.window, p.raised) },
                                         { 0, 10, faded(p.window, blend(p.raised, p.line)) } };
          } },
        { "disabled lit pill",
          [] {
              return pill([](Pill& x) {
                  x.setLit(true);
                  x.enabled = false;
              });
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, faded(p.window, blend(p.window, alpha(c, 0x4C))) } };
          } },
        { "idle icon button", [] { return icon({}); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 3, 3, p.raised }, { 0, 10, blend(p.raised, p.line) } };
          } },
        { "solid icon button", [] { return icon([](IconButton& b) { b.solid = true; }); },
          [](const theme::Palette&, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, c }, { 0, 10, c } };
          } },
        { "solid and lit icon button",
          [] {
              return icon([](IconButton& b) {
                  b.solid = true;
                  b.lit = true;
              });
          },
          [](const theme::Palette&, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, theme::stronger(c, 0.28f) }, { 0, 10, theme::stronger(c, 0.28f) } };
          } },
        { "lit icon button", [] { return icon([](IconButton& b) { b.lit = true; }); },
          [](const theme::Palette& p, juce::Colour c) {
              const auto fill = blend(p.window, alpha(c, 0x4C));
              return std::vector<Probe>{ { 3, 3, fill }, { 0, 10, blend(fill, alpha(c, 0xBF)) } };
          } },
        { "tinted icon button", [] { return icon([](IconButton& b) { b.tinted = true; }); },
          [](const theme::Palette& p, juce::Colour c) {
              const auto fill = blend(p.window, alpha(c, 36));
              return std::vector<Probe>{ { 3, 3, fill }, { 0, 10, blend(fill, alpha(c, 0x8C)) } };
          } },
        { "dimmed icon button with badge",
          [] {
              return icon([](IconButton& b) {
                  b.dimmed = true;
                  b.badge = true;
              });
          },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 3, 3, faded(p.window, p.raised) }, { 21, 3, faded(p.window, p.textFaint) } };
          } },
        { "stopped transport", [] { return sized(std::make_unique<TransportButton>(), 40, 30); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 0, 0, p.window }, { 1, 15, p.green }, { 4, 4, p.green } };
          } },
        { "playing transport",
          [] {
              return sized(std::make_unique<TransportButton>(), 40, 30,
                           std::function<void(TransportButton&)>([](TransportButton& b) { b.playing = true; }));
          },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 1, 15, p.amber }, { 4, 4, blend(p.window, alpha(p.amber, 38)) } };
          } },
        { "dimmed transport",
          [] {
              return sized(std::make_unique<TransportButton>(), 40, 30,
                           std::function<void(TransportButton&)>([](TransportButton& b) { b.dimmed = true; }));
          },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 4, 4, faded(p.window, p.green) } };
          } },
        { "primary panel button", [] { return sized(std::make_unique<PanelButton>("", true), 80, 24); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 0, 0, p.accent }, { 3, 3, p.accent } };
          } },
        { "panel button", [] { return sized(std::make_unique<PanelButton>("", false), 80, 24); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 0, 0, p.raised } };
          } },
        { "closed drawer tab", [] { return sized(std::make_unique<DrawerTab>(), 60, 16); },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 1, 1, p.panel } };
          } },
        { "open drawer tab",
          [] {
              return sized(std::make_unique<DrawerTab>(), 60, 16,
                           std::function<void(DrawerTab&)>([](DrawerTab& t) { t.open = true; }));
          },
          [](const theme::Palette& p, juce::Colour) {
              return std::vector<Probe>{ { 1, 1, p.blue } };
          } },
        { "view chip", [] { return sized(std::make_unique<ViewChip>("", playerColour()), 40, 18); },
          [](const theme::Palette& p, juce::Colour) {
              const auto fill = blend(p.window, alpha(p.backdrop, 140));
              return std::vector<Probe>{ { 3, 3, fill }, { 0, 9, blend(fill, p.line) } };
          } },
        { "view chip on",
          [] {
              return sized(std::make_unique<ViewChip>("", playerColour()), 40, 18,
                           std::function<void(ViewChip&)>([](ViewChip& v) { v.on = true; }));
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, blend(p.window, alpha(c, 0x4A)) }, { 0, 9, c } };
          } },
        { "instrument button",
          [] {
              return sized(
                  std::make_unique<InstrumentButton>(), 90, 30,
                  std::function<void(InstrumentButton&)>([](InstrumentButton& b) { b.colour = playerColour(); }));
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, p.panel }, { 0, 15, c } };
          } },
        { "open instrument button",
          [] {
              return sized(std::make_unique<InstrumentButton>(), 90, 30,
                           std::function<void(InstrumentButton&)>([](InstrumentButton& b) {
                               b.colour = playerColour();
                               b.open = true;
                           }));
          },
          [](const theme::Palette&, juce::Colour c) {
              return std::vector<Probe>{ { 3, 3, c }, { 0, 15, c } };
          } },
        { "view switch on the wave, roll available",
          [] {
              return sized(std::make_unique<ViewSwitch>(), 50, 20, std::function<void(ViewSwitch&)>([](ViewSwitch& s) {
                               s.colour = playerColour();
                               s.rollAvailable = true;
                           }));
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 1, 1, c }, { 24, 10, p.divider }, { 48, 1, p.field } };
          } },
        { "view switch on the roll",
          [] {
              return sized(std::make_unique<ViewSwitch>(), 50, 20, std::function<void(ViewSwitch&)>([](ViewSwitch& s) {
                               s.colour = playerColour();
                               s.rollAvailable = true;
                               s.showsRoll = true;
                           }));
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 1, 1, p.field }, { 48, 1, c } };
          } },
        { "view switch without a roll",
          [] {
              return sized(std::make_unique<ViewSwitch>(), 50, 20, std::function<void(ViewSwitch&)>([](ViewSwitch& s) {
                               s.colour = playerColour();
                               s.showsRoll = true; // no roll to show: the wave stays active
                           }));
          },
          [](const theme::Palette& p, juce::Colour c) {
              return std::vector<Probe>{ { 1, 1, c }, { 48, 1, p.field } };
          } },
    };
}

TEST(ButtonLooks, FillsAndOutlinesAreThePaletteBlendsInBothModes)
{
    for (const auto mode : { theme::kDark, theme::kLight })
    {
        corvel::test::ModeScope scope(mode);
        const auto& p = theme::colours();
        const auto c = theme::adapt(playerColour());
        for (const auto& look : looks())
        {
            auto widget = look.make();
            const auto image = paintOnWindow(*widget);
            for (const auto& probe : look.probes(p, c))
                EXPECT_TRUE(colourNear(image.getPixelAt(probe.x, probe.y), probe.expected))
                    << look.name << " at " << probe.x << "," << probe.y << " in " << theme::modeWord(mode);
        }
    }
}

TEST(ButtonLooks, ADisabledPillIsItsEnabledLookAtThirtyEightPercent)
{
    corvel::test::ModeScope scope(theme::kLight);
    Pill pill("LOOP", playerColour());
    pill.setSize(60, 20);
    pill.struck = true;
    const auto enabled = paintOnWindow(pill);
    pill.enabled = false;
    const auto disabled = paintOnWindow(pill);
    const auto window = theme::colours().window;
    int checked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const auto look = enabled.getPixelAt(x, y);
            if (look == window)
                continue;
            ++checked;
            ASSERT_TRUE(colourNear(disabled.getPixelAt(x, y), faded(window, look), 3)) << x << "," << y;
        }
    EXPECT_GT(checked, 0);
}

// Paints each widget while the real pointer (moved by xdotool) is over it.
TEST(ButtonLooks, HoverLooksFollowThePointer)
{
    if (! corvel::test::displayIsAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::ModeScope scope(theme::kDark);
    const auto& p = theme::colours();
    const auto c = theme::adapt(playerColour());

    Pill idlePill("", playerColour());
    IconButton tinted("", 12.0f, playerColour());
    tinted.tinted = true;
    TransportButton transport;
    PanelButton panel("", false);
    DrawerTab tab;
    ViewChip chip("", playerColour());
    InstrumentButton instrument;
    instrument.colour = playerColour();
    ViewSwitch viewSwitch;
    viewSwitch.colour = playerColour();
    viewSwitch.rollAvailable = true;

    const struct
    {
        juce::Component* widget;
        juce::Point<int> probe;
        juce::Colour expected;
    } cases[] = {
        { &idlePill, { 3, 3 }, p.raisedHover },
        { &tinted, { 3, 3 }, blend(p.window, alpha(c, 66)) },
        { &transport, { 4, 4 }, theme::stronger(p.green, 0.15f) },
        { &panel, { 3, 3 }, p.raisedHover },
        { &tab, { 1, 1 }, p.panelHover },
        { &chip, { 3, 3 }, blend(p.window, alpha(p.backdrop, 196)) },
        { &instrument, { 3, 3 }, c },
        { &viewSwitch, { 48, 1 }, p.raised },
    };

    // A column at the right edge of the screen, clear of the other tests' windows.
    juce::Component column;
    int y = 10;
    for (const auto& hover : cases)
    {
        column.addAndMakeVisible(hover.widget);
        hover.widget->setBounds(10, y, 50, 26);
        y += 36;
    }
    column.setSize(70, y);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    corvel::test::DesktopHost host(column, { screen.getRight() - 80, screen.getBottom() - y - 10 });

    for (const auto& hover : cases)
    {
        const auto idle = paintOnWindow(*hover.widget).getPixelAt(hover.probe.x, hover.probe.y);
        const auto centre = hover.widget->getScreenBounds().getCentre().translated(10, 0);
        const auto command = "xdotool mousemove " + juce::String(centre.x) + " " + juce::String(centre.y);
        // Asked again until it holds: the display is shared with tests running beside this one.
        ASSERT_TRUE(corvel::test::pumpUntil([&] {
            if (hover.widget->isMouseOver())
                return true;
            host.component().toFront(false);
            return std::system(command.toRawUTF8()) == 0 && false;
        })) << hover.widget->getScreenBounds().toString();
        const auto hovered = paintOnWindow(*hover.widget).getPixelAt(hover.probe.x, hover.probe.y);
        EXPECT_TRUE(colourNear(hovered, hover.expected)) << hover.widget->getScreenBounds().toString();
        EXPECT_NE(hovered, idle);
    }
    EXPECT_EQ(viewSwitch.hoverSide, 1);
}

// One sheet per mode of every widget and painter, for a person to look at.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        const auto c = playerColour();
        addRow("PILL", list(make<Pill>("LOOP", c), make<Pill>("ONE", c), make<Pill>("SLICE", c), make<Pill>("", c),
                            make<Pill>("MUTE", c), make<Pill>("OFF", c)));
        pill(1).setLit(true);
        pill(2).outlined = true;
        pill(3).glyph = 1;
        pill(4).struck = true;
        pill(5).enabled = false;
        captions.add(juce::String::fromUTF8("idle · lit · outlined · keys · struck · disabled"));

        auto gear = make<IconButton>("", 12.0f, c);
        auto square = make<IconButton>("", 12.0f, theme::darkPalette().red);
        auto note = make<IconButton>("", 12.0f, c);
        auto solid = make<IconButton>("+", 14.0f, c);
        auto dim = make<IconButton>("M", 12.0f, c);
        static_cast<IconButton&>(*gear).setIcon(drawGearIcon, 5.0f);
        static_cast<IconButton&>(*square).setIcon(drawSquareIcon, 8.0f);
        static_cast<IconButton&>(*note).setIcon(drawNoteIcon, 4.0f);
        static_cast<IconButton&>(*square).tinted = true;
        static_cast<IconButton&>(*note).lit = true;
        static_cast<IconButton&>(*solid).solid = true;
        static_cast<IconButton&>(*dim).dimmed = true;
        static_cast<IconButton&>(*dim).badge = true;
        addRow("ICON", list(std::move(gear), std::move(square), std::move(note), std::move(solid), std::move(dim)), 26,
               26);
        captions.add(juce::String::fromUTF8("gear · tinted square · lit note · solid · dimmed with badge"));

        auto stopped = make<TransportButton>();
        auto playing = make<TransportButton>();
        static_cast<TransportButton&>(*playing).playing = true;
        auto dimmed = make<TransportButton>();
        static_cast<TransportButton&>(*dimmed).dimmed = true;
        addRow("PLAY", list(std::move(stopped), std::move(playing), std::move(dimmed)), 40, 30);
        captions.add(juce::String::fromUTF8("stopped · playing · dimmed"));

        addRow("PANEL", list(make<PanelButton>("BUILD", true), make<PanelButton>("Cancel", false)), 90, 26);
        captions.add(juce::String::fromUTF8("primary · plain"));

        auto closed = make<DrawerTab>();
        auto open = make<DrawerTab>();
        static_cast<DrawerTab&>(*open).open = true;
        auto narrow = make<DrawerTab>();
        addRow("DRAWER", list(std::move(closed), std::move(open), std::move(narrow)), 70, 16);
        rows.getLast()->widgets.getLast()->setSize(20, 16);
        captions.add(juce::String::fromUTF8("closed · open · narrower than its word"));

        auto chipOff = make<ViewChip>("WAVE", c);
        auto chipOn = make<ViewChip>("1/16", c);
        static_cast<ViewChip&>(*chipOn).on = true;
        addRow("CHIP", list(std::move(chipOff), std::move(chipOn)), 50, 18);
        captions.add(juce::String::fromUTF8("off · on"));

        auto inst = make<InstrumentButton>();
        auto instOpen = make<InstrumentButton>();
        auto instShort = make<InstrumentButton>();
        for (auto* b : { &inst, &instOpen, &instShort })
        {
            auto& button = static_cast<InstrumentButton&>(**b);
            button.name = "Percussion";
            button.shortName = "PRC";
            button.colour = theme::darkPalette().players[3];
        }
        static_cast<InstrumentButton&>(*instOpen).open = true;
        addRow("INSTRUMENT", list(std::move(inst), std::move(instOpen), std::move(instShort)), 130, 30);
        rows.getLast()->widgets.getLast()->setSize(70, 30);
        captions.add(juce::String::fromUTF8("idle · open · short name"));

        auto wave = make<ViewSwitch>();
        auto roll = make<ViewSwitch>();
        auto noRoll = make<ViewSwitch>();
        for (auto* s : { &wave, &roll, &noRoll })
            static_cast<ViewSwitch&>(**s).colour = c;
        static_cast<ViewSwitch&>(*wave).rollAvailable = true;
        static_cast<ViewSwitch&>(*roll).rollAvailable = true;
        static_cast<ViewSwitch&>(*roll).showsRoll = true;
        addRow("SWITCH", list(std::move(wave), std::move(roll), std::move(noRoll)), 56, 20);
        captions.add(juce::String::fromUTF8("wave · roll · no roll"));

        setSize(560, top + 150);
    }

    void paint(juce::Graphics& g) override
    {
        const auto& p = theme::colours();
        g.fillAll(p.window);
        for (int i = 0; i < rows.size(); ++i)
        {
            const auto y = rows[i]->y;
            theme::drawLabel(g, rows[i]->title, { 10, y, 80, 12 }, p.textDim, juce::Justification::centredLeft);
            g.setColour(p.textFaint);
            g.setFont(theme::monoFont(9.0f, juce::Font::plain));
            g.drawText(captions[i], 100, y + rows[i]->height + 2, 450, 12, juce::Justification::centredLeft);
        }

        // The painters on their own.
        int y = top + 6;
        theme::drawLabel(g, "PAINTERS", { 10, y, 80, 12 }, p.textDim, juce::Justification::centredLeft);
        const auto c = theme::adapt(playerColour());
        theme::idleBox(g, { 100, y, 40, 20 }, 0.0f);
        theme::idleBox(g, { 150, y, 40, 20 }, 4.0f);
        theme::litBox(g, { 200, y, 40, 20 }, c, 0.0f);
        theme::litBox(g, { 250, y, 40, 20 }, c, 4.0f);
        theme::fillBox(g, { 300, y, 40, 20 }, p.green, 3.0f);
        g.setColour(p.amber);
        theme::strokeBox(g, { 350.0f, static_cast<float>(y), 40.0f, 20.0f }, 0.0f, 2.0f);
        theme::drawChevron(g, { 410, y + 6, 10, 6 }, p.text, true);
        theme::drawChevron(g, { 430, y + 6, 10, 6 }, p.text, false);
        theme::drawLabel(g, "A LABEL TOO LONG TO FIT", { 450, y, 80, 20 }, p.textDim, juce::Justification::centred);
        y += 34;
        drawGearIcon(g, { 100.0f, static_cast<float>(y), 20.0f, 20.0f }, p.text);
        drawSquareIcon(g, { 130.0f, static_cast<float>(y), 20.0f, 20.0f }, p.red);
        drawNoteIcon(g, { 160.0f, static_cast<float>(y), 20.0f, 20.0f }, p.text);
        drawKeysIcon(g, { 190, y, 40, 20 }, p.text);
        drawWaveBarsIcon(g, { 240, y + 4, 18, 12 }, p.text);
        drawRollIcon(g, { 270, y + 4, 18, 12 }, p.text);
        y += 34;
        for (int i = 0; i < 8; ++i)
            theme::fillBox(g, { 100 + i * 30, y, 26, 16 }, p.players[i], 0.0f);
        const juce::Colour signals[] = { p.green, p.amber, p.red, p.blue, p.yellow, p.orange, p.accent };
        for (int i = 0; i < 7; ++i)
            theme::fillBox(g, { 350 + i * 26, y, 22, 16 }, signals[i], 0.0f);
    }

private:
    struct Row
    {
        juce::String title;
        int y = 0, height = 0;
        juce::OwnedArray<juce::Component> widgets;
    };
    juce::OwnedArray<Row> rows;
    juce::StringArray captions;
    int top = 10;

    template <typename W, typename... Args>
    static std::unique_ptr<juce::Component> make(Args... args)
    {
        return std::make_unique<W>(args...);
    }

    template <typename... U>
    static std::vector<std::unique_ptr<juce::Component>> list(U... items)
    {
        std::vector<std::unique_ptr<juce::Component>> v;
        (v.push_back(std::move(items)), ...);
        return v;
    }

    Pill& pill(int i) { return static_cast<Pill&>(*rows[0]->widgets[i]); }

    void addRow(const juce::String& title, std::vector<std::unique_ptr<juce::Component>> widgets, int w = 56,
                int h = 22)
    {
        auto* row = rows.add(new Row());
        row->title = title;
        row->y = top;
        row->height = h;
        int x = 100;
        for (auto& widget : widgets)
        {
            widget->setBounds(x, top, w, h);
            x += w + 10;
            addAndMakeVisible(*widget);
            row->widgets.add(widget.release());
        }
        top += h + 22;
    }
};

TEST(ButtonLooks, SheetsOfEveryWidgetAndPainter)
{
    for (const auto mode : { theme::kDark, theme::kLight })
    {
        corvel::test::ModeScope scope(mode);
        Sheet sheet;
        const auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 2.0f);
        const auto file = corvel::test::savePng(image, juce::String("buttons-") + theme::modeWord(mode));
        EXPECT_GT(file.getSize(), 1000) << file.getFullPathName();
    }
}
} // namespace
