#include "StripPlayers.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/LoopTempo.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/KindFromAudio.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagLibrary.h"

#include <algorithm>
#include <cmath>

using corvel::PlayerState;

namespace
{
constexpr int kMelodicFamilyAbove = 3; // families 0..3 are drums and percussion

juce::String keyFormOf(const juce::File& file) { return file.getFullPathName().replaceCharacter('\\', '/'); }
} // namespace

StripPlayers::StripPlayers(corvel::Rig& r, corvel::ui::TagLibrary& l) : rig(r), library(l) {}

int StripPlayers::foldSemitones(int difference) { return ((difference + 6) % 12 + 12) % 12 - 6; }

StripPlayers::Report StripPlayers::loadSample(int player, const juce::File& file, int keyRoot,
                                              const corvel::SampleLoader::Result* decoded)
{
    const int number = juce::jlimit(0, kPlayers - 1, player) + 1;
    const auto path = file.getFullPathName();
    // Decoded on the loader's thread already: what became of the file since does not matter.
    if (decoded == nullptr && (path.isEmpty() || ! file.exists()))
        return { "could not decode " + (path.isEmpty() ? juce::String("an empty path") : path)
                     + juce::String::fromUTF8(": the file is gone — pick it again from its folder"),
                 false };
    if (decoded == nullptr && file.isDirectory())
        return { "could not decode " + file.getFileName()
                     + juce::String::fromUTF8(": it is a folder — drop a sample file"),
                 false };

    juce::String failure = decoded != nullptr ? decoded->failure : juce::String();
    auto sample = decoded != nullptr ? decoded->sample : corvel::SampleData::load(file, failure);
    if (sample == nullptr) // the loader's text names the file itself; once is enough to fit the line
        return { failure.isNotEmpty() ? failure : "could not decode " + file.getFileName(), false };

    auto& state = rig.engine.player(player);
    const int mode = state.mode.load();
    if (! setSample(player, sample, path))
        return { juce::String::fromUTF8("queue full — try again"), false };
    if (decoded != nullptr)
        takeOnsets(player, *decoded); // analysed there too, or on the way

    // A file the library has not indexed yet is read as the library would read it: its name
    // tells loop or hit, tempo and key ("Drum_Loop_120bpm"), and the sound settles a kind the
    // name leaves open (a short kick is a one-shot), so it does not play at the master's tempo.
    const auto key = keyFormOf(file).toStdString();
    const auto* row = library.find(key);
    corvel::library::SampleTags ownRow;
    if (row == nullptr)
    {
        ownRow = corvel::library::parseSampleName(key);
        // Measuring is a pass over the whole sample: only for what neither the name nor the
        // length settles.
        if (sample->sampleRate > 0.0)
            ownRow.kindFromDuration((double) sample->numFrames / sample->sampleRate);
        if (! ownRow.kind.value)
            ownRow.kindFromAudio(
                corvel::library::measureAudio(sample->left.data(), sample->numFrames, sample->sampleRate));
        row = &ownRow;
    }
    if (row->kind.value && mode != corvel::kSlice)
        state.mode.store(*row->kind.value == 0 ? corvel::kLoop : corvel::kOneShot);
    if (row->bpm.value && *row->bpm.value > 0)
        state.sampleBpm.set((float) *row->bpm.value);
    else if (state.mode.load() == corvel::kLoop)
    {
        // A loop nothing names a tempo for keeps the bar: its whole length tells one. It is the
        // sample's tempo on the strip, for the musician to type over, and never the library's.
        const double seconds = sample->sampleRate > 0.0 ? (double) sample->numFrames / sample->sampleRate : 0.0;
        state.sampleBpm.set((float) corvel::loopTempoFromLength(seconds, rig.transport.newestTempo()).bpm);
    }
    state.pitchSemitones.set(row->root.value ? (float) foldSemitones(row->semitonesToC() + keyRoot) : 0.0f);
    rebuildSlices(player);
    return { "load strip " + juce::String(number) + ": " + corvel::io::decodeUtf8(sample->name), true };
}

