// CREATE: the build entry with its refusals and its three roads (RND strips at once, the
// producer with a key, names alone without one), and stepping a strip through its crate.

#include "MainComponent.h"

#include "BuildText.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/Picks.h"
#include "corvel/library/WordTables.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <random>

using namespace buildtext;

namespace
{
const char* const kNoteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

} // namespace

void MainComponent::buildStatus(const juce::String& text) { bar->setStatus(text, theme::colours().green); }

void MainComponent::showBuildSummary(const juce::String& text, std::optional<int> bpm)
{
    buildStatus(text);
    shownSummary = text;
    summaryBpm = bpm;
}

void MainComponent::checkBuildSummary()
{
    if (! summaryBpm)
        return;
    if (bar->statusText() != shownSummary)
    {
        summaryBpm.reset(); // another message took the line
        return;
    }
    // The tempo asked for counts as set: without a device no block ever applies it.
    const double pending = rig.transport.pendingBpm.load();
    if (std::lround(pending > 0.0 ? pending : rig.transport.tempo()) == *summaryBpm)
        return;
    // The counts stay true; the tempo the build set is no longer the one playing.
    const auto stale = " at " + juce::String(*summaryBpm);
    summaryBpm.reset();
    const int at = shownSummary.indexOf(stale);
    if (at >= 0)
        buildStatus(shownSummary.substring(0, at) + shownSummary.substring(at + stale.length()));
}

int MainComponent::keyFold() const
{
    int d = (bar->keyRoot() - currentRoot) % 12;
    if (d >= 7)
        d -= 12;
    else if (d <= -7)
        d += 12;
    return d;
}

corvel::library::Target MainComponent::keyContext() const
{
    corvel::library::Target target;
    target.bpm = (int) std::lround(rig.transport.tempo());
    target.root = kNoteNames[((bar->keyRoot() % 12) + 12) % 12];
    target.scale = bar->scaleName().toStdString();
    return target;
}

const corvel::library::ServedHistory* MainComponent::repeatHistory()
{
    corvel::ui::AiSettings fresh;
    fresh.load();
    return fresh.avoidRepeats ? &library.served : nullptr;
}

void MainComponent::cancelBuild()
{
    ++buildGeneration;
    producer.cancel();
    bar->setPromptText({});
}

void MainComponent::buildTrack(const juce::String& brief)
{
    if (create->isVisible())
        toggleCreatePanel();
    if (library.index().count() == 0)
    {
        buildStatus(utf8("no samples indexed — analyse a folder in ⚙"));
        return;
    }
    if (producer.isBusy())
    {
        buildStatus("still thinking about the last one");
        return;
    }

    auto target = corvel::library::parseTarget(brief.toStdString(), library.vocab);
    const auto context = keyContext();
    if (! target.root)
        target.root = context.root;
    if (! target.scale)
        target.scale = context.scale;
    if (! target.bpm)
        target.bpm = context.bpm;

    const auto& slots = createSet.slots;
    const auto on = std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.on; });
    if (on == 0)
    {
        buildStatus(utf8("every player is kept — switch one on under CREATE ▾"));
        return;
    }

    int served = 0, placed = 0, ai = 0, midi = 0;
    for (int k = 0; k < kStrips; ++k)
    {
        const auto& slot = slots[(size_t) k];
        if (! slot.on)
            continue;
        if (slot.mode == corvel::ui::CreateMode::Rnd)
        {
            if (served == 0)
                stopSongForBuild();
            ++served;
            placed += randomizeStrip(k) ? 1 : 0;
        }
        ai += slot.mode == corvel::ui::CreateMode::Ai ? 1 : 0;
        midi += slot.mode == corvel::ui::CreateMode::Midi ? 1 : 0;
    }
    if (placed > 0)
        library.saveServed();
    if (ai == 0 && midi == 0)
    {
        finishRandomOnly(served, placed);
        return;
    }

    if (! createSet.isDefault())
    {
        juce::String line = utf8("build: settings —");
        static const char* const words[] = { "ai", "midi", "rnd" };
        for (int k = 0; k < kStrips; ++k)
        {
            const auto& slot = slots[(size_t) k];
            line << " " << (k + 1) << ":" << (slot.on ? words[juce::jlimit(0, 2, slot.mode)] : "keep");
            if (slot.on && slot.mode == corvel::ui::CreateMode::Ai && slot.instrument >= 0)
                line << "(" << instrumentName(slot.instrument) << ")";
        }
        if (createSet.keepBpm)
            line << utf8(" · keep bpm");
        if (createSet.keepKey)
            line << utf8(" · keep key");
        corvel::diagnostics::log(line);
    }

    aiSettings.load();
    if (aiSettings.hasKey())
        startProducer(brief, target);
    else
    {
        corvel::diagnostics::log("build: " + quoted(brief) + utf8(" — no API key, name parser only"));
        askForKey(target);
    }
}

