#pragma once
// What the window keeps for each of the 24 players beside the engine's live state: the loaded
// sample and its path, the part and the fill, the instrument, the manual slice points with an
// onset map of the sample, and patterns the engine could not take yet. Every change reaches the
// audio thread through the player's hand-over rings; a refused pattern waits here and is offered
// again on the next tick, so the musician's last edit is never lost to a full ring. A project's
// samples (and File > New's clears) wait the same way: without a running device nothing drains
// the rings, and opening a project must still put all of it on the strips. A project's samples
// are decoded, and their onsets analysed, on the sample loader's thread: each player gets its
// sample and then its slice points as they come, and meanwhile holds the path it waits for.

#include "corvel/audio/SampleLoader.h"
#include "corvel/library/Onsets.h"
#include "corvel/rig/Rig.h"
#include "corvel/session/SessionData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace corvel::ui
{
class TagLibrary;
}

class StripPlayers
{
public:
    static constexpr int kPlayers = corvel::kPlayerCount;
    /** Slices closer than this many frames to a neighbour are refused or pushed back. */
    static constexpr int kMinSliceFrames = 32;
    /** The least slice gap, as a fraction, when the player has no sample. */
    static constexpr float kMinSliceFraction = 1.0e-4f;

    struct Player
    {
        corvel::SamplePtr sample;
        juce::String samplePath;
        corvel::NoteList notes;
        corvel::NoteList fill;
        int family = 0;
        int instrument = -1;
        std::string userInstrument;
        std::vector<float> manualSlices;
        corvel::library::OnsetMapPtr onsets; // of `sample`, made on the first transient rebuild
        /** `samplePath` is on its way from the loader; `sample` is empty until it comes. */
        bool sampleAwaited = false;
        /** The loader analyses `sample`'s onsets: transient slices wait for them. */
        bool onsetsAwaited = false;
        corvel::PatternPtr pendingPattern; // refused by a full ring, offered again each tick
        corvel::PatternPtr pendingFill;
        corvel::SamplePtr pendingSample; // `sample` (or an empty one: a clear) waiting for ring room
        std::vector<float> slicePoints;  // as last handed to the engine
        bool countIn = false;            // record arm: one bar before the take
        bool replace = true;             // record arm: the take replaces the part
        /** The part is one a build wrote and nothing has changed since: a later build that brings
            no part may take it away with the sample it was written for. Any other change of the
            notes (an edit, a take, a launch, a project) makes the part the musician's. Never saved. */
        bool partByBuild = false;
    };

    /** What an operation tells the musician: the text and whether it went well. */
    struct Report
    {
        juce::String text;
        bool ok = true;
    };

    StripPlayers(corvel::Rig& rig, corvel::ui::TagLibrary& library);

    Player& operator[](int player) { return players[(size_t) juce::jlimit(0, kPlayers - 1, player)]; }
    const Player& operator[](int player) const { return players[(size_t) juce::jlimit(0, kPlayers - 1, player)]; }

    /** Called after a player's slice points changed: (player, points, sliced), where sliced is
        true while the player is in Slice mode with a sample of at least one frame. */
    std::function<void(int, const std::vector<float>&, bool)> onSlices;
    /** Called after a player's part changed by a take. */
    std::function<void(int)> onPartChanged;

    /** Decodes the file and hands it to the player with the kind, tempo and pitch of its library
        row when it has one. A missing path, a folder or a file that does not decode changes
        nothing. `keyRoot` is the root the strips play in. With `decoded` (the loader's result for
        the file) nothing is decoded here, and the loader's onsets are the sample's. */
    Report loadSample(int player, const juce::File& file, int keyRoot,
                      const corvel::SampleLoader::Result* decoded = nullptr);
    /** Hands an already decoded sample to the player; false (nothing changes) when its ring is full
        or an earlier sample still waits for room. */
    bool setSample(int player, corvel::SamplePtr sample, const juce::String& path);
    /** The same where nothing may be lost (a project being opened): a sample the ring refuses is
        the player's all the same and waits, newest first, until the ring has room. */
    void setSampleOrWait(int player, corvel::SamplePtr sample, const juce::String& path);

