// Times one paint of the edit window's roll into an off-screen image at 1420 × 420 with 49 rows
// and the whole 64-beat timeline of a 16-beat part in view, for 256, 2,000 and 10,000 notes.
// The window repaints at most every 40 ms; the target is well under that, ideally under 5 ms.

#include "BenchTiming.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/ui/edit/EditWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (const int count : { 256, 2000, 10000 })
    {
        corvel::PlayerState player;
        player.seqLengthBarsX100 = 400;
        corvel::ui::EditWindow window;
        window.setSize(1420, 420);
        juce::Random random(count);
        std::vector<corvel::Note> notes;
        for (int i = 0; i < count; ++i)
            notes.push_back({ random.nextInt(256) * 0.25, 0.25 + random.nextInt(4) * 0.25, random.nextInt(49) - 24,
                              random.nextFloat() });
        window.bind(&player, 0, juce::Colour(0xff8b7cff), "bench", notes, {});
        window.setRowsBy(32);
        window.setZoom(window.minZoom());
        window.selectAll();

        juce::Image image(juce::Image::ARGB, 1420, 420, true);
        auto paintOnce = [&] {
            juce::Graphics g(image);
            window.paint(g);
        };
        paintOnce(); // fonts and glyphs cached once
        std::vector<double> runs;
        for (int i = 0; i < 15; ++i)
            runs.push_back(corvel::bench::millis(paintOnce));
        std::sort(runs.begin(), runs.end());
        std::printf("edit window paint, %5d notes, 49 rows, 64 beats at 1420 px: median %6.2f ms, worst %6.2f ms"
                    "  (target < 40 ms, ideally < 5 ms)\n",
                    count, runs[runs.size() / 2], runs.back());
    }
    return 0;
}