void MainComponent::finishRandomOnly(int served, int placed)
{
    juce::String text;
    if (placed < 1)
        text = utf8("nothing to randomize — point the strips at instruments the library holds");
    else
        text << placed << (placed == 1 ? " strip" : " strips") << " randomized";
    if (placed > 0 && placed < served)
        text << ", " << (served - placed) << " with nothing indexed";
    buildStatus(text);
    corvel::diagnostics::log(utf8("build: RND only — ") + text);
    if (placed > 0 && ! rig.transport.isPlaying())
        rig.transport.setPlaying(true);
}

void MainComponent::startProducer(const juce::String& brief, const corvel::library::Target& target)
{
    corvel::ui::AiProducer::Request request;
    request.create = createSet;
    for (int k = 0; k < kStrips; ++k)
        request.stripInstruments[(size_t) k] = stripPlayers[playerOfStrip(k)].instrument;

    lastBrief = brief;
    auto& button = bar->createButton();
    button.setBusy(true);
    buildStatus(utf8("the producer is thinking…"));
    corvel::diagnostics::log("build: " + quoted(brief) + utf8(" — asking ")
                             + corvel::ui::providerName(aiSettings.provider) + " "
                             + aiSettings.model(corvel::ui::Job::producer) + " against "
                             + juce::String((int) library.index().count()) + " rows");

    // The last build's plan must not speak for this one (its done line, its rows).
    landedSheet = Sheet{};
    juce::Component::SafePointer<MainComponent> self(this);
    // Results already posted when the build was cancelled (a project opened, File > New) still
    // arrive: only those of the build still running land.
    const int generation = buildGeneration;
    const auto current = [self, generation] { return self != nullptr && self->buildGeneration == generation; };
    corvel::ui::AiProducer::Callbacks callbacks;
    callbacks.plan = [self, current](const Sheet& sheet) {
        if (current())
            self->onPlanLanded(sheet);
    };
    callbacks.section = [self, current](const corvel::ui::SectionResult& result) {
        if (current())
            self->onSectionLanded(result);
    };
    callbacks.song = [self, current](const corvel::ui::SongResult& result) {
        if (current())
            self->onSongLanded(result);
    };
    callbacks.fills = [self, current](const corvel::ui::FillsResult& result) {
        if (current())
            self->onFillsLanded(result);
    };
    callbacks.transitions = [self, current](const corvel::ui::TransResult& result) {
        if (current())
            self->onTransitionsLanded(result);
    };
    callbacks.failed = [self, current, target](juce::String failure) {
        if (current())
            self->onProducerFailed(failure, target);
    };
    callbacks.done = [self, current] {
        if (self == nullptr)
            return;
        // A cancelled build still ends its busy button, unless the next build has it already.
        auto& busyButton = self->bar->createButton();
        if (busyButton.isBusy() && (current() || ! self->producer.isBusy()))
            busyButton.setBusy(false);
        if (current() && self->landedSheet.ok)
        {
            self->reportBuild({});
            self->startBuiltSong();
        }
    };
    if (! producer.start(brief, library, aiSettings, target, request, library.vocab, library.folderList(),
                         std::move(callbacks)))
    {
        button.setBusy(false);
        buildStatus("a build is already going");
    }
}

void MainComponent::askForKey(const corvel::library::Target& target)
{
    juce::Component::SafePointer<MainComponent> self(this);
    corvel::ui::systemSeam().showMessage(
        juce::MessageBoxIconType::InfoIcon, "The producer needs an AI key",
        "CREATE picks samples by name on its own, but writing the patterns takes a model: paste an OpenAI, "
        "Claude or Gemini key under Settings > AI (GET A KEY opens the right page).\n\nThis build will pick "
        "samples by name and write no patterns.",
        { "Open AI settings", "Build by name" },
        [self, target, generation = buildGeneration](int answer) {
            if (self == nullptr || self->buildGeneration != generation)
                return;
            // Both buttons build; a box closed without either (Escape) is no answer, and a build
            // replaces every strip it fills.
            if (answer < 0)
            {
                corvel::diagnostics::log("build: the key box was closed; nothing built");
                return;
            }
            if (answer == 0)
                self->openSettings(4);
            corvel::library::SheetHead plan;
            plan.target = target;
            self->buildByName(plan, {});
        },
        corvel::ui::SystemSeam::BoxEscape::answersNothing);
}

