#include "corvel/ui/settings/RenderPage.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/Transport.h"
#include "corvel/io/AppData.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/platform/Platform.h"
#include "corvel/render/PlayerRender.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kPlayers = 24;
constexpr int kRowHeight = 24;
constexpr int kPollMs = 83;
constexpr int64_t kFolderFileLimit = 64 * 1024; // a path, not a document

juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const char* const kHint = "RENDER plays the player for one loop and writes it at the project tempo — channel "
                          "EQ, drive, fader and sends included, the master chain not. COPY duplicates the file on "
                          "disk, untouched.";

juce::File storedFolder()
{
    const auto file = RenderPage::folderFile();
    if (file == juce::File() || ! file.existsAsFile())
        return {};
    const auto bytes = io::readBytesWithin(file, kFolderFileLimit);
    if (! bytes)
        return {};
    const auto path = juce::String::fromUTF8(bytes->data(), (int) bytes->size()).trim();
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour c, float height,
              int style)
{
    g.setColour(c);
    g.setFont(theme::monoFont(height, style));
    g.drawText(text, r, juce::Justification::centredLeft, true);
}
} // namespace

juce::File RenderPage::folderFile()
{
    const auto data = appDataFolder();
    return data == juce::File() ? juce::File() : data.getChildFile("render-folder.txt");
}

juce::File RenderPage::defaultFolder()
{
    auto music = platform::musicFolder();
    if (music == juce::File())
        music = platform::tempFolder();
    return music.getChildFile("Corvel").getChildFile("Renders");
}

RenderPage::RenderPage(Engine& e, Transport& t)
    : folderButton({}, 10.0f, theme::colours().blue),
      allRenderButton(utf8("ALL LOADED → RENDER"), 10.0f, theme::colours().green),
      allCopyButton(utf8("ALL LOADED → COPY"), 10.0f, theme::colours().blue),
      noneButton("NONE", 10.0f, theme::colours().textDim), startButton("RENDER", 11.0f, theme::colours().green),
      showFolderButton("SHOW FOLDER", 10.0f, theme::colours().textDim), engine(e), transport(t)
{
    destination = defaultFolder();
    if (const auto stored = storedFolder(); stored != juce::File())
        destination = stored;

    folderButton.glyph = destination.getFullPathName();
    folderButton.setTooltip("Where the files go");
    folderButton.onClick = [this] { chooseFolder(); };
    allRenderButton.onClick = [this] { setAll(1); };
    allCopyButton.onClick = [this] { setAll(2); };
    noneButton.onClick = [this] { setAll(0); };
    startButton.onClick = [this] {
        if (isBusy())
            current->signalThreadShouldExit(); // the job in hand still finishes
        else
            startFromRows();
    };
    showFolderButton.onClick = [this] { systemSeam().revealInFileManager(destination); };
    for (auto* b : { &folderButton, &allRenderButton, &allCopyButton, &noneButton, &startButton, &showFolderButton })
        addAndMakeVisible(*b);

    list.setViewedComponent(&content, false);
    list.setScrollBarsShown(true, false);
    addAndMakeVisible(list);

    for (int i = 0; i < kPlayers; ++i)
    {
        auto r = std::make_unique<Row>(i);
        r->renderPill.onClick = [this, i] { setRowState(i, states[(size_t) i] == 1 ? 0 : 1); };
        r->copyPill.onClick = [this, i] { setRowState(i, states[(size_t) i] == 2 ? 0 : 2); };
        content.addAndMakeVisible(*r);
        rows.push_back(std::move(r));
    }
    refreshRows();
}

RenderPage::~RenderPage()
{
    stopTimer();
    current.reset(); // aborts a bounce in progress and waits for the thread
}

bool RenderPage::isBusy() const { return current != nullptr && ! current->isFinished(); }

double RenderPage::rate() const
{
    const double r = transport.sampleRate.load();
    return r > 0.0 ? r : 48000.0;
}

void RenderPage::showRowState(int player)
{
    Row& r = *rows[(size_t) player];
    r.renderPill.setLit(states[(size_t) player] == 1);
    r.copyPill.setLit(states[(size_t) player] == 2);
}