bool StripPlayers::setSample(int player, corvel::SamplePtr sample, const juce::String& path)
{
    auto& slot = (*this)[player];
    auto& state = rig.engine.player(player);
    // A waiting sample goes first: one handed over after this one would replace it.
    if (! deliverPendingSample(player))
        return false;
    auto handed = sample;
    if (! state.sampleIn.push(std::move(handed)))
        return false;
    if (slot.sample != sample)
    {
        slot.onsets.reset(); // the onsets belong to the old sample
        slot.onsetsAwaited = false;
    }
    slot.sampleAwaited = false; // a sample handed over now wins over one still on its way
    slot.sample = std::move(sample);
    slot.samplePath = path;
    slot.manualSlices.clear();
    return true;
}

void StripPlayers::setSampleOrWait(int player, corvel::SamplePtr sample, const juce::String& path)
{
    if (setSample(player, sample, path))
        return;
    auto& slot = (*this)[player];
    if (slot.sample != sample)
    {
        slot.onsets.reset();
        slot.onsetsAwaited = false;
    }
    slot.sampleAwaited = false;
    slot.sample = sample;
    slot.samplePath = path;
    slot.manualSlices.clear();
    slot.pendingSample = std::move(sample); // newest wins: an older waiting sample is no longer wanted
}

bool StripPlayers::deliverPendingSample(int player)
{
    auto& slot = (*this)[player];
    if (slot.pendingSample == nullptr)
        return true;
    auto handed = slot.pendingSample;
    if (! rig.engine.player(player).sampleIn.push(std::move(handed)))
        return false;
    slot.pendingSample.reset();
    return true;
}

void StripPlayers::setPlayerNotes(int player, corvel::NoteList notes, bool oneShot)
{
    auto& slot = (*this)[player];
    if (oneShot)
        rig.engine.player(player).mode.store(corvel::kOneShot);
    const double length = corvel::notes::lengthFor(notes);
    slot.notes = notes;
    slot.partByBuild = false;
    slot.pendingPattern = corvel::makePattern(std::move(notes), length);
    retryPending();
}

void StripPlayers::setPlayerFill(int player, corvel::NoteList notes)
{
    auto& slot = (*this)[player];
    slot.fill = notes;
    slot.pendingFill = corvel::makePattern(std::move(notes), 4.0); // a fill is one bar
    retryPending();
}

void StripPlayers::retryPending()
{
    for (int p = 0; p < kPlayers; ++p)
    {
        auto& slot = players[(size_t) p];
        auto& state = rig.engine.player(p);
        // The slices follow the sample that now reaches the player.
        if (slot.pendingSample != nullptr && deliverPendingSample(p))
            rebuildSlices(p);
        // A failed push leaves the pointer with us, so the newest edit is the one offered again.
        if (slot.pendingPattern != nullptr && state.patternIn.push(slot.pendingPattern))
            slot.pendingPattern.reset();
        if (slot.pendingFill != nullptr && state.fillIn.push(slot.pendingFill))
            slot.pendingFill.reset();
    }
}

void StripPlayers::rebuildSlices(int player)
{
    auto& slot = (*this)[player];
    auto& state = rig.engine.player(player);
    std::vector<float> points;
    const bool hasSample = slot.sample != nullptr && slot.sample->numFrames > 0;
    if (hasSample)
    {
        const auto& sample = *slot.sample;
        const int type = state.sliceType.load();
        // Onsets the loader analyses come with their arrival; until then no transient slices.
        if (type == 2 && slot.onsets == nullptr && ! slot.onsetsAwaited)
            slot.onsets = std::make_shared<corvel::library::OnsetMap>(corvel::library::analyseOnsets(sample));
        const auto [start, end] = state.playRange(sample.numFrames, sample.sampleRate);
        const float frames = (float) sample.numFrames;
        points = corvel::library::slicePoints(sample, type, state.effectiveBpm(rig.transport.tempo()),
                                              state.sliceGridDiv32.load(), state.transientAmount.load(),
                                              slot.manualSlices, (float) start / frames, (float) end / frames,
                                              type == 2 ? slot.onsets.get() : nullptr);
    }
    auto set = std::make_shared<corvel::SliceSet>(corvel::SliceSet{ points });
    if (! state.slicesIn.push(std::move(set)))
        return; // dropped: the views keep showing what the engine still plays
    slot.slicePoints = points;
    if (onSlices)
        onSlices(player, slot.slicePoints, state.mode.load() == corvel::kSlice && hasSample);
}

