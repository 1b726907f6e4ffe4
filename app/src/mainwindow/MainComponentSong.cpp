// A song build in the scene grid: the song row with a cell per section, the anchor captured
// from the strips, the arranger's parts per section, the FILLS and TRANSITIONS rows, and the
// fill operations the scene code uses later (a fill cell on the players, arming it).

#include "MainComponent.h"

#include "BuildText.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/LogText.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/rig/Rig.h"
#include "corvel/session/PlanText.h"

using namespace buildtext;

namespace
{
const juce::String kDot = juce::String::fromUTF8(" · ");

/** A song row's name from the brief: at most 22 characters, cut at a late blank. */
juce::String rowNameOf(const juce::String& brief)
{
    const auto name = brief.trim();
    if (name.length() <= 22)
        return name;
    const auto head = name.substring(0, 22);
    const int blank = head.lastIndexOfChar(' ');
    return blank > 8 ? head.substring(0, blank) : head;
}

std::string upper(const std::string& text) { return corvel::io::decodeUtf8(text).toUpperCase().toStdString(); }

int noteCount(const corvel::ui::SectionParts& parts)
{
    int count = 0;
    for (size_t k = 0; k < parts.parts.size(); ++k)
        if (parts.written[k])
            count += (int) parts.parts[k].notes.size();
    return count;
}

void copyWritten(const corvel::ui::SectionParts& from, corvel::ui::SectionParts& to, bool& copied)
{
    for (size_t k = 0; k < from.parts.size(); ++k)
        if (from.written[k])
        {
            to.parts[k] = from.parts[k];
            to.written[k] = true;
            copied = true;
        }
}

void logModelText(const juce::String& line) { corvel::diagnostics::log(corvel::diagnostics::withoutControls(line)); }
} // namespace

void MainComponent::insertSceneRow(int index)
{
    index = juce::jlimit(0, sceneGrid.rows(), index);
    sceneGrid.insertRow(index);
    // Every row index the window holds, in one list, so no insert can miss one.
    for (int* row : { &songState.songRow, &fillCell.first, &fillsRow, &transitionsRow })
        if (*row >= index)
            ++*row;
    sceneOps.rowInserted(index);
    sceneOps.projectChanged = true;
}

void MainComponent::forgetBuildRows()
{
    sceneOps.setFillsAreTransition(false);
    songState.songRow = fillsRow = transitionsRow = transitionColumn = -1;
    fillCell = { -1, -1 };
}

void MainComponent::followGridEdit(bool rows, int from, int to)
{
    const auto follow = [from, to](int& index) { index = corvel::SceneGrid::indexAfterMove(index, from, to); };
    if (rows)
    {
        for (int* row : { &songState.songRow, &fillCell.first, &fillsRow, &transitionsRow })
            follow(*row);
        if (fillCell.first < 0)
            fillCell = { -1, -1 };
        return;
    }
    for (int& column : songState.sectionColumn)
        follow(column);
    follow(fillCell.second);
    follow(transitionColumn);
    if (fillCell.second < 0)
        fillCell = { -1, -1 };
}

void MainComponent::claimSongCell(int row, int column)
{
    if (row < 0 || row != songState.songRow)
        return;
    for (size_t s = 0; s < songState.sectionColumn.size() && s < songState.musiciansCell.size(); ++s)
        if (songState.sectionColumn[s] == column)
            songState.musiciansCell[s] = true;
}

void MainComponent::showScenesForSong()
{
    if (scenesView == nullptr)
        return;
    if (! scenesView->isVisible())
        toggleScenesPanel();
    else
        resized();
    scenesView->repaint();
}

void MainComponent::writeSongRows(const Sheet& sheet)
{
    int row = -1;
    for (int r = 0; r < sceneGrid.rows() && row < 0; ++r)
        if (! sceneGrid.rowHasCells(r) && sceneGrid.rowNames[(size_t) r].empty() && sceneGrid.plans[(size_t) r].empty())
            row = r;
    if (row < 0)
    {
        sceneGrid.appendRow();
        row = sceneGrid.rows() - 1;
    }
    const auto inOrder = sheet.song.sectionsInOrder();
    while (sceneGrid.columns() < (int) inOrder.size())
        sceneGrid.addColumn();
    const auto name = rowNameOf(lastBrief);
    sceneGrid.rowNames[(size_t) row] = name.toStdString();

    const size_t sections = sheet.song.sections.size();
    songState.songRow = row;
    songState.sectionColumn.assign(sections, -1);
    songState.cellWritten.assign(sections, false);
    songState.musiciansCell.assign(sections, false);
    songState.songParts.assign(sections, corvel::ui::SectionParts{});
    songState.songVariants.assign(sections, corvel::ui::SectionParts{});
    juce::String line = "song: row " + juce::String(row + 1) + " " + quoted(name) + kDot + "cells:";
    for (int j = 0; j < (int) inOrder.size(); ++j)
    {
        const int s = inOrder[(size_t) j];
        songState.sectionColumn[(size_t) s] = j;
        auto* cell = sceneGrid.cellAt(row, j);
        *cell = corvel::SceneCell{};
        cell->name = upper(sheet.song.sections[(size_t) s].name);
        line << " " << utf8(cell->name);
    }
    sceneGrid.plans[(size_t) row] = sheet.song.planSteps(songState.sectionColumn);
    line << kDot << "plan " << utf8(corvel::library::formatPlan(sceneGrid.plans[(size_t) row]));
    logModelText(line);
    sceneOps.projectChanged = true;
    showScenesForSong();
}

