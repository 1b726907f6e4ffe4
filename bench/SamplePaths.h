#pragma once
// Generated sample paths for the benchmarks: pack folders, instrument folders and file names with
// tempo, key and take numbers, the way sample packs tend to name them.

#include "corvel/library/WordTables.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace corvel::bench
{
inline std::vector<std::string> makeSamplePaths(int count)
{
    using namespace corvel::library;
    const char* packs[]
        = { "Deep House Essentials", "TrapLab_Vol.2", "Analog-Drums (Live)", "LoFiTapes", "Juno Chords" };
    std::vector<std::string> paths;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const auto instrument = std::string(kInstruments[i % kInstrumentCount].name);
        paths.push_back("C:/Users/mia/Music/Samples/" + std::string(packs[i % 5]) + "/" + instrument + "s/" + "Custom"
                        + std::to_string(i % 40) + "_" + instrument + "Loop_" + std::to_string(80 + i % 90) + "bpm_"
                        + std::string(kPitchNames[i % 12]) + "min_" + std::to_string(i) + ".wav");
    }
    return paths;
}

/** Paths relative to a library folder, laid out the way sample packs and musicians' own folders
    are: `packs` pack folders of about count / packs files each, in drum, loop and one-shot folders,
    the words written every way real packs write them (Kick01, SD1, 808Kick, "Bass Loop 07 - 124
    BPM - Am", hhclosed_01, Tom1-Hard). The same count and packs always give the same paths. */
inline std::vector<std::string> makeLibraryPaths(int count, int packs)
{
    using namespace corvel::library;
    // Invented labels, written the way real ones are: one word or two, "Sounds" or "Loops" after some.
    const char* labels[] = { "Grumblewick", "Quillfern Sounds", "Pewter Marmot",    "mia's",
                             "ZORBLAX",     "Samplebramble",    "Mothlantern",      "Production Moonsnail",
                             "Fernquibble", "Gloomsnail Loops", "Pebblecrank Loops" };
    const char* themes[] = {
        "Deep House Essentials", "Trap Lab Vol.2",      "Analog Drums (Live)", "LoFi Tapes",      "Juno Chords",
        "Techno Warehouse",      "Garage Nights",       "Afro Percussion",     "Dubstep Weapons", "Cinematic Textures",
        "Disco Edits",           "Drum & Bass Rollers", "Soul Keys",           "Hip Hop Drums",   "Ambient Pads"
    };
    struct Folder
    {
        const char* path;
        const char* words[4]; // what a file in it is called, glued or not
    };
    const Folder folders[] = {
        { "Drums/Kicks", { "Kick", "kick", "BD", "808Kick" } },
        { "Drums/Snares", { "Snare", "snare", "SD", "Rim" } },
        { "Drums/Claps", { "Clap", "clap", "Snap", "Clp" } },
        { "Drums/Hats", { "HiHat", "hhclosed", "CH", "OH" } },
        { "Drums/Percussion", { "Perc", "Shaker", "Conga", "Tom" } },
        { "Drums/Cymbals", { "Crash", "ride", "Cymbal", "Splash" } },
        { "Loops/Drum Loops", { "DrumLoop", "Beat", "break", "Top Loop" } },
        { "Loops/Bass Loops", { "Bass Loop", "BassLoop", "Sub", "Reese" } },
        { "Loops/Music Loops", { "Chord Loop", "Keys", "Pluck", "Guitar" } },
        { "One Shots/Bass", { "Bass", "808", "Sub Bass", "Wobble" } },
        { "One Shots/Synths", { "Lead", "Stab", "Pad", "Arp" } },
        { "One Shots/FX", { "FX", "Riser", "Impact", "Sweep" } },
        { "Vocals", { "Vox", "Vocal Chop", "Chant", "Adlib" } },
        { "Pads", { "Pad", "Atmos", "Drone", "Texture" } },
    };
    const char* styles[] = { "Hard", "Dark", "Warm", "Dusty", "Punchy", "Deep", "Clean", "Vintage" };
    std::vector<std::string> paths;
    paths.reserve(size_t(count));
    const int perPack = std::max(1, count / std::max(1, packs));
    for (int i = 0; i < count; ++i)
    {
        const int pack = std::min(i / perPack, packs - 1), n = i - pack * perPack;
        const auto& folder = folders[size_t(n) % std::size(folders)];
        const std::string word = folder.words[(n / 14) % 4];
        const std::string take = std::to_string(n / 56 + 1);
        const std::string take2 = (take.size() == 1 ? "0" : "") + take;
        const bool loop = folder.path[0] == 'L';
        const std::string bpm = std::to_string(80 + (pack * 7 + n) % 95);
        const std::string key = std::string(kPitchNames[(pack + n) % 12]) + ((n % 3) != 0 ? "m" : "");
        std::string name;
        switch ((pack + n / 14) % 6)
        {
        case 0:
            name = word + take2;
            break; // Kick01
        case 1:
            name = word + "_" + styles[n % 8] + "_" + take2;
            break;
        case 2:
            name = word + " " + take2 + " - " + bpm + " BPM - " + key;
            break;
        case 3:
            name = word + take + "-" + styles[(n / 3) % 8];
            break; // Tom1-Hard
        case 4:    // the pack's first word in front, as packs sign their files
            name = std::string(themes[pack % 15]).substr(0, std::string(themes[pack % 15]).find(' ')) + "_" + word
                   + take2 + "_" + key;
            break;
        default:
            name = word + "_" + take2 + (loop ? "_" + bpm + "bpm" : "");
            break;
        }
        paths.push_back(std::string(labels[pack % 11]) + " - " + themes[(pack / 11 + pack) % 15] + " "
                        + std::to_string(pack / 15 + 1) + "/" + folder.path + "/" + name + ".wav");
    }
    return paths;
}
} // namespace corvel::bench