float StripPlayers::minSliceGap(int player) const
{
    const auto& slot = (*this)[player];
    if (slot.sample == nullptr || slot.sample->numFrames <= 0)
        return kMinSliceFraction;
    return (float) kMinSliceFrames / (float) slot.sample->numFrames;
}

void StripPlayers::moveSlice(int player, int slice, float position)
{
    auto& slot = (*this)[player];
    // Moving a point the musician sees turns the shown points into manual ones.
    if (slot.manualSlices.empty() || slot.manualSlices.size() != slot.slicePoints.size())
        slot.manualSlices = slot.slicePoints;
    auto& points = slot.manualSlices;
    if (slice < 0 || slice >= (int) points.size())
        return;
    const float gap = minSliceGap(player);
    const float low = slice > 0 ? points[(size_t) slice - 1] + gap : 0.0f;
    const float high = slice + 1 < (int) points.size() ? points[(size_t) slice + 1] - gap : 1.0f;
    if (low > high)
        return;
    points[(size_t) slice] = juce::jlimit(low, high, position);
    rig.engine.player(player).sliceType.store(0);
    rebuildSlices(player);
}

void StripPlayers::toggleSlice(int player, float position, int slice)
{
    auto& slot = (*this)[player];
    if (slot.manualSlices.empty() || slot.manualSlices.size() != slot.slicePoints.size())
        slot.manualSlices = slot.slicePoints;
    auto& points = slot.manualSlices;
    if (slice != -1)
    {
        if (slice < 0 || slice >= (int) points.size())
            return;
        points.erase(points.begin() + slice);
    }
    else if (corvel::library::addManualSlice(points, position, minSliceGap(player)) < 0)
    {
        return;
    }
    rig.engine.player(player).sliceType.store(0);
    rebuildSlices(player);
}

void StripPlayers::transposeStrips(int oldRoot, int newRoot)
{
    const int shift = foldSemitones(newRoot - oldRoot);
    if (shift == 0)
        return;
    for (int p = 0; p < kPlayers; ++p)
        if (players[(size_t) p].family > kMelodicFamilyAbove)
        {
            auto& pitch = rig.engine.player(p).pitchSemitones;
            pitch.set(pitch.target() + (float) shift);
        }
}

corvel::SessionData StripPlayers::snapshotSession(int root, int scale, int writtenRoot)
{
    corvel::SessionData session;
    corvel::Engine::snapshot(session, rig.engine, rig.transport);
    session.root = root;
    session.mode = scale;
    session.minor = scale == 0;
    session.writtenRoot = writtenRoot;
    for (int p = 0; p < kPlayers && p < (int) session.players.size(); ++p)
    {
        const auto& slot = players[(size_t) p];
        auto& saved = session.players[(size_t) p];
        saved.samplePath = slot.samplePath.toStdString();
        saved.notes = slot.notes;
        saved.fill = slot.fill;
        saved.sliceManual = slot.manualSlices;
        saved.family = slot.family;
        saved.instrument = slot.instrument;
    }
    return session;
}