bool MainComponent::placeSample(int strip, const juce::String& path, int semitones,
                                const corvel::SampleLoader::Result* decoded)
{
    if (decoded == nullptr && ! isFile(path))
        return false;
    loadSample(strip, juce::File(path), decoded);
    if (stripPlayers[playerOfStrip(strip)].samplePath != path)
        return false; // refused (a full hand-over ring, an unreadable file): the status says why
    rig.engine.player(playerOfStrip(strip)).pitchSemitones.set((float) semitones);
    return true;
}

void MainComponent::takeInstrumentOf(int stripIndex, const corvel::library::SampleTags& row, int family)
{
    auto& held = stripPlayers[playerOfStrip(stripIndex)];
    const int instrument = row.instrument.value.value_or(-1);
    if (instrument >= 0 && instrument < corvel::library::kInstrumentCount)
    {
        held.instrument = instrument;
        held.family = corvel::library::familyOf(instrument);
        held.userInstrument = row.userInstrument.value.value_or(std::string());
    }
    else if (family >= 0)
    {
        held.instrument = -1;
        held.family = family;
        held.userInstrument.clear();
    }
    else
        return;
    strip(stripIndex).setInstrument(held.family, held.instrument, held.userInstrument);
}

void MainComponent::voiceBuiltSample(int player, int instrument)
{
    auto& state = rig.engine.player(player);
    if (state.mode.load() != corvel::kLoop)
    {
        state.pitchMode.store(true); // a hit plays its notes at their pitch
        return;
    }
    // A loop is locked to the bar at the master tempo. The resampler ties its speed to its pitch,
    // so a loop whose pitch moves (placed transposed, or melodic, which a key change transposes)
    // goes through the stretcher; a drum loop at its own pitch is resampled.
    const bool moves = state.pitchSemitones.target() != 0.0f || corvel::library::familyOf(instrument) > 3;
    if (moves)
    {
        state.pitchMode.store(false);
        if (state.poly.exchange(false)) // poly voices resample too
            for (auto& word : state.heldNotes)
                word.store(0);
    }
    else if (instrument >= 0)
        state.pitchMode.store(true);
}

void MainComponent::startBuiltStrip(int stripIndex, bool loaded, bool hasPart)
{
    const int player = playerOfStrip(stripIndex);
    auto& state = rig.engine.player(player);
    const bool plays = state.mode.load() == corvel::kLoop ? loaded && stripPlayers[player].sample != nullptr : hasPart;
    if (plays && state.runState.load() == corvel::PlayerState::kStopped)
        state.command.store(corvel::PlayerState::kCommandLaunch); // the same launch as the strip's badge
}

bool MainComponent::randomizeStrip(int slotIndex)
{
    const int player = playerOfStrip(slotIndex);
    const auto& slot = createSet.slots[(size_t) juce::jlimit(0, kStrips - 1, slotIndex)];
    auto& held = stripPlayers[player];

    std::vector<const corvel::library::SampleTags*> candidates;
    if (slot.anyInstrument)
    {
        for (const auto& row : library.index().rows)
            if (corvel::library::isUsablePath(row.path)) // as the library's own queries offer them
                candidates.push_back(&row);
    }
    else if (slot.family < 0 && slot.instrument < 0)
        candidates = library.candidates(held.family, held.instrument, held.userInstrument);
    else
        candidates = library.candidates(slot.family, slot.instrument, slot.userInstrument);
    if (candidates.empty())
        return false;

    const int mode = rig.engine.player(player).mode.load();
    if (mode != corvel::kSlice)
    {
        std::vector<const corvel::library::SampleTags*> fitting;
        for (const auto* row : candidates)
            if (! row->kind.value || (*row->kind.value == 0) == (mode == corvel::kLoop))
                fitting.push_back(row);
        if (! fitting.empty())
            candidates = std::move(fitting);
    }
    const int n = (int) candidates.size();
    const auto seed = (uint32_t) juce::Time::getMillisecondCounter() ^ ((uint32_t) (slotIndex + 1) * 0x9E3779B9u);
    std::mt19937 twister(seed);
    std::shuffle(candidates.begin(), candidates.end(), twister);

    const corvel::library::SampleTags* winner = nullptr;
    for (const auto* row : candidates)
    {
        const auto path = corvel::io::decodeUtf8(row->path);
        if (isFile(path) && (n < 2 || path != held.samplePath))
        {
            winner = row;
            break;
        }
    }
    if (winner == nullptr)
        return false;

    takeInstrumentOf(slotIndex, *winner, -1);
    const auto path = corvel::io::decodeUtf8(winner->path);
    if (! placeSample(slotIndex, path, winner->semitonesToC() + keyFold()))
        return false;
    voiceBuiltSample(player, held.instrument);

    auto& crate = crates[(size_t) player];
    crate.clear();
    crate.push_back({ path, winner->semitonesToC(), false });
    for (const auto* row : candidates)
        if (row != winner && crate.size() < 10)
            crate.push_back({ corvel::io::decodeUtf8(row->path), row->semitonesToC(), false });
    cratePos[(size_t) player] = 0;
    corvel::library::noteServed(library.served, winner->path); // saved by the caller, once for all strips
    strip(slotIndex).refresh();
    startBuiltStrip(slotIndex, true, ! held.notes.empty());
    corvel::diagnostics::log("rnd strip " + juce::String(slotIndex + 1) + ": " + fileNameOf(path) + " from "
                             + juce::String(n) + " candidates");
    return true;
}

