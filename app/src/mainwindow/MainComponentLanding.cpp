// What the window does with a running build's results: the plan sets tempo, key and
// instruments; each writer's parts land on their strips with samples from fresh crates; the
// progress line says what is still being written; a producer that could not run falls back to
// picking by name.

#include "MainComponent.h"

#include "BuildText.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/LogText.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <cmath>

using namespace buildtext;

namespace
{
const juce::String kDot = juce::String::fromUTF8(" · ");

int keyOf(const corvel::library::Target& target)
{
    return target.root ? corvel::library::pitchClass(*target.root) : -1;
}

juce::String chordsOf(const corvel::library::Progression& progression, int key)
{
    juce::String out;
    for (const auto& chord : progression)
        out << " " << utf8(corvel::library::chordName(chord, key));
    return out;
}

juce::String rolesOf(int mask)
{
    juce::String out;
    for (int role = 0; role < corvel::ui::AiProducer::kRoleCount; ++role)
        if ((mask & (1 << role)) != 0)
            out << " " << corvel::ui::AiProducer::roleName(role);
    return out;
}

void appendDetail(juce::String& detail, const juce::String& text)
{
    if (detail.isNotEmpty())
        detail << ", ";
    detail << text;
}
} // namespace

void MainComponent::landKey(const corvel::library::Target& target)
{
    const int root = keyOf(target);
    if (root < 0)
        return;
    const int old = bar->keyRoot();
    bar->setKey(root, target.scale ? utf8(*target.scale) : bar->scaleName());
    transposeStrips(old, root);
    currentRoot = keyRoot = root;
}

bool MainComponent::landPart(int player, const corvel::Pattern& part)
{
    auto& state = rig.engine.player(player);
    const int bars = partBars(part.lengthBeats);
    state.loopLengthBarsX100.store(bars * 100);
    state.seqLengthBarsX100.store(bars * 100);
    const bool oneShot = state.mode.load() == corvel::kOneShot;
    setPlayerNotes(player, part.notes, oneShot ? 1 : 0);
    stripPlayers[player].partByBuild = true; // after the edit window, if it shows it, passed it on
    if (! oneShot)
        return false;
    // Notes starting together are chords: the player needs its poly voices for them.
    bool chords = false;
    for (size_t a = 0; a < part.notes.size() && ! chords; ++a)
        for (size_t b = a + 1; b < part.notes.size() && ! chords; ++b)
            chords = std::abs(part.notes[a].start - part.notes[b].start) < 1.0 / 64.0;
    state.poly.store(chords);
    if (! chords)
        for (auto& word : state.heldNotes)
            word.store(0);
    return true;
}

void MainComponent::onPlanLanded(const Sheet& sheet)
{
    const auto& target = sheet.target;
    const int key = keyOf(target);
    juce::String line = "build: plan landed";
    if (target.bpm)
        line << kDot << *target.bpm << " bpm";
    if (target.root)
        line << kDot << utf8(*target.root) << (target.scale ? " " + utf8(*target.scale) : juce::String());
    if (! sheet.progression.empty())
        line << juce::String::fromUTF8(" ·") << chordsOf(sheet.progression, key);
    if (! sheet.genreSheet.empty())
        line << kDot << "sheet " << utf8(sheet.genreSheet);
    line << kDot << "swing " << sheet.swing << " (stored)" << kDot << "energy " << sheet.energy;
    if (sheet.hero >= 0)
        line << kDot << "hero strip " << (sheet.hero + 1)
             << (sheet.hero2 >= 0 ? " + " + juce::String(sheet.hero2 + 1) : juce::String());
    if (target.folder)
        line << kDot << "folder " << utf8(target.folder->first);
    for (int k = 0; k < kStrips; ++k)
        if (const auto& folder = sheet.slots[(size_t) k].folder)
            line << kDot << "strip " << (k + 1) << " folder " << utf8(folder->first);
    line << kDot << "slots:";
    for (const auto& slot : sheet.slots)
        line << (slot.instrument >= 0 ? " " + instrumentName(slot.instrument) : juce::String(" -"));
    corvel::diagnostics::log(corvel::diagnostics::withoutControls(line));

    stopSongForBuild();
    landedSheet = sheet;
    buildStartMs = juce::Time::getMillisecondCounter();
    loadedCount = sequencedCount = parkedCount = grooveCount = 0;
    buildDetail.clear();
    writingMask = 0;
    for (const int role : sheet.roles)
        if (role >= 0)
            writingMask |= 1 << role;
    const bool song = sheet.song.anchor >= 0;
    arrangingMask = song && sheet.song.sections.size() > 1 ? writingMask : 0;
    songState = SongState{};
    fillsRow = -1;

    if (target.bpm)
        rig.transport.setTempo((double) *target.bpm);
    landKey(target);
    shownBeforePlan.fill(std::nullopt);
    for (int k = 0; k < kStrips; ++k)
    {
        const auto& slot = sheet.slots[(size_t) k];
        if (slot.instrument < 0 || sheet.kept[(size_t) k] || sheet.notesOnly[(size_t) k])
            continue;
        const int player = playerOfStrip(k);
        auto& held = stripPlayers[player];
        shownBeforePlan[(size_t) player] = ShownInstrument{ held.family, held.instrument, held.userInstrument };
        held.instrument = slot.instrument;
        held.family = corvel::library::familyOf(slot.instrument);
        held.userInstrument = slot.userInstrument;
        strip(k).setInstrument(held.family, held.instrument, held.userInstrument);
        crates[(size_t) player].clear();
        cratePos[(size_t) player] = 0;
    }
    if (song && ! sheet.song.sections.empty())
        writeSongRows(sheet);
    reportBuild({});
}