void MainComponent::startBuiltSong()
{
    const int row = songState.songRow;
    if (row < 0 || row >= sceneGrid.rows() || ! songState.anchorCaptured || sceneOps.songRow() >= 0)
        return;
    const auto plan = sceneGrid.planFor(row);
    if (plan.empty())
        return;
    // A first step the arranger never wrote has nothing to fire; the strips play the anchor.
    const auto* first = sceneGrid.cellAt(row, plan.front().column);
    if (first == nullptr || ! first->used)
        return;
    sceneOps.playSong(row);
    if (sceneOps.songRow() == row)
        logModelText("song: row " + juce::String(row + 1) + " plays from " + utf8(first->name));
}

void MainComponent::stopSongForBuild()
{
    const int row = sceneOps.songRow();
    if (row < 0)
        return;
    sceneOps.stopSong();
    logModelText(juce::String::fromUTF8("song: row ") + juce::String(row + 1)
                 + juce::String::fromUTF8(" stops — the build takes the strips"));
}

void MainComponent::captureAnchor()
{
    const auto& song = landedSheet.song;
    if (songState.songRow < 0 || songState.songRow >= sceneGrid.rows() || songState.anchorCaptured || song.anchor < 0
        || song.sections.empty())
        return;
    songState.anchorSnapshot = snapshotSession();
    for (int i = 0; i < corvel::kPlayerCount; ++i)
        songState.anchorRunning[(size_t) i] = rig.engine.player(i).runState.load() != corvel::PlayerState::kStopped;
    songState.anchorCaptured = true;
    // The song's cells fire from these samples even after the strips moved on.
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
        sceneOps.cacheSample(stripPlayers[i].samplePath, stripPlayers[i].sample);
    writeSongCell(song.anchor);
    if (scenesView != nullptr)
        scenesView->repaint();
    juce::String cellName;
    if (song.anchor < (int) songState.sectionColumn.size())
        if (const auto* cell = sceneGrid.cellAt(songState.songRow, songState.sectionColumn[(size_t) song.anchor]))
            cellName = utf8(cell->name);
    logModelText(juce::String::fromUTF8("song: the anchor is on the strips — cell ") + cellName + " captured");
}

void MainComponent::writeSongCell(int section)
{
    const auto& song = landedSheet.song;
    if (songState.songRow < 0 || songState.songRow >= sceneGrid.rows() || ! songState.anchorCaptured || section < 0
        || section >= (int) song.sections.size() || section >= (int) songState.sectionColumn.size())
        return;
    const int column = songState.sectionColumn[(size_t) section];
    auto* cell = sceneGrid.cellAt(songState.songRow, column);
    if (cell == nullptr)
        return;
    // A scene of the musician's is theirs: stored there during the build, or found used in a cell
    // this build has not written yet.
    const auto s = (size_t) section;
    if (s >= songState.cellWritten.size() || songState.musiciansCell[s] || (cell->used && ! songState.cellWritten[s]))
        return;
    songState.cellWritten[s] = true;
    const auto name = cell->name;
    *cell = corvel::SceneCell{};
    cell->used = true;
    cell->name = name;
    cell->session = songState.anchorSnapshot;
    for (size_t i = 0; i < cell->running.size(); ++i)
        cell->running[i] = songState.anchorRunning[i];
    cell->knobs = false;

    const auto& plays = song.sections[(size_t) section].plays;
    const auto& parts = songState.songParts[(size_t) section];
    const auto& variants = songState.songVariants[(size_t) section];
    for (int k = 0; k < kStrips; ++k)
    {
        const int player = playerOfStrip(k);
        if (player >= (int) cell->session.players.size())
            continue;
        // A strip the musician kept plays on or stays quiet through the song, as it was.
        const bool sounds = plays[(size_t) k] && stripPlayers[player].sample != nullptr;
        cell->running[(size_t) player]
            = landedSheet.kept[(size_t) k] ? songState.anchorRunning[(size_t) player] : sounds;
        const auto& part = parts.parts[(size_t) k];
        if (section != song.anchor && parts.written[(size_t) k] && ! part.notes.empty())
        {
            auto& saved = cell->session.players[(size_t) player];
            saved.notes = part.notes;
            saved.loopLengthBarsX100 = saved.seqLengthBarsX100 = partBars(part.lengthBeats) * 100;
        }
        if (variants.written[(size_t) k] && ! variants.parts[(size_t) k].notes.empty())
            cell->variant[(size_t) player] = variants.parts[(size_t) k].notes;
    }
    sceneOps.projectChanged = true;
}

