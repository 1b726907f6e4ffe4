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
#include "OwnProcesses.h"
#include "SamplePaths.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagsCsv.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window that went away between its event and our look at it
}

/** True once the band near the window's top holds more than one colour. */
bool painted(Display* display, Window window)
{
    XWindowAttributes attributes {};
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
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return result;
    XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);

    const juce::File log = base.getChildFile("config/Corvel/diagnostics.log");
    log.deleteFile();
    const auto start = Clock::now();
    corvel::bench::Spawned corvel(program, {
                                               "DISPLAY=" + display,
                                               "XDG_CONFIG_HOME=" + base.getChildFile("config").getFullPathName().toStdString(),
                                               "XDG_DATA_HOME=" + base.getChildFile("data").getFullPathName().toStdString(),
                                               "JACK_NO_START_SERVER=1",
                                               "JACK_DEFAULT_SERVER=corvel-bench-no-server", // no device
                                               "CORVEL_NO_KEYCHAIN=1",
                                               "CORVEL_WINDOW=1400x900",
                                           });
    if (corvel.id() == 0)
    {
        XCloseDisplay(x);
        return result;
    }

    std::optional<Window> window;
    while (msSince(start) < 10000 && (result.painted < 0 || (expectRows && result.library < 0)))
    {
        while (XPending(x) > 0)
        {
            XEvent event;
            XNextEvent(x, &event);
            // The program's only mapped window that is no pop-up: its title may follow the map.
            if (event.type == MapNotify && ! window && ! event.xmap.override_redirect)
            {
                result.mapped = msSince(start);
                window = event.xmap.window;
            }
        }
        if (window && result.painted < 0 && painted(x, *window))
            result.painted = msSince(start);
        if (expectRows && result.library < 0 && logSays(log, " rows in"))
            result.library = msSince(start);
        if (! window)
        {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(ConnectionNumber(x), &ready);
            timeval wait { 0, 2000 };
            select(ConnectionNumber(x) + 1, &ready, nullptr, nullptr, &wait);
        }
        else
        {
            usleep(2000);
        }
    }
    corvel.end();
    XCloseDisplay(x);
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
    const std::string program = argc > 1 ? argv[1] : CORVEL_EXECUTABLE;
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (! juce::File(program).existsAsFile())
    {
        std::printf("no program at %s\n", program.c_str());
        return 1;
    }
    const juce::File scratch = juce::File::createTempFile("corvel-bench-start");
    int status = 1;
    {
        corvel::bench::OwnDisplay display;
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
