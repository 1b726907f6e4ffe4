// Time to turn a full project (24 players with parts, a 5 x 5 grid of used cells) into its
// document text and back, and what an autosave of it costs the message thread (the copy it hands
// to the autosave thread; target below 50 ms) against the thread's own time (text, comparison,
// write). Run: build/bench/bench_project_text
#include "mainwindow/AutosaveWriter.h"
#include "BenchTiming.h"

#include "corvel/project/ProjectFile.h"

#include <chrono>
#include <cstdio>

namespace
{
corvel::SessionData fullSession()
{
    corvel::SessionData s;
    s.players.resize(corvel::kPlayerCount);
    for (int p = 0; p < corvel::kPlayerCount; ++p)
        for (int n = 0; n < 64; ++n)
            s.players[(size_t) p].notes.push_back({ n * 0.25 + p * 0.001, 0.2 + n * 0.0001, 36 + n % 24, 0.8f - n * 0.001f });
    return s;
}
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
    return ok && written ? 0 : 1;
}