void MainComponent::onSongLanded(const corvel::ui::SongResult& result)
{
    if (result.role >= 0 && result.role < 31)
        arrangingMask &= ~(1 << result.role);
    const auto& song = landedSheet.song;
    if (songState.songRow < 0 || songState.songRow >= sceneGrid.rows() || song.anchor < 0 || song.sections.empty())
    {
        reportBuild({});
        return;
    }
    if (! songState.anchorCaptured)
        captureAnchor();
    ++songState.arrangerCount;

    const juce::String role = corvel::ui::AiProducer::roleName(result.role);
    juce::String line = "song: " + role
                        + (result.error.isEmpty() ? juce::String(" arranged")
                                                  : juce::String::fromUTF8(" arranger FAILED — ") + result.error);
    const size_t sections = juce::jmin(song.sections.size(), result.parts.size(), songState.songParts.size());
    for (size_t i = 0; i < sections; ++i)
    {
        bool copied = false;
        copyWritten(result.parts[i], songState.songParts[i], copied);
        if (i < result.variants.size())
            copyWritten(result.variants[i], songState.songVariants[i], copied);
        bool plays = false;
        for (int j = 0; j < kStrips && ! plays; ++j)
            plays = landedSheet.roles[(size_t) j] == result.role && song.sections[i].plays[(size_t) j];
        if (! copied && ! plays && (int) i != song.anchor)
            continue;
        writeSongCell((int) i);
        juce::String cellName;
        if (const auto* cell = sceneGrid.cellAt(songState.songRow, songState.sectionColumn[i]))
            cellName = utf8(cell->name);
        line << kDot << cellName << " " << noteCount(result.parts[i]) << " notes";
    }
    logModelText(line);
    if (result.error.isNotEmpty())
    {
        if (buildDetail.isNotEmpty())
            buildDetail << ", ";
        buildDetail << role << " arranger failed; its strips play the anchor's parts";
    }
    if (scenesView != nullptr)
        scenesView->repaint();
    reportBuild({});
}

namespace
{
/** A one-bar fill cell over the anchor: the players with notes in the fill run it. */
corvel::SceneCell makeFillCell(const corvel::library::Fill& fill, const corvel::SessionData& anchor,
                               const std::function<int(int)>& playerOf, const StripPlayers& players, int& notes)
{
    corvel::SceneCell cell;
    cell.used = true;
    cell.fill = true;
    cell.name = fill.name;
    cell.session = anchor;
    cell.knobs = false;
    notes = 0;
    for (int k = 0; k < (int) fill.notes.size(); ++k)
    {
        const int player = playerOf(k);
        if (player >= (int) cell.session.players.size())
            continue;
        const auto& list = fill.notes[(size_t) k];
        cell.running[(size_t) player] = ! list.empty() && players[player].sample != nullptr;
        if (list.empty())
            continue;
        auto& settings = cell.session.players[(size_t) player];
        settings.notes = list;
        settings.loopLengthBarsX100 = settings.seqLengthBarsX100 = 100;
        cell.fills[(size_t) player] = list;
        notes += (int) list.size();
    }
    return cell;
}
} // namespace

void MainComponent::onFillsLanded(const corvel::ui::FillsResult& result)
{
    if (result.fills.empty())
    {
        if (result.error.isNotEmpty())
            logModelText(juce::String::fromUTF8("fills: none — ") + result.error);
        reportBuild({});
        return;
    }
    if (songState.songRow < 0 || songState.songRow >= sceneGrid.rows())
    {
        reportBuild({});
        return;
    }
    const int row = songState.songRow + 1;
    insertSceneRow(row);
    sceneGrid.rowNames[(size_t) row] = "FILLS";
    while (sceneGrid.columns() < (int) result.fills.size())
        sceneGrid.addColumn();
    if (! songState.anchorCaptured)
        captureAnchor();

    juce::String line = "fills: row " + juce::String(songState.songRow + 2) + kDot
                        + juce::String((int) result.fills.size())
                        + (result.fromProducer ? " from the producer:" : " from the genre sheet:");
    const auto playerOf = [this](int k) { return playerOfStrip(k); };
    for (size_t i = 0; i < result.fills.size(); ++i)
    {
        int notes = 0;
        *sceneGrid.cellAt(row, (int) i)
            = makeFillCell(result.fills[i], songState.anchorSnapshot, playerOf, stripPlayers, notes);
        line << " " << utf8(result.fills[i].name) << "(" << notes << ")";
    }
    fillCell = { row, 0 };
    fillsRow = row;
    logModelText(line);
    putFillOnPlayers(row, 0);
    showScenesForSong();
    reportBuild({});
}