void RenderPage::setRowState(int player, int state)
{
    if (player < 0 || player >= kPlayers)
        return;
    const Row& r = *rows[(size_t) player];
    if (! r.loaded || (state == 2 && ! r.copyable))
        return;
    states[(size_t) player] = state == 1 || state == 2 ? state : 0;
    showRowState(player);
    refreshButtons();
}

void RenderPage::setAll(int state)
{
    if (state != 0)
    {
        for (int i = 0; i < kPlayers; ++i)
            setRowState(i, state);
        return;
    }
    states.fill(0);
    for (int i = 0; i < kPlayers; ++i)
        showRowState(i);
    refreshButtons();
}

void RenderPage::refreshButtons()
{
    const bool busy = isBusy();
    int chosen = 0;
    for (const int s : states)
        chosen += s != 0 ? 1 : 0;
    const juce::String caption = busy          ? juce::String("STOP")
                                 : chosen == 0 ? juce::String("RENDER")
                                               : "RENDER " + juce::String(chosen);
    if (startButton.glyph != caption || startButton.lit != busy)
    {
        startButton.glyph = caption;
        startButton.lit = busy;
        startButton.repaint();
    }
    repaint();
}

void RenderPage::refreshRows()
{
    const double r = rate();
    const double tempo = transport.tempo();
    const SessionData snapshot = getSession ? getSession() : SessionData{};
    static const std::vector<Note> noNotes;
    for (int i = 0; i < kPlayers; ++i)
    {
        Row& row = *rows[(size_t) i];
        const SamplePtr sample = getSample ? getSample(i) : nullptr;
        row.loaded = sample != nullptr && sample->numFrames >= 1;
        row.name = row.loaded && getName ? getName(i) : juce::String();
        const juce::String path = getPath ? getPath(i) : juce::String();
        row.copyable = path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
        row.info = {};
        if (row.loaded)
        {
            const auto& notes = (size_t) i < snapshot.players.size() ? snapshot.players[(size_t) i].notes : noNotes;
            const LoopSpan span = loopSpan(engine.player(i), *sample, notes, tempo, r);
            if (span.frames >= 1.0)
                row.info = juce::String(span.bars, 2) + " BAR" + (span.fromRoll ? utf8(" · ROLL") : "");
        }
        auto& state = states[(size_t) i];
        if (! row.loaded || (state == 2 && ! row.copyable))
            state = 0;
        row.renderPill.setVisible(row.loaded);
        row.copyPill.setVisible(row.loaded);
        showRowState(i);
        if (row.copyPill.enabled != row.copyable)
        {
            row.copyPill.enabled = row.copyable;
            row.copyPill.repaint();
        }
        row.repaint();
    }
    refreshButtons();
    resized();
    repaint();
}

void RenderPage::visibilityChanged()
{
    if (isVisible())
        refreshRows();
}

void RenderPage::startAllLoaded(bool copy)
{
    refreshRows();
    setAll(copy ? 2 : 1);
    startFromRows();
}

void RenderPage::startFromRows()
{
    std::vector<int> players, kinds;
    for (int i = 0; i < kPlayers; ++i)
    {
        if (states[(size_t) i] == 0)
            continue;
        players.push_back(i);
        kinds.push_back(states[(size_t) i] == 2 ? RenderKind::Copies : RenderKind::Audio);
    }
    if (! players.empty())
        launchJob(players, kinds, nullptr);
}

bool RenderPage::startRender(std::vector<int> players, int kind, Done done)
{
    if (isBusy())
    {
        if (done)
            done({}, "a render is already going");
        return false;
    }
    refreshRows();
    const std::vector<int> kinds(players.size(), kind);
    return launchJob(players, kinds, std::move(done));
}

