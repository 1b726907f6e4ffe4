// The real Corvel under a window manager (openbox) on an X server of its own, as a musician
// meets it: the main window's frame, title bar included, fills the screen; the settings window
// is centred by its frame and titled in UTF-8; and the keys go where the musician clicks, a
// box closing in between. Geometry and titles are read with xwininfo and xprop, the transport's
// state from the screen's pixels.

#include "JackClientTurn.h"
#include "OwnDisplay.h"
#include "TempAppData.h"
#include "ToolRun.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <thread>

namespace
{
using corvel::test::runTool;
using corvel::test::waitUntil;
using Box = juce::Rectangle<int>;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/** A top-level window as the window manager shows it: where its content is and what frame the
    manager drew around it. */
struct Placement
{
    Box content;
    juce::BorderSize<int> frame;
    bool framed = false;

    Box outer() const { return frame.addedTo(content); }
};

Placement placementOf(const juce::String& id)
{
    Placement p;
    const auto info = runTool({ "xwininfo", "-id", id });
    const auto field = [&info](const char* name) {
        return info.fromFirstOccurrenceOf(name, false, false)
            .upToFirstOccurrenceOf("\n", false, false)
            .trim()
            .getIntValue();
    };
    p.content = { field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:") };
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const auto extents = runTool({ "xprop", "-id", id, "_NET_FRAME_EXTENTS" });
    if (extents.contains("="))
    {
        juce::StringArray n;
        n.addTokens(extents.fromFirstOccurrenceOf("=", false, false), ",", "");
        if (n.size() == 4)
        {
            p.frame = { n[2].trim().getIntValue(), n[0].trim().getIntValue(), n[3].trim().getIntValue(),
                        n[1].trim().getIntValue() };
            p.framed = true;
        }
    }
    return p;
}

class UnderOpenbox : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        for (const char* tool : { "Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import" })
            if (! corvel::test::toolExists(tool))
                GTEST_SKIP() << "needs " << tool;
        screen = juce::String(GetParam());
        display = std::make_unique<corvel::test::OwnDisplay>(screen);
        ASSERT_TRUE(display->ready);
        // An openbox that could not open the new display ends at once (seen on a busy machine):
        // it is started again until it runs there.
        int starts = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (! wm.isRunning())
            {
                ++starts;
                if (! wm.start(juce::StringArray{ "openbox" }, 0))
                    return false;
            }
            return runTool({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id");
        })) << "openbox did not come up (started "
            << starts << " times)";
        setenv("JACK_NO_START_SERVER", "1", 1);
        unsetenv("CORVEL_SECOND_INSTANCE");
        unsetenv("CORVEL_WINDOW");
        unsetenv("CORVEL_OPEN");
    }

    void TearDown() override
    {
        if (app.isRunning())
        {
            const corvel::test::JackClientTurn turn; // JACK sees the client die
            app.kill();
            app.waitForProcessToFinish(corvel::test::kPatienceMs);
        }
        if (wm.isRunning())
            wm.kill();
        unsetenv("CORVEL_OPEN");
    }

    int screenWidth() const { return screen.upToFirstOccurrenceOf("x", false, false).getIntValue(); }
    int screenHeight() const { return screen.fromFirstOccurrenceOf("x", false, false).getIntValue(); }

    void startCorvel()
    {
        // The test run's JACK server is shared: Corvel opens its device in its turn.
        const corvel::test::JackClientTurn turn;
        ASSERT_TRUE(app.start(juce::StringArray{ CORVEL_EXECUTABLE }, 0));
        const auto log = appData.appData().getChildFile("diagnostics.log");
        ASSERT_TRUE(waitUntil([&] { return log.loadFileAsString().contains("---- Corvel "); }))
            << (app.isRunning() ? "running" : "ended with " + juce::String(app.getExitCode())) << "; log:\n"
            << log.loadFileAsString();
    }

    /** The visible window whose title matches `pattern`, once there is one (empty if none came). */
    static juce::String windowNamed(const juce::String& pattern)
    {
        juce::String id;
        waitUntil([&] {
            id = juce::StringArray::fromLines(
                runTool({ "xdotool", "search", "--onlyvisible", "--name", pattern }).trim())[0];
            return id.isNotEmpty();
        });
        return id;
    }

    /** The window's placement once its outer box is `expected`, else the last one seen. */
    static Placement waitForOuter(const juce::String& id, Box expected)
    {
        Placement p;
        waitUntil([&] { return (p = placementOf(id)).framed && p.outer() == expected; });
        return p;
    }

    /** A key (or chord) to the window with the keyboard focus. */
    static void key(const juce::String& keys) { runTool({ "xdotool", "key", keys }); }

    /** A click at `at` in the main window's content, given in the content's own coordinates. */
    void clickIn(const Placement& main, juce::Point<int> at)
    {
        runTool({ "xdotool", "mousemove", juce::String(main.content.getX() + at.x),
                  juce::String(main.content.getY() + at.y), "click", "1" });
        pause(150);
    }

    /** The colour on the screen at `at` in the main window's content. */
    juce::Colour pixelIn(const Placement& main, juce::Point<int> at)
    {
        const auto text = runTool(
            { "import", "-window", "root", "-crop",
              "1x1+" + juce::String(main.content.getX() + at.x) + "+" + juce::String(main.content.getY() + at.y),
              "-depth", "8", "txt:-" });
        const auto hex = text.fromLastOccurrenceOf("#", false, false).substring(0, 6); // after the header line
        return juce::Colour((juce::uint32)(0xff000000u | (juce::uint32) hex.getHexValue32()));
    }

    /** True while the play button shows a running transport: stopped, it is filled with the
        theme's green (LIGHT 147751 here); running, it is a faint amber wash. */
    bool transportRuns(const Placement& main)
    {
        const auto c = pixelIn(main, kPlayButton);
        return ! (std::abs(c.getRed() - 0x14) < 24 && std::abs(c.getGreen() - 0x77) < 24
                  && std::abs(c.getBlue() - 0x51) < 24);
    }

    // Places in the main window's content, under the 24 px menu bar: the play button's fill, the
    // prompt's left end, the CLICK pill.
    static constexpr juce::Point<int> kPlayButton{ 104, 24 + 22 }, kPrompt{ 640, 24 + 33 }, kClickPill{ 529, 24 + 33 };

    juce::String screen;
    corvel::test::TempAppData appData;
    std::unique_ptr<corvel::test::OwnDisplay> display;
    juce::ChildProcess wm, app;
};