void MainComponent::onSectionLanded(const corvel::ui::SectionResult& result)
{
    if (result.role >= 0 && result.role < 31)
        writingMask &= ~(1 << result.role);
    const auto request = corvel::ui::AiProducer::slotsForSection(landedSheet, result);
    const auto crates8
        = corvel::library::cratesForSheet(library.index(), request, (int32_t) buildStartMs, repeatHistory());
    std::vector<std::string> served;
    bool placed = false;
    std::array<juce::String, kStrips> folderNote;
    std::array<bool, kStrips> noSample{};

    for (int k = 0; k < kStrips; ++k)
    {
        if (! result.strips[(size_t) k])
            continue;
        const int player = playerOfStrip(k);
        const auto& part = result.parts[(size_t) k];
        if (landedSheet.notesOnly[(size_t) k])
        {
            placed = placed || ! part.notes.empty();
            applyWrittenPart(player, k, result);
            strip(k).refresh();
            startBuiltStrip(k, false, ! part.notes.empty());
            continue;
        }
        auto& crate = crates[(size_t) player];
        crate.clear();
        const auto& folder
            = request.slots[(size_t) k].folder ? request.slots[(size_t) k].folder : request.target.folder;
        int inFolder = 0;
        for (const auto& entry : crates8[(size_t) k])
        {
            const auto* row = corvel::library::crateRow(library.index(), entry);
            crate.push_back({ utf8(entry.path), row != nullptr ? row->semitonesToC() : 0, entry.wild });
            // Every candidate counts as served, loaded or not: later builds spread over the library.
            served.push_back(entry.path);
            if (folder && corvel::library::isUnderFolder(entry.path, *folder))
                ++inFolder;
        }
        if (folder)
            folderNote[(size_t) k] = kDot + "folder " + utf8(folder->first) + " " + juce::String(inFolder) + "/"
                                     + juce::String((int) crate.size());
        cratePos[(size_t) player] = 0;
        noSample[(size_t) k] = true;
        for (size_t i = 0; i < crate.size(); ++i)
        {
            if (! placeSample(k, crate[i].path, crate[i].semitones))
                continue;
            cratePos[(size_t) player] = (int) i;
            ++loadedCount;
            placed = true;
            noSample[(size_t) k] = false;
            // A wild pick may be another instrument of the family: the strip names what it plays.
            if (const auto* row = corvel::library::crateRow(library.index(), crates8[(size_t) k][i]))
                takeInstrumentOf(k, *row, -1);
            voiceBuiltSample(player, stripPlayers[player].instrument);
            applyWrittenPart(player, k, result);
            if (part.notes.empty())
                dropBuiltPart(player);
            strip(k).refresh();
            startBuiltStrip(k, true, ! stripPlayers[player].notes.empty());
            break;
        }
        if (noSample[(size_t) k])
            showInstrumentBeforePlan(k);
    }
    if (! served.empty())
    {
        for (const auto& path : served)
            corvel::library::noteServed(library.served, path);
        library.saveServed();
    }
    if (placed && ! rig.transport.isPlaying())
        rig.transport.setPlaying(true);

    const juce::String role = corvel::ui::AiProducer::roleName(result.role);
    if (result.error.isNotEmpty())
        appendDetail(buildDetail, role + " agent failed; its strips are search-only");
    juce::String line
        = "build: " + role + " (wave " + juce::String(result.wave) + ")"
          + (result.error.isEmpty() ? juce::String(" landed") : juce::String::fromUTF8(" FAILED — ") + result.error);
    for (int k = 0; k < kStrips; ++k)
        if (result.strips[(size_t) k])
        {
            const int player = playerOfStrip(k);
            const bool oneShot = rig.engine.player(player).mode.load() == corvel::kOneShot;
            const int notes = (int) result.parts[(size_t) k].notes.size();
            // A one-shot without notes has nothing to play: the line must not say it plays. A part
            // the strip kept is its part all the same.
            const bool hasPart = ! stripPlayers[player].notes.empty();
            line << kDot << "strip " << (k + 1) << ": " << notes << " notes"
                 << (noSample[(size_t) k] ? " written, not placed: no sample"
                     : oneShot            ? (hasPart ? " (1-shot, playing)" : " (1-shot, silent)")
                                          : " (loop strip, parked)")
                 << folderNote[(size_t) k];
        }
    corvel::diagnostics::log(corvel::diagnostics::withoutControls(line));

    if (writingMask == 0 && songState.songRow >= 0 && ! songState.anchorCaptured)
        captureAnchor();
    reportBuild({});
}