bool RenderPage::launchJob(const std::vector<int>& players, const std::vector<int>& kinds, Done done)
{
    const auto made = destination.createDirectory();
    if (made.failed())
    {
        const auto error = made.getErrorMessage();
        systemSeam().showMessage(juce::MessageBoxIconType::WarningIcon, "Could not render", error, {}, nullptr);
        if (done)
            done({}, error);
        return false;
    }

    SessionData snapshot = getSession ? getSession() : SessionData{};
    std::vector<Job> jobs;
    bool midiAsked = false;
    for (size_t k = 0; k < players.size(); ++k)
    {
        const int p = players[k];
        if (p < 0 || p >= kPlayers)
            continue;
        Job job;
        job.player = p;
        job.kind = k < kinds.size() ? kinds[k] : RenderKind::Audio;
        job.sample = getSample ? getSample(p) : nullptr;
        const juce::String path = getPath ? getPath(p) : juce::String();
        job.source = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
        job.name = rows[(size_t) p]->name;
        if (job.kind == RenderKind::Midi)
        {
            midiAsked = true;
            if ((size_t) p < snapshot.players.size() && ! snapshot.players[(size_t) p].notes.empty())
                jobs.push_back(std::move(job));
        }
        else if (job.sample != nullptr && job.sample->numFrames >= 1)
            jobs.push_back(std::move(job));
    }
    if (jobs.empty())
    {
        if (done)
            done({}, midiAsked ? "no parts written on those players" : "nothing loaded on those players");
        return false;
    }

    deliverFinished(); // the last request's caller hears of it even when the poll has not yet
    current.reset();   // a finished worker: its thread has ended
    current = std::make_unique<Worker>(std::move(snapshot), std::move(jobs), destination, rate());
    onDone = std::move(done);
    current->startThread();
    startTimer(kPollMs);
    refreshButtons();
    return true;
}

void RenderPage::timerCallback()
{
    if (current == nullptr)
    {
        stopTimer();
        return;
    }
    if (current->isFinished())
    {
        stopTimer();
        refreshButtons();
        deliverFinished();
    }
    repaint(progress);
}

void RenderPage::deliverFinished()
{
    if (current == nullptr || ! current->isFinished() || ! onDone)
        return;
    const auto done = std::move(onDone); // it runs once
    onDone = nullptr;
    done(current->written(), current->status());
}

void RenderPage::chooseFolder()
{
    const juce::Component::SafePointer<RenderPage> safe(this);
    dialogs::chooseFolder("Where should the files go?", destination, [safe](const juce::File& chosen) {
        if (safe == nullptr || chosen == juce::File())
            return;
        safe->destination = chosen;
        safe->folderButton.glyph = chosen.getFullPathName();
        safe->folderButton.repaint();
        if (const auto file = folderFile(); file != juce::File())
            io::writeTextReplacing(file, chosen.getFullPathName()); // a failed write only loses the choice next run
    });
}

void RenderPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    drawLine(g, "DESTINATION", destinationLabel, p.textFaint, 8.0f, juce::Font::bold);
    drawLine(g, "PLAYERS", playersLabel, p.textFaint, 8.0f, juce::Font::bold);
    drawLine(g, current != nullptr ? current->status() : juce::String(), progress, p.textDim, 10.0f, juce::Font::plain);
    g.setColour(p.textFaint);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawFittedText(utf8(kHint), hint, juce::Justification::topLeft, 3);
}

void RenderPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    const int w = area.getWidth();
    destinationLabel = area.removeFromTop(10);
    area.removeFromTop(4);
    auto folderRow = area.removeFromTop(24);
    folderButton.setBounds(folderRow.removeFromLeft(juce::jmax(0, juce::jmin(w - 104, 620))));
    folderRow.removeFromLeft(8);
    showFolderButton.setBounds(folderRow.removeFromLeft(96));
    area.removeFromTop(14);
    playersLabel = area.removeFromTop(10);
    area.removeFromTop(4);
    auto selection = area.removeFromTop(22);
    allRenderButton.setBounds(selection.removeFromLeft(150));
    selection.removeFromLeft(6);
    allCopyButton.setBounds(selection.removeFromLeft(140));
    selection.removeFromLeft(6);
    noneButton.setBounds(selection.removeFromLeft(60));
    area.removeFromTop(8);

    auto bottom = area.removeFromBottom(46);
    hint = bottom.removeFromBottom(32);
    area.removeFromBottom(8);
    auto startRow = area.removeFromBottom(26);
    startButton.setBounds(startRow.removeFromLeft(130));
    startRow.removeFromLeft(10);
    progress = startRow;
    area.removeFromBottom(10);
    list.setBounds(area);

    const int width = juce::jmax(0, list.getWidth() - list.getScrollBarThickness() - 6);
    content.setSize(width, kRowHeight * kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        rows[(size_t) i]->setBounds(0, kRowHeight * i, width, kRowHeight);
}
} // namespace corvel::ui