juce::StringArray StripPlayers::applySession(const corvel::SessionData& session)
{
    // The engine takes the settings; the parts are handed over below, where a full ring keeps
    // them waiting instead of dropping them.
    corvel::SessionData settingsOnly = session;
    for (auto& saved : settingsOnly.players)
    {
        saved.notes.clear();
        saved.fill.clear();
    }
    corvel::Engine::restore(settingsOnly, rig.engine, rig.transport, corvel::Engine::EmptyParts::kKeep);
    loader.clear(); // what it still decodes is the last project's
    juce::StringArray gone;
    for (int p = 0; p < kPlayers; ++p)
    {
        auto& slot = players[(size_t) p];
        const corvel::PlayerSettings fresh;
        const auto& saved = p < (int) session.players.size() ? session.players[(size_t) p] : fresh;
        const auto path = corvel::io::decodeUtf8(saved.samplePath);
        // Whether the file is there is known now; whether it decodes (or is a folder, a pipe, an
        // empty file), once the loader has read it and says why.
        const juce::File file(juce::File::isAbsolutePath(path) ? path : juce::String());
        if (path.isNotEmpty() && file.exists())
            awaitSample(p, path, rig.engine.player(p).sliceType.load() == 2);
        else
        {
            if (path.isNotEmpty())
                gone.add(path);
            clearSample(p);
        }
        // The project's part replaces whatever still waited; an empty one clears the player's.
        slot.pendingPattern = corvel::makePattern(saved.notes, saved.patternLengthBeats());
        slot.pendingFill = corvel::makePattern(saved.fill, 4.0); // a fill is one bar
        slot.notes = saved.notes;
        slot.partByBuild = false; // whoever wrote a saved part, it is the musician's now
        slot.fill = saved.fill;
        slot.family = saved.family;
        slot.instrument = saved.instrument;
        slot.userInstrument.clear();
        slot.manualSlices = saved.sliceManual;
        rebuildSlices(p);
    }
    retryPending();
    return gone;
}

void StripPlayers::awaitSample(int player, juce::String path, bool analyse)
{
    clearSample(player); // the strip's old sound must not play on under the project's settings
    auto& slot = (*this)[player];
    slot.samplePath = path; // a save meanwhile keeps it
    slot.sampleAwaited = true;
    loader.request(path.toStdString(), false, analyse);
    lookAgain = true;
}

void StripPlayers::takeOnsets(int player, const corvel::SampleLoader::Result& result)
{
    auto& slot = (*this)[player];
    slot.onsetsAwaited = false;
    if (slot.sample == nullptr || result.sample != slot.sample)
        return;
    if (const auto* onsets = std::any_cast<corvel::library::OnsetMapPtr>(&result.analysis))
        slot.onsets = *onsets;
    else
        slot.onsetsAwaited = result.analysisWaiting;
}

void StripPlayers::receiveSample(int player, const corvel::SampleLoader::Result& result)
{
    auto& slot = (*this)[player];
    auto& state = rig.engine.player(player);
    const auto manual = slot.manualSlices; // the project's, which a new sample would drop
    setSampleOrWait(player, result.sample, slot.samplePath);
    slot.manualSlices = manual;
    takeOnsets(player, result);
    rebuildSlices(player);
    // A loop launched while its sample was on its way found nothing to play and fell silent:
    // it starts again where its bar is, as if the sample had been there all along.
    if (state.mode.load() == corvel::kLoop && state.runState.load() == PlayerState::kRunning)
        state.startRequest.store(rig.transport.sampleAtBeat(state.anchorBeat.load()));
}

