// One full controller queue (256 events) against about 200 bindings, through the window's map
// targets into real strips and the master effects bar, as the 8 ms timer would take it. Prints
// the time per tick against the 8 ms budget and the heap allocations per event once warm (the
// target is none).

#include "BenchTiming.h"
#include "mainwindow/MapTargets.h"

#include "corvel/audio/MasterState.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/master/MasterFxBar.h"
#include "corvel/ui/strip/StripComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<long long> allocations{ 0 };

struct BenchRig : public corvel::Rig
{
    juce::String statusText() const override { return "bench"; }
};
} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int kEvents = 256, kWantedBindings = 200, kTicks = 200;
    BenchRig rig;
    corvel::ui::MapRegistry registry;
    MapTargets targets(registry, rig.midiMap, rig.midiRouter);

    std::vector<std::unique_ptr<corvel::ui::StripComponent>> strips;
    for (int i = 0; i < MapTargets::kPositions; ++i)
    {
        strips.push_back(std::make_unique<corvel::ui::StripComponent>(i, juce::Colours::orange));
        strips.back()->bind(i, &rig.engine.player(i));
        strips.back()->setSize(170, 700);
    }
    corvel::ui::MasterFxBar effects(rig.engine.master);
    effects.setSize(1400, 80);
    int selected = 0;
    targets.window.selectedChannel = [&selected] { return selected; };
    targets.build(
        {},
        [&strips](corvel::ui::MapRegistry& r, int i, const std::string& prefix, const std::string& group) {
            strips[(size_t) i]->registerMapTargets(r, prefix, group);
        },
        [&effects](corvel::ui::MapRegistry& r) { effects.registerMapTargets(r); }, {});
    targets.wireOverlay();

    // Every control but the presses (which would launch and store), in registry order and round
    // again until there are enough, each binding on its own controller and channel.
    auto& map = rig.midiMap;
    std::vector<std::string> ids;
    for (const auto& t : registry.targets())
        if (t.kind != corvel::ui::MapTargetKind::Press)
            ids.push_back(t.id);
    juce::Array<juce::var> entries;
    for (int n = 0; n < kWantedBindings; ++n)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty("target", juce::String(ids[(size_t) n % ids.size()]));
        e->setProperty("channel", 1 + n / 100);
        e->setProperty("type", "cc");
        e->setProperty("number", n % 100);
        entries.add(juce::var(e));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty("takeover", "jump");
    root->setProperty("bindings", entries);
    map.fromJson(juce::var(root));
    const int bound = (int) map.bindings().size();

    std::vector<corvel::ui::MidiMap::Event> queue(kEvents);
    auto fill = [&](int tick) {
        for (int e = 0; e < kEvents; ++e)
        {
            const int n = (e * 7 + tick) % bound;
            auto& ev = queue[(size_t) e];
            ev.channel = 1 + n / 100;
            ev.number = n % 100;
            ev.value = (e * 13 + tick * 5) % 128;
        }
    };

    std::vector<double> runs;
    long long warmAllocations = 0;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        fill(tick);
        const long long before = allocations.load();
        runs.push_back(corvel::bench::millis([&] {
            for (const auto& ev : queue)
                targets.applyMapEvent(ev);
        }));
        if (tick >= kTicks / 2)
            warmAllocations += allocations.load() - before;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%d events a tick against %d bindings: median %.3f ms, worst %.3f ms (budget 8 ms)\n", kEvents, bound,
                runs[runs.size() / 2], runs.back());
    std::printf("heap allocations per event once warm: %.3f (target 0)\n",
                double(warmAllocations) / double(kEvents * (kTicks - kTicks / 2)));
    return 0;
}
