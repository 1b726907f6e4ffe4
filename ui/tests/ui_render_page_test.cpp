#include "TempFolder.h"
#include "TestWav.h"
#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"
#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/widgets/FileDialogs.h"

#include <gtest/gtest.h>

using corvel::SampleData;
using corvel::SamplePtr;
using corvel::ui::RenderPage;
namespace RenderKind = corvel::ui::RenderKind;

namespace
{
constexpr int kPlayers = 24;

struct FolderAsk
{
    juce::String title;
    juce::File start;
};

class RenderPageTest : public ::testing::Test
{
protected:
    RenderPageTest()
    {
        transport.prepare(48000.0);
        session.bpm = 124.0;
        session.players.resize(kPlayers);
        corvel::ui::dialogs::setFolderHandler([this](const juce::String& title, const juce::File& start,
                                                     const juce::String&, corvel::ui::dialogs::FileCallback done) {
            asks.push_back({ title, start });
            answer = std::move(done);
        });
        samples = appData.home().getChildFile("samples");
        samples.createDirectory();
    }
    ~RenderPageTest() override { corvel::ui::dialogs::setFolderHandler({}); }

    /** Player `i` gets a two-second sample from a WAV file of its own. */
    juce::File load(int i, const juce::String& name)
    {
        const auto file = samples.getChildFile(name + ".wav");
        EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 2, 96000));
        players[(size_t) i] = SampleData::load(file);
        names[(size_t) i] = name;
        paths[(size_t) i] = file.getFullPathName();
        return file;
    }

    std::unique_ptr<RenderPage> makePage()
    {
        auto page = std::make_unique<RenderPage>(engine, transport);
        page->getSession = [this] { return session; };
        page->getSample = [this](int i) { return players[(size_t) i]; };
        page->getName = [this](int i) { return names[(size_t) i]; };
        page->getPath = [this](int i) { return paths[(size_t) i]; };
        page->setSize(900, 640);
        page->refreshRows();
        return page;
    }

    /** A loop of 0.73 bars on player `i`, live and in the session. */
    void loopOf073(int i)
    {
        engine.player(i).mode = corvel::kLoop;
        engine.player(i).loopLengthBarsX100 = 73;
        session.players[(size_t) i].mode = corvel::kLoop;
        session.players[(size_t) i].loopLengthBarsX100 = 73;
    }

    /** A two-bar roll on one-shot player `i`. */
    void rollOfTwoBars(int i)
    {
        engine.player(i).mode = corvel::kOneShot;
        session.players[(size_t) i].notes = { { 0.0, 1.0, 0, 1.0f }, { 7.0, 1.0, 0, 1.0f } };
    }

    corvel::test::TempAppData appData;
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam{ desktop };
    corvel::Engine engine{ 0 };
    corvel::Transport transport;
    corvel::SessionData session;
    std::array<SamplePtr, kPlayers> players{};
    std::array<juce::String, kPlayers> names{}, paths{};
    std::vector<FolderAsk> asks;
    corvel::ui::dialogs::FileCallback answer;
    juce::File samples;
};

struct Result
{
    int calls = 0;
    bool onMessageThread = false;
    juce::StringArray files;
    juce::String status;

    RenderPage::Done callback()
    {
        return [this](juce::StringArray f, juce::String s) {
            ++calls;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            files = std::move(f);
            status = std::move(s);
        };
    }
};
} // namespace

TEST_F(RenderPageTest, StartRenderReportsOnceOnTheMessageThreadAndRefusesWhileBusy)
{
    load(2, "kick");
    loopOf073(2);
    auto page = makePage();

    Result first, second;
    EXPECT_TRUE(page->startRender({ 2 }, RenderKind::Audio, first.callback()));
    EXPECT_EQ(page->startButton.glyph, "STOP");
    EXPECT_TRUE(page->startButton.lit);
    EXPECT_FALSE(page->startRender({ 2 }, RenderKind::Copies, second.callback()));
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.status, "a render is already going");
    EXPECT_TRUE(second.files.isEmpty());

    ASSERT_TRUE(corvel::test::pumpUntil([&] { return first.calls > 0; }, 60000));
    corvel::test::pumpUntil([] { return false; }, 200); // a second call would come now
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.onMessageThread);
    EXPECT_EQ(first.status, "1 file written");
    ASSERT_EQ(first.files.size(), 1);
    const juce::File written(first.files[0]);
    EXPECT_TRUE(written.existsAsFile());
    EXPECT_EQ(written.getParentDirectory(), RenderPage::defaultFolder());
    EXPECT_EQ(written.getFileName(), "03 kick 124bpm 0.73bar.wav");
    EXPECT_EQ(page->startButton.glyph, "RENDER");
    EXPECT_FALSE(page->startButton.lit);
}