void MainComponent::showInstrumentBeforePlan(int stripIndex)
{
    // The plan named the strip's instrument ahead of its sample; without one, the strip goes
    // back to naming the sample it still holds.
    const int player = playerOfStrip(stripIndex);
    auto& before = shownBeforePlan[(size_t) player];
    auto& held = stripPlayers[player];
    if (! before || held.samplePath.isEmpty())
        return;
    held.family = before->family;
    held.instrument = before->instrument;
    held.userInstrument = before->userInstrument;
    before.reset();
    strip(stripIndex).setInstrument(held.family, held.instrument, held.userInstrument);
}

void MainComponent::dropBuiltPart(int player)
{
    // A part an earlier build wrote, untouched since, belongs to the sample it was written for and
    // must not play under the new one. A part the musician wrote or changed stays.
    if (stripPlayers[player].partByBuild && ! stripPlayers[player].notes.empty())
        setPlayerNotes(player, {});
}

void MainComponent::applyWrittenPart(int player, int slot, const corvel::ui::SectionResult& result)
{
    const auto& part = result.parts[(size_t) juce::jlimit(0, kStrips - 1, slot)];
    if (part.notes.empty())
    {
        // The writer kept the strip as it is: it goes on playing its sample.
        if (result.error.isEmpty())
            ++grooveCount;
        return;
    }
    ++(landPart(player, part) ? sequencedCount : parkedCount);
}

void MainComponent::reportBuild(const juce::String& extra)
{
    juce::String line;
    line << loadedCount << " of 8";
    if (sequencedCount > 0)
        line << ", " << sequencedCount << " sequenced";
    if (grooveCount > 0)
        line << ", " << grooveCount << " groove";
    if (parkedCount > 0)
        line << ", " << parkedCount << " parked on loop strips";
    if (landedSheet.target.bpm)
        line << " at " << *landedSheet.target.bpm;
    if (! landedSheet.progression.empty())
        line << juce::String::fromUTF8(" ·") << chordsOf(landedSheet.progression, keyOf(landedSheet.target));
    if (writingMask != 0)
        line << juce::String::fromUTF8(" · writing:") << rolesOf(writingMask);
    else if (arrangingMask != 0)
        line << juce::String::fromUTF8(" · arranging the song:") << rolesOf(arrangingMask);
    else if (songState.songRow >= 0 && songState.anchorCaptured)
        line << kDot << "song on row " << (songState.songRow + 1);
    if (extra.isNotEmpty())
        line << kDot << extra;
    else if (buildDetail.isNotEmpty())
        line << kDot << buildDetail;
    line = corvel::diagnostics::withoutControls(line);
    const auto& bpm = landedSheet.target.bpm;
    showBuildSummary(line, bpm ? std::optional<int>(*bpm) : std::nullopt);
    if (writingMask == 0)
        corvel::diagnostics::log(juce::String::fromUTF8("build: done — ") + line);
}

void MainComponent::onProducerFailed(const juce::String& error, const corvel::library::Target& target)
{
    const auto shown = corvel::diagnostics::withoutControls(error);
    landedSheet = Sheet{}; // the done call must not report an earlier build's numbers
    buildStatus(shown);
    corvel::diagnostics::log(juce::String::fromUTF8("build: the master producer failed — ") + shown);
    corvel::ui::systemSeam().showMessage(
        juce::MessageBoxIconType::WarningIcon, "The producer could not run",
        error
            + "\n\nSamples were picked by name instead, and no patterns were written. Check the key and the "
              "model under Settings > AI; Settings > ABOUT has the diagnostics.",
        { "OK" }, nullptr);
    corvel::library::SheetHead plan;
    plan.target = target;
    buildByName(plan, {});
}