    /** The notes become the player's part; a pattern the ring refuses waits as pending. `oneShot`
        sets the player's mode to one-shot first. The part is the musician's from now on (a build
        marks its own afterwards). */
    void setPlayerNotes(int player, corvel::NoteList notes, bool oneShot = false);
    void setPlayerFill(int player, corvel::NoteList notes);
    /** Offers every pending sample, pattern and fill again. */
    void retryPending();

    /** Slice points from the play range (and the onsets for transient slicing) into `slicesIn`;
        when the ring is full the new set is dropped and the views keep the old one. */
    void rebuildSlices(int player);
    void moveSlice(int player, int slice, float position);
    void toggleSlice(int player, float position, int slice);

    /** Shifts every melodic player (family above 3) by the folded root difference. */
    void transposeStrips(int oldRoot, int newRoot);
    /** Folds a semitone difference into -6..+5. */
    static int foldSemitones(int difference);

    /** The engine's settings plus what only the window knows (paths, parts, slices, instruments). */
    corvel::SessionData snapshotSession(int root, int scale, int writtenRoot);
    /** The reverse for a read project: the engine restores its settings with empty parts cleared,
        every player takes its part, fill, instrument and manual slices, and its saved sample is
        asked of the loader (the project's own settings win over the library row), its onsets too
        when its slices follow transients; what the loader still decodes for the last project is
        dropped. Returns the sample paths whose files are not there; those players are left
        without a sample. */
    juce::StringArray applySession(const corvel::SessionData& session);

    /** What came from the loader since the last look: the players whose sample arrived (a
        running loop starts again where its bar is), and those whose sample did not decode, with
        the decoder's reasons; these wait no more and still hold the path, for the caller to leave
        them without a sample (`clearSample`). Arrived onsets only rebuild the slices, which reach
        the views through `onSlices`. */
    struct Arrivals
    {
        std::vector<int> samples;
        std::vector<int> failed;
        juce::StringArray failures;
    };
    Arrivals collectArrivals();
    /** Some player still waits for its sample or its onsets. */
    bool awaitsLoader() const;
    corvel::SampleLoader& sampleLoader() { return loader; }
    /** The loader's decode on the window's side: the file, then its onsets when they are asked for. */
    static corvel::SampleLoader::Decoded decodeWithOnsets(const juce::File& file);
    /** Takes the player's sample away (the engine gets an empty one, when it has one of ours). */
    void clearSample(int player);

    /** The record button: stops a running recording of the player, else arms the note recorder
        (one-shot and slice) or asks for an audio take (loop). */
    void recordArm(int player);
    /** Every player stopped (none left waiting for the transport or its bar) and no recording
        armed or running: what a new project starts from. */
    void stopAndDisarmAll();
    /** From the window's tick: a finished note take becomes the part, a finished audio take the
        sample "take". Returns the players whose part or sample changed. */
    std::vector<int> collectTakes();
    bool isRecording(int player) const;

    /** What the player's record button shows. */
    struct RecordView
    {
        bool armed = false;
        bool recording = false;
        int countIn = 0; // the count-in beat from 1 up, 0 for none
    };
    RecordView recordView(int player) const;

private:
    corvel::Rig& rig;
    corvel::ui::TagLibrary& library;
    std::array<Player, kPlayers> players;
    int noteTakePlayer = -1; // the recorder forgets its player once the take ends
    corvel::SampleLoader loader{ decodeWithOnsets };
    uint64_t seenFinished = 0; // the loader's count at the last look
    bool lookAgain = false;    // a player began waiting for a path the loader may have already

    /** The player holds `path` and waits for the loader to decode it; its old sound goes now. */
    void awaitSample(int player, juce::String path, bool analyse);
    /** The player's onsets from the loader's result for its sample, or a wait for them. */
    void takeOnsets(int player, const corvel::SampleLoader::Result& result);
    void receiveSample(int player, const corvel::SampleLoader::Result& result);

    float minSliceGap(int player) const;
    /** Hands over the player's waiting sample; true when none waits any more. */
    bool deliverPendingSample(int player);
    void collectNoteTake(std::vector<int>& changed);
    void collectAudioTake(std::vector<int>& changed);
};