TEST_F(RenderPageTest, RequestsWithNothingToDoOnlyTellTheCaller)
{
    load(2, "kick");
    auto page = makePage();
    struct Case
    {
        std::vector<int> players;
        int kind;
        const char* status;
    };
    for (const Case& c : { Case{ {}, RenderKind::Audio, "nothing loaded on those players" },
                           Case{ {}, RenderKind::Midi, "nothing loaded on those players" },
                           Case{ { -1, 24, 99 }, RenderKind::Audio, "nothing loaded on those players" },
                           Case{ { 0, 1 }, RenderKind::Copies, "nothing loaded on those players" },
                           Case{ { 2, 3 }, RenderKind::Midi, "no parts written on those players" } })
    {
        Result r;
        EXPECT_FALSE(page->startRender(c.players, c.kind, r.callback()));
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(page->worker(), nullptr);

    // A folder that cannot be made: under a file.
    const auto blocker = appData.home().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    page->folderButton.onClick();
    ASSERT_TRUE(answer != nullptr);
    answer(blocker.getChildFile("renders"));
    Result r;
    EXPECT_FALSE(page->startRender({ 2 }, RenderKind::Audio, r.callback()));
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].title, "Could not render");
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, desktop.boxes[0].message);
    EXPECT_TRUE(r.status.isNotEmpty());
}

TEST_F(RenderPageTest, RowsFollowTheProvidersAndTheButtonCountsTheChoices)
{
    load(0, "kick");
    loopOf073(0);
    const auto hat = load(1, "hat");
    rollOfTwoBars(1);
    load(3, "bass");
    auto page = makePage();

    EXPECT_EQ(page->row(0).info, "0.73 BAR");
    EXPECT_EQ(page->row(1).info, juce::String::fromUTF8("2.00 BAR · ROLL"));
    EXPECT_EQ(page->row(1).name, "hat");
    EXPECT_FALSE(page->row(2).loaded);
    EXPECT_FALSE(page->row(2).renderPill.isVisible());
    EXPECT_FALSE(page->row(2).copyPill.isVisible());
    EXPECT_TRUE(page->row(0).renderPill.isVisible());
    EXPECT_EQ(page->startButton.glyph, "RENDER");

    page->row(2).renderPill.onClick(); // not loaded: refused
    EXPECT_EQ(page->rowState(2), 0);
    page->allRenderButton.onClick();
    EXPECT_EQ(page->startButton.glyph, "RENDER 3");
    page->row(1).copyPill.onClick();
    EXPECT_EQ(page->rowState(1), 2);
    EXPECT_TRUE(page->row(1).copyPill.isLit());
    EXPECT_FALSE(page->row(1).renderPill.isLit());

    ASSERT_TRUE(hat.deleteFile());
    page->refreshRows();
    EXPECT_EQ(page->rowState(1), 0);
    EXPECT_FALSE(page->row(1).copyPill.enabled);
    EXPECT_FALSE(page->row(1).copyPill.isLit());
    page->row(1).copyPill.onClick();
    EXPECT_EQ(page->rowState(1), 0);
    page->allCopyButton.onClick(); // the hat keeps its state, the others become COPY
    EXPECT_EQ(page->rowState(0), 2);
    EXPECT_EQ(page->rowState(1), 0);
    EXPECT_EQ(page->startButton.glyph, "RENDER 2");
    page->noneButton.onClick();
    EXPECT_EQ(page->startButton.glyph, "RENDER");
    page->startButton.onClick(); // nothing chosen: nothing starts
    EXPECT_EQ(page->worker(), nullptr);

    for (int i = 0; i < kPlayers; ++i)
        load(i, "p" + juce::String(i));
    page->refreshRows();
    page->allRenderButton.onClick();
    EXPECT_EQ(page->startButton.glyph, "RENDER 24");
}