void MainComponent::buildByName(const corvel::library::SheetHead& plan,
                                const std::array<corvel::Pattern, kStrips>& patterns)
{
    stopSongForBuild();
    const auto seed = (int32_t) juce::Time::getMillisecondCounter();
    const auto picks = corvel::library::bestPerFamily(library.index(), plan.target, seed, repeatHistory());
    ByNameBuild build;
    build.generation = buildGeneration;
    build.plan = plan;
    build.patterns = patterns;
    build.bank = bank;
    build.slots = createSet.slots;
    const auto& slots = build.slots;
    for (int k = 0; k < kStrips; ++k)
    {
        const auto* pick = picks[(size_t) k];
        const int player = playerOfStrip(k);
        build.heldSample[(size_t) k] = stripPlayers[player].sample;
        build.heldPath[(size_t) k] = stripPlayers[player].samplePath;
        if (! slots[(size_t) k].on || slots[(size_t) k].mode != corvel::ui::CreateMode::Ai || pick == nullptr)
            continue;
        build.picks[(size_t) k] = *pick;
        if (! isFile(corvel::io::decodeUtf8(pick->path)))
            continue;
        // Decoded ahead of the cells' samples, with the onsets the strip's transient slices need.
        stripPlayers.sampleLoader().request(pick->path, true, rig.engine.player(player).sliceType.load() == 2);
        build.decoding[(size_t) k] = true;
    }
    byName = std::move(build);
    landBuildByName();
}