void MainComponent::onTransitionsLanded(const corvel::ui::TransResult& result)
{
    if (result.transitions.empty())
    {
        if (result.error.isNotEmpty())
            logModelText(juce::String::fromUTF8("transitions: none — ") + result.error);
        reportBuild({});
        return;
    }
    if (songState.songRow < 0 || songState.songRow >= sceneGrid.rows())
    {
        reportBuild({});
        return;
    }
    // Under this build's fills only: an older build's FILLS row elsewhere is no base.
    const int base = juce::jmax(songState.songRow, fillsRow);
    const int row = base + 1;
    insertSceneRow(row);
    sceneGrid.rowNames[(size_t) row] = "TRANSITIONS";
    if (! songState.anchorCaptured)
        captureAnchor();

    juce::String line
        = "transitions: row " + juce::String(base + 2) + kDot + juce::String((int) result.transitions.size()) + ":";
    const auto playerOf = [this](int k) { return playerOfStrip(k); };
    for (const auto& transition : result.transitions)
    {
        const int s = transition.section;
        if (s < 0 || s >= (int) songState.sectionColumn.size() || songState.sectionColumn[(size_t) s] < 0)
            continue;
        const int column = songState.sectionColumn[(size_t) s];
        while (sceneGrid.columns() <= column)
            sceneGrid.addColumn();
        int notes = 0;
        *sceneGrid.cellAt(row, column)
            = makeFillCell(transition.fill, songState.anchorSnapshot, playerOf, stripPlayers, notes);
        line << " " << utf8(transition.fill.name) << "(" << notes << ")";
    }
    transitionsRow = row;
    transitionColumn = -1;
    logModelText(line);
    showScenesForSong();
    reportBuild({});
}

void MainComponent::putFillOnPlayers(int row, int column)
{
    const auto* cell = sceneGrid.cellAt(row, column);
    if (cell == nullptr || ! cell->used || ! cell->fill)
        return;
    bool loaded = false;
    for (int k = 0; k < kStrips; ++k)
    {
        const int player = playerOfStrip(k);
        setPlayerFill(player, cell->fills[(size_t) player]);
        loaded = loaded || ! stripPlayers[player].fill.empty();
    }
    transitionColumn = -1;
    sceneOps.setFillsAreTransition(false);
    fillCell = { row, column };
    sceneOps.setActiveFill(row, column);
    if (scenesView != nullptr)
    {
        scenesView->setFillAvailable(loaded);
        scenesView->repaint();
    }
}

void MainComponent::selectCell(int column)
{
    const auto* cell = sceneGrid.cellAt(transitionsRow, column);
    if (cell == nullptr || ! cell->used || ! cell->fill || column == transitionColumn)
        return;
    for (int k = 0; k < kStrips; ++k)
        setPlayerFill(playerOfStrip(k), cell->fills[(size_t) playerOfStrip(k)]);
    transitionColumn = column;
    sceneOps.setFillsAreTransition(true);
}

void MainComponent::armFill(int row, int column, int mode)
{
    const auto* cell = sceneGrid.cellAt(row, column);
    if (cell == nullptr || ! cell->used || ! cell->fill || ! cellSamplesReady(*cell))
        return;
    const auto name = utf8(cell->name);
    putFillOnPlayers(row, column);

    backCell = corvel::SceneCell{};
    backCell.used = true;
    backCell.name = "back";
    backCell.session = snapshotSession();
    backCell.knobs = false;
    for (int i = 0; i < corvel::kPlayerCount; ++i)
        backCell.running[(size_t) i] = rig.engine.player(i).runState.load() != corvel::PlayerState::kStopped;

    const int step = sceneOps.songRow() >= 0 && sceneOps.songStep() >= 0 ? sceneOps.songStep() : -1;
    fillArm = FillArm{ true, mode, false, step };
    const bool playing = rig.transport.isPlaying();
    juce::String line = "fill: " + quoted(name) + " armed";
    if (playing)
        line << " at bar " << (rig.transport.barAt(rig.transport.position.load()) + 1);
    else
        line << " (transport stopped)";
    if (step >= 0)
        line << kDot << "song step " << step;
    logModelText(line);
    sceneOps.fireFill(row, column);
}