TEST_P(UnderOpenbox, TheFrameFillsTheScreenAndTheSettingsWindowIsCentredByItsFrame)
{
    startCorvel();
    const auto main = windowNamed("^Corvel$");
    ASSERT_TRUE(main.isNotEmpty());
    const Box whole(0, 0, screenWidth(), screenHeight());
    const auto placed = waitForOuter(main, whole);
    ASSERT_TRUE(placed.framed) << "openbox drew no frame";
    EXPECT_GT(placed.frame.getTop(), 0);
    EXPECT_EQ(placed.outer(), whole) << "content " << placed.content.toString() << ", frame top "
                                     << placed.frame.getTop();

    juce::String settings;
    for (int attempt = 0; attempt < 3 && settings.isEmpty(); ++attempt)
    {
        runTool({ "xdotool", "windowactivate", "--sync", main });
        key("ctrl+comma");
        for (int i = 0; i < 40 && settings.isEmpty(); ++i, pause(50))
            settings = juce::StringArray::fromLines(
                runTool({ "xdotool", "search", "--onlyvisible", "--name", "settings" }).trim())[0];
    }
    ASSERT_TRUE(settings.isNotEmpty());
    const auto title = runTool({ "env", "LC_ALL=C.UTF-8", "xprop", "-id", settings, "_NET_WM_NAME" });
    EXPECT_EQ(juce::String::fromUTF8(title.toRawUTF8()).trim(),
              juce::String::fromUTF8("_NET_WM_NAME(UTF8_STRING) = \"Corvel — settings\""));

    Placement s;
    waitUntil([&] {
        if (! (s = placementOf(settings)).framed)
            return false;
        const auto o = s.outer();
        return std::abs(o.getX() - (whole.getRight() - o.getRight())) <= 1
               && std::abs(o.getY() - (whole.getBottom() - o.getBottom())) <= 1;
    });
    const auto outer = s.outer();
    EXPECT_TRUE(whole.contains(outer)) << outer.toString();
    EXPECT_NEAR(outer.getX(), whole.getRight() - outer.getRight(), 1) << outer.toString();
    EXPECT_NEAR(outer.getY(), whole.getBottom() - outer.getBottom(), 1) << outer.toString();
    EXPECT_EQ(s.content.getWidth(), 900);
    EXPECT_EQ(s.content.getHeight(), 660);
}

TEST_P(UnderOpenbox, TheKeysGoWhereTheMusicianClicksABoxClosingInBetween)
{
    // A project that cannot be read: its box opens over the window at start.
    const auto broken = appData.home().getChildFile("broken.corvel");
    broken.getParentDirectory().createDirectory();
    ASSERT_TRUE(broken.replaceWithText("this is no project"));
    setenv("CORVEL_OPEN", broken.getFullPathName().toRawUTF8(), 1);
    startCorvel();
    const auto mainId = windowNamed("^Corvel$");
    ASSERT_TRUE(mainId.isNotEmpty());
    const auto main = waitForOuter(mainId, { 0, 0, screenWidth(), screenHeight() });
    const auto box = windowNamed("^Could not open$");
    ASSERT_TRUE(box.isNotEmpty());
    waitUntil([&] { return runTool({ "xdotool", "getwindowfocus" }).trim() == juce::String(box.getLargeIntValue()); });
    key("Return"); // its OK
    ASSERT_TRUE(waitUntil([&] {
        return runTool({ "xdotool", "search", "--onlyvisible", "--name", "^Could not open$" }).trim().isEmpty();
    }));
    ASSERT_FALSE(transportRuns(main)) << pixelIn(main, kPlayButton).toDisplayString(false) << " content "
                                      << main.content.toString();

    // The first click into the prompt gives it the keys: Space types a blank, the transport rests.
    clickIn(main, kPrompt);
    runTool({ "xdotool", "type", "deep house" });
    pause(300);
    EXPECT_FALSE(transportRuns(main));

    // A press on CLICK takes them out again: Space starts and stops the transport.
    clickIn(main, kClickPill);
    key("space");
    EXPECT_TRUE(waitUntil([&] { return transportRuns(main); }));
    key("space");
    EXPECT_TRUE(waitUntil([&] { return ! transportRuns(main); }));
}

INSTANTIATE_TEST_SUITE_P(Screens, UnderOpenbox, ::testing::Values("1920x1080", "1280x720"),
                         [](const ::testing::TestParamInfo<const char*>& screenSize) {
                             return juce::String(screenSize.param).replace("x", "_by_").toStdString();
                         });
} // namespace