void MainComponent::landBuildByName()
{
    if (! byName)
        return;
    if (byName->generation != buildGeneration)
    {
        byName.reset(); // a project opened or New came first: nothing of it lands
        return;
    }
    auto& loader = stripPlayers.sampleLoader();
    for (int k = 0; k < kStrips; ++k)
        if (byName->decoding[(size_t) k]
            && loader.state(byName->picks[(size_t) k]->path) == corvel::SampleLoader::State::kWaiting)
            return;
    const auto build = std::move(*byName);
    byName.reset();
    const auto& plan = build.plan;

    const auto& slots = build.slots; // as they were when the build was asked
    for (int k = 0; k < kStrips; ++k)
        if (slots[(size_t) k].on && slots[(size_t) k].mode == corvel::ui::CreateMode::Ai)
        {
            crates[(size_t) playerOfStrip(k)].clear();
            cratePos[(size_t) playerOfStrip(k)] = 0;
        }
    if (plan.target.bpm)
        rig.transport.setTempo((double) *plan.target.bpm);
    landKey(plan.target);

    int loaded = 0, sequenced = 0, parked = 0, midiOnly = 0;
    std::vector<std::string> servedPaths;
    for (int k = 0; k < kStrips; ++k)
    {
        const auto& slot = slots[(size_t) k];
        midiOnly += slot.on && slot.mode == corvel::ui::CreateMode::Midi ? 1 : 0;
        const auto& pick = build.picks[(size_t) k];
        if (! slot.on || slot.mode != corvel::ui::CreateMode::Ai || ! pick || ! build.decoding[(size_t) k])
            continue;
        const int player = playerOfStrip(k);
        // A strip the musician gave a sample of their own while the picks decoded keeps it (a
        // project's sample that was on its way and came meanwhile is no such change).
        const auto& now = stripPlayers[player];
        const auto& heldSample = build.heldSample[(size_t) k];
        if (bank == build.bank
            && (now.samplePath != build.heldPath[(size_t) k] || (heldSample != nullptr && now.sample != heldSample)))
            continue;
        const auto decoded = loader.result(pick->path);
        if (! placeSample(k, corvel::io::decodeUtf8(pick->path), pick->semitonesToC(), &decoded))
            continue;
        ++loaded;
        // Pick k is family k's: the strip steps and names that family from now on.
        takeInstrumentOf(k, *pick, k);
        voiceBuiltSample(player, stripPlayers[player].instrument);
        const auto& pattern = build.patterns[(size_t) k];
        if (! pattern.notes.empty())
            ++(landPart(player, pattern) ? sequenced : parked);
        else
            dropBuiltPart(player);
        strip(k).refresh();
        startBuiltStrip(k, true, ! stripPlayers[player].notes.empty());
        servedPaths.push_back(pick->path);
    }
    if (! servedPaths.empty())
    {
        for (const auto& path : servedPaths)
            corvel::library::noteServed(library.served, path);
        library.saveServed();
    }

    juce::String report;
    report << loaded << " of 8";
    if (sequenced > 0)
        report << ", " << sequenced << " sequenced";
    if (parked > 0)
        report << ", " << parked << " parked on loop strips";
    if (plan.target.bpm)
        report << " at " << *plan.target.bpm;
    report << utf8(" — no model, name parser only");
    if (midiOnly > 0)
        report << ", " << midiOnly << " MIDI-only strips need a key";
    showBuildSummary(report, plan.target.bpm ? std::optional<int>(*plan.target.bpm) : std::nullopt);
    corvel::diagnostics::log(utf8("build: done — ") + report);
    if (loaded > 0 && ! rig.transport.isPlaying())
        rig.transport.setPlaying(true);
}

void MainComponent::stepCrate(int stripIndex, int step)
{
    stripIndex = juce::jlimit(0, kStrips - 1, stripIndex);
    const int player = playerOfStrip(stripIndex);
    // The strip and, when it is open on this player, the edit window show the new sample.
    const auto shown = [this, stripIndex, player] {
        strip(stripIndex).refresh();
        if (editWindowShows(player))
            bindEditWindow(stripIndex);
    };
    const auto wrap = [](int at, int by, int size) { return (size + (at + by) % size) % size; };
    auto& pos = cratePos[(size_t) player];
    const auto& crate = crates[(size_t) player];
    const int n = (int) crate.size();
    for (int tries = 0; tries < n; ++tries)
    {
        pos = wrap(pos, step, n);
        const auto& entry = crate[(size_t) pos];
        if (placeSample(stripIndex, entry.path, entry.semitones + keyFold()))
        {
            voiceBuiltSample(player, stripPlayers[player].instrument);
            shown();
            buildStatus(juce::String(pos + 1) + " of " + juce::String(n) + " in the crate"
                        + utf8(entry.wild ? " · wild" : " · ranked"));
            return;
        }
    }

    const auto& held = stripPlayers[player];
    auto candidates = library.candidates(held.family, held.instrument, held.userInstrument);
    if (candidates.empty())
    {
        buildStatus(held.instrument < 0 ? juce::String("nothing indexed for this family")
                                        : "nothing indexed for " + instrumentName(held.instrument));
        return;
    }
    const auto context = keyContext();
    std::vector<std::pair<float, const corvel::library::SampleTags*>> ranked;
    for (const auto* row : candidates)
        ranked.emplace_back(corvel::library::scoreForTarget(*row, context), row);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->path < b.second->path;
    });
    const int count = (int) ranked.size();
    pos = wrap(pos, step, count);
    // A step changes the sample: the one on the strip (a build by name put the family's pick
    // there, which may rank anywhere) is passed over while the family has another.
    if (count > 1 && utf8(ranked[(size_t) pos].second->path) == held.samplePath)
        pos = wrap(pos, step, count);
    const auto* row = ranked[(size_t) pos].second;
    const auto path = corvel::io::decodeUtf8(row->path);
    if (placeSample(stripIndex, path, row->semitonesToC() + keyFold()))
    {
        voiceBuiltSample(player, held.instrument);
        shown();
        buildStatus(juce::String(pos + 1) + " of " + juce::String(count));
    }
    else
        buildStatus("missing: " + fileNameOf(path));
}