TEST_F(RenderPageTest, TheFolderFileIsReadTrimmedAndWrittenOnlyOnAChoice)
{
    const auto file = RenderPage::folderFile();
    EXPECT_EQ(file, appData.appData().getChildFile("render-folder.txt"));
    EXPECT_EQ(makePage()->folder(), appData.home().getChildFile("Music/Corvel/Renders"));

    ASSERT_TRUE(appData.appData().createDirectory());
    ASSERT_TRUE(file.replaceWithText("   \n"));
    EXPECT_EQ(makePage()->folder(), RenderPage::defaultFolder());

    const auto elsewhere = appData.home().getChildFile("my renders");
    ASSERT_TRUE(file.replaceWithText("  " + elsewhere.getFullPathName() + " \r\n"));
    auto page = makePage();
    EXPECT_EQ(page->folder(), elsewhere);
    EXPECT_EQ(page->folderButton.glyph, elsewhere.getFullPathName());
    EXPECT_FALSE(elsewhere.exists()); // made only when a request starts

    page->folderButton.onClick();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].title, "Where should the files go?");
    EXPECT_EQ(asks[0].start, elsewhere);
    const auto before = file.loadFileAsString();
    answer(juce::File()); // cancelled
    EXPECT_EQ(page->folder(), elsewhere);
    EXPECT_EQ(file.loadFileAsString(), before);

    const auto chosen = appData.home().getChildFile("chosen");
    page->folderButton.onClick();
    answer(chosen);
    EXPECT_EQ(page->folder(), chosen);
    EXPECT_EQ(page->folderButton.glyph, chosen.getFullPathName());
    EXPECT_EQ(file.loadFileAsString(), chosen.getFullPathName()); // one line, no line end
    // Written through a temporary file: nothing else is left beside it.
    EXPECT_EQ(appData.appData().findChildFiles(juce::File::findFiles, false, "*render-folder*").size(), 1);
    EXPECT_EQ(makePage()->folder(), chosen);

    page->showFolderButton.onClick();
    ASSERT_EQ(desktop.revealed.size(), 1u);
    EXPECT_EQ(desktop.revealed[0], chosen);
}

TEST_F(RenderPageTest, AShotShowsWhatGoesWhere)
{
    corvel::test::ModeScope mode{ theme::kDark };
    load(0, "kick");
    loopOf073(0);
    load(1, "hat");
    rollOfTwoBars(1);
    load(4, "bass");
    auto page = makePage();
    page->setRowState(0, 1);
    page->setRowState(1, 2);

    const auto image = corvel::test::paintOnWindow(*page);
    corvel::test::savePng(image, "render_page");
    const auto& p = theme::colours();
    const auto at = [&](juce::Component& c, int x, int y) { return page->getLocalPoint(&c, juce::Point<int>(x, y)); };

    for (const int i : { 0, 1, 4 })
    {
        const auto inBox = at(page->row(i), 3, 5); // inside the number box, clear of the digits
        corvel::test::expectPixel(image, inBox.x, inBox.y,
                                  corvel::test::blend(p.window, corvel::test::alpha(p.players[i], 0x4C)),
                                  "loaded number box");
    }
    const auto empty = at(page->row(2), 3, 5);
    corvel::test::expectPixel(image, empty.x, empty.y, p.raised, "empty number box");

    const auto renderLit = at(page->row(0).renderPill, 3, 4);
    corvel::test::expectPixel(image, renderLit.x, renderLit.y,
                              corvel::test::blend(p.window, corvel::test::alpha(p.green, 0x4C)), "lit RENDER pill");
    const auto copyLit = at(page->row(1).copyPill, 3, 4);
    corvel::test::expectPixel(image, copyLit.x, copyLit.y,
                              corvel::test::blend(p.window, corvel::test::alpha(p.blue, 0x4C)), "lit COPY pill");
    const auto idle = at(page->row(4).renderPill, 3, 4);
    corvel::test::expectPixel(image, idle.x, idle.y, p.raised, "idle RENDER pill");
}

TEST_F(RenderPageTest, ARequestStartedBeforeThePollStillReportsTheOneBefore)
{
    load(2, "kick");
    auto page = makePage();
    Result first, second;
    ASSERT_TRUE(page->startRender({ 2 }, RenderKind::Copies, first.callback()));
    while (! page->worker()->isFinished()) // finished, but the page's poll has not run yet
        juce::Thread::yield();
    ASSERT_TRUE(page->startRender({ 2 }, RenderKind::Copies, second.callback()));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.status, "1 file written");
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return second.calls > 0; }, 20000));
    EXPECT_EQ(first.calls, 1);
    ASSERT_EQ(second.files.size(), 1);
    EXPECT_EQ(juce::File(second.files[0]).getFileName(), "03 kick (2).wav");
}