StripPlayers::Arrivals StripPlayers::collectArrivals()
{
    Arrivals arrived;
    const auto count = loader.finishedCount();
    if (count == seenFinished && ! lookAgain)
        return arrived;
    seenFinished = count;
    lookAgain = false;
    for (int p = 0; p < kPlayers; ++p)
    {
        auto& slot = players[(size_t) p];
        if (! slot.sampleAwaited && ! slot.onsetsAwaited)
            continue;
        const auto result = loader.result(slot.samplePath.toStdString());
        if (slot.sampleAwaited)
        {
            if (result.state == corvel::SampleLoader::State::kWaiting)
                continue;
            if (result.state == corvel::SampleLoader::State::kUnknown)
            {
                awaitSample(p, juce::String(slot.samplePath),
                            rig.engine.player(p).sliceType.load() == 2); // forgotten: asked again
                continue;
            }
            slot.sampleAwaited = false;
            if (result.sample != nullptr)
            {
                receiveSample(p, result);
                arrived.samples.push_back(p);
            }
            else
            {
                arrived.failed.push_back(p);
                arrived.failures.add(result.failure.isNotEmpty()
                                         ? result.failure
                                         : "could not decode " + juce::File(slot.samplePath).getFileName());
            }
            continue;
        }
        if (result.analysisWaiting && result.sample == slot.sample)
            continue;
        takeOnsets(p, result); // or, when the loader has none after all, analysed by the rebuild
        rebuildSlices(p);
    }
    return arrived;
}

bool StripPlayers::awaitsLoader() const
{
    return std::any_of(players.begin(), players.end(),
                       [](const Player& slot) { return slot.sampleAwaited || slot.onsetsAwaited; });
}

corvel::SampleLoader::Decoded StripPlayers::decodeWithOnsets(const juce::File& file)
{
    corvel::SampleLoader::Decoded decoded;
    decoded.sample = corvel::SampleData::load(file, decoded.failure);
    if (decoded.sample != nullptr)
        decoded.analyse = [sample = decoded.sample] {
            return std::any(corvel::library::OnsetMapPtr(
                std::make_shared<const corvel::library::OnsetMap>(corvel::library::analyseOnsets(*sample))));
        };
    return decoded;
}

void StripPlayers::clearSample(int player)
{
    auto& slot = (*this)[player];
    if (slot.sample == nullptr && slot.samplePath.isEmpty())
        return;
    // A path still on its way has given the engine no sound to take away.
    if (slot.sample != nullptr || slot.pendingSample != nullptr)
    {
        corvel::SamplePtr empty
            = std::make_shared<corvel::SampleData>("", "", std::vector<float>(), std::vector<float>(), 48000.0f);
        // Refused by a full ring, the clear waits like a sample would: the old sound must not stay.
        if (! deliverPendingSample(player) || ! rig.engine.player(player).sampleIn.push(empty))
            slot.pendingSample = std::move(empty);
    }
    slot.sample.reset();
    slot.onsets.reset();
    slot.sampleAwaited = false;
    slot.onsetsAwaited = false;
    slot.samplePath.clear();
    slot.manualSlices.clear();
}

bool StripPlayers::isRecording(int player) const
{
    return rig.inputRecorder.armedPlayer() == player
           || (rig.audioTake.state() != corvel::AudioTakeRecorder::kIdle && rig.audioTake.player() == player);
}

StripPlayers::RecordView StripPlayers::recordView(int player) const
{
    RecordView view;
    if (rig.inputRecorder.armedPlayer() == player)
    {
        const int state = rig.inputRecorder.state();
        view.armed = state == corvel::InputRecorder::kArmed;
        view.recording = state == corvel::InputRecorder::kRecording;
        view.countIn = std::max(0, (int) rig.inputRecorder.countInBeat());
    }
    else if (rig.audioTake.player() == player && rig.audioTake.state() != corvel::AudioTakeRecorder::kIdle)
    {
        const int state = rig.audioTake.state();
        view.armed = state == corvel::AudioTakeRecorder::kArmed;
        view.recording = ! view.armed;
        view.countIn = std::max(0, (int) rig.audioTake.countInBeat());
    }
    return view;
}

