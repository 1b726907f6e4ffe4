// Time to turn a full project (24 players with parts, a 5 x 5 grid of used cells) into its
// document text and back, and what an autosave of it costs the message thread (the copy it hands
// to the autosave thread; target below 50 ms) against the thread's own time (text, comparison,
// write). Then the largest project the window makes (24 players at the note cap in the session
// and every cell): saving it (target: well under the seconds it once took), opening it again, and
// refusing one too large to open (target: a few milliseconds, nothing written).
// Run: build/bench/bench_project_text
#include "BenchTiming.h"
#include "mainwindow/AutosaveWriter.h"

#include "corvel/project/ProjectFile.h"

#include <chrono>
#include <cstdio>

namespace
{
/** 24 players with `notes` notes each, spaced `step` beats apart. */
corvel::SessionData sessionWith(int notes, double step)
{
    corvel::SessionData s;
    s.players.resize(corvel::kPlayerCount);
    for (int p = 0; p < corvel::kPlayerCount; ++p)
        for (int n = 0; n < notes; ++n)
            s.players[(size_t) p].notes.push_back(
                { n * step + p * 0.001, 0.2 + n * 0.0001, 36 + n % 24, 0.8f - float(n) * (0.064f / float(notes)) });
    return s;
}

corvel::SessionData fullSession() { return sessionWith(64, 0.25); }

/** The note cap: the most notes a recorded take holds. */
corvel::SessionData atTheNoteCap() { return sessionWith(4096, 0.03125); }
} // namespace

int main()
{
    const auto session = fullSession();
    corvel::SceneGrid grid;
    for (auto& cell : grid.cells)
    {
        cell.used = true;
        cell.session = session;
    }

    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const auto text = corvel::project::toJson(session, &grid);
    const auto t1 = Clock::now();
    corvel::SessionData back;
    corvel::SceneGrid backGrid;
    juce::String error;
    const bool ok = corvel::project::fromJson(text, back, error, &backGrid);
    const auto t2 = Clock::now();

    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("project text: %.1f MB, write %.1f ms, read %.1f ms, read %s\n", text.getNumBytesAsUTF8() / 1.0e6,
                ms(t1 - t0), ms(t2 - t1), ok ? "ok" : error.toRawUTF8());

    const auto file = juce::File::createTempFile(".corvel");
    AutosaveWriter writer;
    double messageThread = 0.0;
    const double whole = corvel::bench::millis([&] {
        messageThread = corvel::bench::millis([&] { writer.post(session, grid, file); });
        writer.finish();
    });
    const bool written = file.getSize() > 0;
    file.deleteFile();
    std::printf("autosave: message thread %.1f ms (target below 50), autosave thread %.1f ms, %s\n", messageThread,
                whole - messageThread, written ? "written" : "NOT written");

    // The largest project the window makes, saved, opened, and one too large refused.
    const auto capped = atTheNoteCap();
    corvel::SceneGrid everyCell;
    for (auto& cell : everyCell.cells)
    {
        cell.used = true;
        cell.session = capped;
    }
    const auto folder = juce::File::createTempFile("-bench");
    folder.createDirectory();
    const auto project = folder.getChildFile("largest.corvel");
    juce::String saveError;
    bool largestSaved = false;
    const double saving
        = corvel::bench::millis([&] { largestSaved = corvel::project::save(project, capped, saveError, &everyCell); });
    corvel::SessionData reopened;
    corvel::SceneGrid reopenedGrid;
    bool largestOpened = false;
    const double opening = corvel::bench::millis(
        [&] { largestOpened = corvel::project::load(project, reopened, saveError, &reopenedGrid); });
    std::printf("largest project: %.0f MB, saved in %.0f ms (%s), opened in %.0f ms (%s)\n", project.getSize() / 1.0e6,
                saving, largestSaved ? "saved" : "NOT saved", opening,
                largestOpened ? "opened" : saveError.toRawUTF8());
    for (int extra = 0; extra < 60; ++extra)
        everyCell.appendRow();
    for (auto& cell : everyCell.cells)
    {
        cell.used = true;
        cell.session = capped;
    }
    bool refused = false;
    const double refusing
        = corvel::bench::millis([&] { refused = ! corvel::project::save(project, capped, saveError, &everyCell); });
    std::printf("too large: refused in %.1f ms (%s); peak memory %.0f MB\n", refusing,
                refused ? "refused" : "NOT refused", corvel::bench::peakMemoryMb());
    folder.deleteRecursively();
    return ok && written && largestSaved && largestOpened && refused ? 0 : 1;
}
