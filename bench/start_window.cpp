// Start to window: the Corvel program started as a musician starts it, on an X server of its own
// with no audio device, once with an empty library and once with a 100,000-row tags.csv (200
// packs, rows as ANALYZE reads them by name). For each start it times, from the moment the
// process is spawned:
//   - mapped:  the main window is on the screen;
//   - painted: its content has been drawn (the top band of the window is no longer one colour);
//   - library: the library's rows are in (the diagnostics log's "library: ... rows in" line).
// Each start is ended with SIGTERM, which Corvel takes as a quit in order. Target: painted below
// 300 ms with 100,000 rows.
// Usage: bench_start_window [corvel-executable [starts]]; the default is the build's own program.

#include "BenchTiming.h"
#include "ProgramStart.h"
#include "SamplePaths.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagsCsv.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using corvel::bench::msSince;
using corvel::bench::OwnDisplay;

/** True once the band near the window's top holds more than one colour. */
bool painted(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    const int height = std::min(attributes.height, 48);
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool mixed = false;
    for (int y = 0; y < height && ! mixed; y += 2)
        for (int x = 0; x < attributes.width && ! mixed; x += 2)
            mixed = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return mixed;
}

struct Start
{
    double mapped = -1, painted = -1, library = -1;
};

bool logSays(const juce::File& log, const char* text)
{
    return log.existsAsFile() && log.loadFileAsString().contains(text);
}

/** One start of the program with the given app-data base; -1 for a figure never reached in 10 s. */
Start startOnce(const std::string& program, const std::string& display, const juce::File& base, bool expectRows)
{
    Start result;
    corvel::bench::MapWatch watch(display);
    if (! watch.opened())
        return result;

    const juce::File log = base.getChildFile("config/Corvel/diagnostics.log");
    log.deleteFile();
    const auto start = corvel::bench::Clock::now();
    const pid_t pid = corvel::bench::spawnProgram(program, corvel::bench::startSettings(display, base));
    if (pid == 0)
        return result;

    while (msSince(start) < 10000 && (result.painted < 0 || (expectRows && result.library < 0)))
    {
        if (result.mapped < 0 && watch.poll())
            result.mapped = msSince(start);
        if (watch.window && result.painted < 0 && painted(watch.display(), *watch.window))
            result.painted = msSince(start);
        if (expectRows && result.library < 0 && logSays(log, " rows in"))
            result.library = msSince(start);
        if (! watch.window)
            watch.wait(2000);
        else
            usleep(2000);
    }
    corvel::bench::endProgram(pid);
    return result;
}

/** An app-data base whose tags.csv holds `rows` rows (none: no table at all), under a library
    folder that lists them all, so that the start adopts no folders. */
juce::File makeBase(const juce::File& scratch, const char* name, int rows)
{
    const juce::File base = scratch.getChildFile(name);
    const juce::File app = base.getChildFile("config/Corvel");
    app.createDirectory();
    base.getChildFile("data").createDirectory();
    if (rows > 0)
    {
        const std::string root = "/nonexistent/Samples/";
        std::vector<corvel::library::SampleTags> table;
        table.reserve(size_t(rows));
        for (const auto& p : corvel::bench::makeLibraryPaths(rows, 200))
            table.push_back(corvel::library::parseSampleName(root + p));
        const std::string text = corvel::library::writeTagsFile(table);
        app.getChildFile("tags.csv").replaceWithData(text.data(), text.size());
        app.getChildFile("library-folders.txt").replaceWithText("/nonexistent/Samples\r\n");
    }
    return base;
}

void report(const char* label, std::vector<Start> starts)
{
    auto line = [&](const char* what, double Start::*field) {
        std::vector<double> values;
        for (const auto& s : starts)
            if (s.*field >= 0)
                values.push_back(s.*field);
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        std::printf("  %-22s %-8s %7.0f ms median, %4.0f-%4.0f ms over %zu starts\n", label, what,
                    values[values.size() / 2], values.front(), values.back(), values.size());
    };
    line("mapped", &Start::mapped);
    line("painted", &Start::painted);
    line("library", &Start::library);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string program = corvel::bench::programToStart(argc, argv, CORVEL_EXECUTABLE);
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (program.empty())
        return 1;
    const juce::File scratch = juce::File::createTempFile("corvel-bench-start");
    int status = 1;
    {
        OwnDisplay display;
        if (display.name.empty())
        {
            std::printf("no Xvfb\n");
            return 1;
        }
        const juce::File empty = makeBase(scratch, "empty", 0), large = makeBase(scratch, "large", 100000);
        std::printf("start to window of %s (display %s, no audio device)\n", program.c_str(), display.name.c_str());
        std::vector<Start> withNone, withRows;
        startOnce(program, display.name, empty, false); // the program's pages in the file cache
        for (int i = 0; i < starts; ++i)
        {
            withNone.push_back(startOnce(program, display.name, empty, false));
            withRows.push_back(startOnce(program, display.name, large, true));
        }
        report("empty library", withNone);
        report("100,000 rows", withRows);
        std::printf("  (target: painted below 300 ms with 100,000 rows)\n");
        status = std::all_of(withRows.begin(), withRows.end(), [](const Start& s) { return s.painted >= 0; }) ? 0 : 1;
    }
    scratch.deleteRecursively();
    return status;
}