void StripPlayers::recordArm(int player)
{
    auto& state = rig.engine.player(player);
    if (rig.inputRecorder.armedPlayer() == player)
    {
        rig.inputRecorder.stop(rig.transport);
        return;
    }
    if (rig.audioTake.state() != corvel::AudioTakeRecorder::kIdle && rig.audioTake.player() == player)
    {
        rig.audioTake.requestStop(true);
        return;
    }
    rig.audioTake.requestReset();
    rig.inputRecorder.disarm();
    const auto& slot = (*this)[player];
    const int barsX100 = state.loopLengthBarsX100.load();
    const int bars = barsX100 >= 100 ? barsX100 / 100 : 0;
    if (state.mode.load() == corvel::kLoop)
    {
        rig.audioTake.requestArm(slot.countIn ? corvel::AudioTakeRecorder::kStartAfterCountIn
                                              : corvel::AudioTakeRecorder::kStartAtNextBar,
                                 player, bars);
        state.command.store(PlayerState::kCommandStop);
        corvel::PlayerEvent cut;
        cut.type = corvel::PlayerEvent::kCut;
        cut.c = 1.0f;
        state.events.push(cut);
        return;
    }
    const bool running = state.runState.load() == PlayerState::kRunning;
    // A running player's take lines up with its own loop, so beat 0 is where the player began.
    const std::int64_t start = running ? rig.transport.sampleAtBeat(state.anchorBeat.load()) : -1;
    rig.inputRecorder.arm(rig.transport, player, slot.countIn, bars, slot.replace, start);
    noteTakePlayer = player;
}

void StripPlayers::stopAndDisarmAll()
{
    for (int p = 0; p < kPlayers; ++p)
        rig.engine.player(p).command.store(PlayerState::kCommandStop);
    rig.inputRecorder.disarm();
    rig.audioTake.requestReset();
    noteTakePlayer = -1;
}

std::vector<int> StripPlayers::collectTakes()
{
    std::vector<int> changed;
    collectNoteTake(changed);
    collectAudioTake(changed);
    return changed;
}

void StripPlayers::collectNoteTake(std::vector<int>& changed)
{
    auto& recorder = rig.inputRecorder;
    if (! recorder.isTakeReady() || noteTakePlayer < 0)
        return;
    const int player = noteTakePlayer;
    const bool replace = recorder.replacesNotes();
    const int bars = recorder.barsAsked();
    const std::int64_t origin = recorder.origin();
    corvel::NoteList take;
    recorder.collect(take);
    noteTakePlayer = -1;

    auto& state = rig.engine.player(player);
    if (replace)
    {
        state.seqLengthBarsX100.store(bars > 0 ? bars * 100 : 0);
        state.loopStartBarsX100.store(0);
    }
    const int rollX100 = state.seqLengthBarsX100.load();
    if (rollX100 > 0)
    {
        const double rollBeats = rollX100 / 100.0 * 4.0;
        const double loopStart = state.loopStartBeats();
        for (auto& note : take)
            note.start = std::fmod(std::max(0.0, note.start), rollBeats) + loopStart;
    }
    auto notes = replace ? take : (*this)[player].notes;
    if (! replace)
        notes.insert(notes.end(), take.begin(), take.end());
    setPlayerNotes(player, std::move(notes));
    if (state.runState.load() != PlayerState::kRunning)
    {
        if (origin > 0)
            state.startRequest.store(origin);
        else
            state.command.store(PlayerState::kCommandLaunch);
    }
    changed.push_back(player);
    if (onPartChanged)
        onPartChanged(player);
}

void StripPlayers::collectAudioTake(std::vector<int>& changed)
{
    auto& recorder = rig.audioTake;
    if (! recorder.isTakeReady())
        return;
    const int player = recorder.player();
    std::vector<float> left, right;
    if (recorder.take(left, right) <= 0 || player < 0 || player >= kPlayers)
        return;
    auto sample = std::make_shared<const corvel::SampleData>("take", "", std::move(left), std::move(right),
                                                             (float) rig.sampleRate);
    if (setSample(player, std::move(sample), {}))
    {
        rebuildSlices(player);
        changed.push_back(player);
    }
    else
    {
        corvel::diagnostics::log("record: the take could not reach player " + juce::String(player + 1)
                                 + ", its ring was full");
    }
}
