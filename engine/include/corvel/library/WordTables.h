#pragma once
// The fixed vocabulary of the words parser. Every word is plain lower-case ASCII and is matched
// byte for byte against the lower-cased words of names; only genre and style lookups fold first
// (see CanonicalWords.h). Sizes are checked at compile time so that a lost line shows up.

#include <cstdint>
#include <iterator>
#include <string_view>

namespace corvel::library
{
struct Instrument
{
    std::string_view name;
    std::string_view description; // goes into the AI tagger's prompt as it stands
};

struct InstrumentWord
{
    std::string_view word;
    int32_t instrument;
};

struct InstrumentPhrase
{
    std::string_view first;
    std::string_view second;
    int32_t instrument;
};

struct GenreAlias
{
    std::string_view alias;
    std::string_view genre;
};

struct StyleSynonym
{
    std::string_view synonym;
    std::string_view style;
};

// The position is the value stored as a sample's instrument, so the order must never change.
// clang-format off
inline constexpr Instrument kInstruments[] = {
    { "kick", "the low drum on the downbeat" },
    { "toms", "tuned drum fills — floor tom, rack tom, timbale; never the kick" },
    { "snare", "the backbeat drum, including its rim and sidestick hits" },
    { "claps", "handclaps and finger snaps, layered on the backbeat" },
    { "percussion", "ANY mid-range drum hit that is not a snare or a clap — conga, bongo, tabla, cowbell, "
                    "woodblock, clave, cajon, and anything unusual in the mid range" },
    { "hihat", "the closed or open hat keeping the eighths or sixteenths" },
    { "shakers", "a sustained high rattle rather than a hit — shaker, maraca, cabasa, tambourine" },
    { "cymbals", "ANY other high metal — crash, ride, splash, china, gong" },
    { "top-loops", "a looped percussion groove with NO kick in it" },
    { "drum-loops", "a looped full drum kit with the kick in it, or a break" },
    { "808", "the tuned 808 boom that plays a bassline — long, sliding, sub-heavy" },
    { "bass", "any other bass — sub, bassline, 303, reese, wobble" },
    { "keys/piano", "a keyboard sound that is ONE NOTE (mono) — a single piano, rhodes, wurlitzer, organ or "
                    "clav key, or a played keyboard phrase; chords and lines get written ON it" },
    { "chords", "several notes at once already recorded as ONE sound (poly) — a chord, a stab, a strummed "
                "guitar, a chord progression; it is played one trigger per chord, never stacked" },
    { "leads", "the melodic top line, ONE NOTE at a time (mono) — lead, arp, pluck, riff, melodic synth, a "
               "guitar or flute line" },
    { "vocals", "any voice — acapella, adlib, chop, chant, phrase" },
    { "ambient", "a sustained bed with no rhythm of its own — pad, atmosphere, drone, texture" },
    { "fx", "a transition or one-off effect — riser, sweep, impact, whoosh, downlifter, foley" },
};
// clang-format on
inline constexpr int kInstrumentCount = int(std::size(kInstruments));

// clang-format off
inline constexpr InstrumentWord kInstrumentWords[] = {
    { "kick", 0 }, { "kicks", 0 }, { "bd", 0 }, { "bassdrum", 0 }, { "bassdrums", 0 }, { "kik", 0 },
    { "kck", 0 }, { "bdrum", 0 }, { "kickdrum", 0 },
    { "tom", 1 }, { "toms", 1 }, { "tomtom", 1 }, { "floortom", 1 }, { "racktom", 1 }, { "timbale", 1 },
    { "timbales", 1 },
    { "snare", 2 }, { "snares", 2 }, { "sd", 2 }, { "snr", 2 }, { "sn", 2 }, { "rim", 2 }, { "rimshot", 2 },
    { "sidestick", 2 },
    { "clap", 3 }, { "claps", 3 }, { "clp", 3 }, { "handclap", 3 }, { "handclaps", 3 }, { "snap", 3 },
    { "snaps", 3 },
    { "perc", 4 }, { "percs", 4 }, { "percussion", 4 }, { "conga", 4 }, { "congas", 4 }, { "bongo", 4 },
    { "bongos", 4 }, { "tabla", 4 }, { "cowbell", 4 }, { "woodblock", 4 }, { "guiro", 4 }, { "triangle", 4 },
    { "shekere", 4 }, { "agogo", 4 }, { "clave", 4 }, { "claves", 4 }, { "cajon", 4 }, { "djembe", 4 },
    { "darbuka", 4 },
    { "hihat", 5 }, { "hihats", 5 }, { "hh", 5 }, { "hat", 5 }, { "hats", 5 }, { "ch", 5 }, { "oh", 5 },
    { "chh", 5 }, { "ohh", 5 }, { "hhc", 5 }, { "hho", 5 }, { "closedhat", 5 }, { "openhat", 5 },
    { "pedalhat", 5 },
    { "shaker", 6 }, { "shakers", 6 }, { "shkr", 6 }, { "maraca", 6 }, { "maracas", 6 }, { "cabasa", 6 },
    { "tamb", 6 }, { "tambourine", 6 },
    { "cymbal", 7 }, { "cymbals", 7 }, { "crash", 7 }, { "crashes", 7 }, { "ride", 7 }, { "rides", 7 },
    { "splash", 7 }, { "china", 7 }, { "gong", 7 },
    { "toploop", 8 }, { "toploops", 8 },
    { "drumloop", 9 }, { "drumloops", 9 }, { "break", 9 }, { "breaks", 9 }, { "breakbeat", 9 },
    { "kitloop", 9 }, { "fullkit", 9 },
    { "808", 10 }, { "808s", 10 },
    { "bass", 11 }, { "basses", 11 }, { "bassline", 11 }, { "basslines", 11 }, { "sub", 11 }, { "subs", 11 },
    { "subbass", 11 }, { "303", 11 }, { "reese", 11 }, { "wobble", 11 },
    { "keys", 12 }, { "piano", 12 }, { "pianos", 12 }, { "rhodes", 12 }, { "wurli", 12 }, { "wurlitzer", 12 },
    { "organ", 12 }, { "epiano", 12 }, { "clav", 12 }, { "clavinet", 12 }, { "keyboard", 12 },
    { "harpsichord", 12 },
    { "chord", 13 }, { "chords", 13 }, { "chrd", 13 }, { "stab", 13 }, { "stabs", 13 }, { "progression", 13 },
    { "strum", 13 }, { "strums", 13 }, { "strummed", 13 },
    { "lead", 14 }, { "leads", 14 }, { "arp", 14 }, { "arps", 14 }, { "pluck", 14 }, { "plucks", 14 },
    { "melody", 14 }, { "melodies", 14 }, { "synth", 14 }, { "synths", 14 }, { "riff", 14 }, { "riffs", 14 },
    { "vocal", 15 }, { "vocals", 15 }, { "vox", 15 }, { "acapella", 15 }, { "acappella", 15 },
    { "acapellas", 15 }, { "acappellas", 15 }, { "adlib", 15 }, { "adlibs", 15 }, { "chant", 15 },
    { "chants", 15 }, { "phrase", 15 }, { "voice", 15 }, { "voices", 15 }, { "choir", 15 },
    { "pad", 16 }, { "pads", 16 }, { "ambient", 16 }, { "ambience", 16 }, { "atmos", 16 }, { "atmosphere", 16 },
    { "drone", 16 }, { "drones", 16 }, { "texture", 16 }, { "textures", 16 }, { "swell", 16 },
    { "fx", 17 }, { "sfx", 17 }, { "riser", 17 }, { "risers", 17 }, { "rise", 17 }, { "sweep", 17 },
    { "sweeps", 17 }, { "downlifter", 17 }, { "uplifter", 17 }, { "impact", 17 }, { "impacts", 17 },
    { "whoosh", 17 }, { "foley", 17 }, { "transition", 17 }, { "boom", 17 },
};
// clang-format on

// clang-format off
inline constexpr InstrumentPhrase kInstrumentPhrases[] = {
    { "bass", "drum", 0 },    { "808", "kick", 0 },     { "808", "kicks", 0 },    { "floor", "tom", 1 },
    { "808", "tom", 1 },      { "rim", "shot", 2 },     { "808", "snare", 2 },    { "hand", "clap", 3 },
    { "808", "clap", 3 },     { "808", "claps", 3 },    { "808", "cowbell", 4 },  { "open", "hat", 5 },
    { "closed", "hat", 5 },   { "808", "hat", 5 },      { "808", "hats", 5 },     { "808", "hihat", 5 },
    { "808", "hihats", 5 },   { "808", "crash", 7 },    { "808", "cymbal", 7 },   { "top", "loop", 8 },
    { "top", "loops", 8 },    { "tops", "loop", 8 },    { "tops", "loops", 8 },   { "drum", "loop", 9 },
    { "drum", "loops", 9 },   { "drums", "loop", 9 },   { "drums", "loops", 9 },  { "synth", "bass", 11 },
    { "guitar", "solo", 14 }, { "vocal", "chop", 15 },
};
// clang-format on

// Melodic instruments without an instrument of their own.
// clang-format off
inline constexpr InstrumentWord kMelodicWords[] = {
    { "guitar", 14 },   { "guitars", 14 }, { "gtr", 14 },   { "brass", 14 },     { "trumpet", 14 },
    { "sax", 14 },      { "saxophone", 14 }, { "flute", 14 }, { "harmonica", 14 }, { "whistle", 14 },
    { "harp", 14 },     { "kalimba", 14 }, { "marimba", 14 }, { "sitar", 14 },   { "ukulele", 14 },
    { "banjo", 14 },    { "violin", 14 },  { "strings", 16 }, { "cello", 16 },
};
// clang-format on

inline constexpr std::string_view kChordWords[]
    = { "chord", "chords", "chrd", "stab", "stabs", "progression", "strum", "strums", "strummed" };

inline constexpr std::string_view kLoopWords[] = { "loop", "loops" };
inline constexpr std::string_view kOneShotWords[]
    = { "oneshot", "oneshots", "shot", "shots", "hit", "hits", "stab", "stabs", "fill", "fills" };

// A sample's genre and second genre are always one of these spellings.
inline constexpr std::string_view kGenres[]
    = { "house",     "techno", "trance", "drum-and-bass", "garage",    "hip-hop", "lo-fi", "pop",  "rock",   "ambient",
        "cinematic", "world",  "trap",   "afrobeat",      "reggaeton", "disco",   "funk",  "soul", "dubstep" };

// clang-format off
inline constexpr GenreAlias kGenreAliases[] = {
    { "dnb", "drum-and-bass" },   { "db", "drum-and-bass" },      { "drumnbass", "drum-and-bass" },
    { "drumbass", "drum-and-bass" }, { "jungle", "drum-and-bass" }, { "neurofunk", "drum-and-bass" },
    { "ukg", "garage" },          { "2step", "garage" },          { "twostep", "garage" },
    { "speedgarage", "garage" },  { "rb", "soul" },               { "rnb", "soul" },
    { "neosoul", "soul" },        { "rap", "hip-hop" },           { "drill", "hip-hop" },
    { "boombap", "hip-hop" },     { "trapsoul", "hip-hop" },      { "lofi", "lo-fi" },
    { "lowfi", "lo-fi" },         { "chillhop", "lo-fi" },        { "psytrance", "trance" },
    { "psy", "trance" },          { "goa", "trance" },            { "nudisco", "disco" },
    { "italo", "disco" },         { "afrobeats", "afrobeat" },    { "afro", "afrobeat" },
    { "orchestral", "cinematic" }, { "trailer", "cinematic" },    { "riddim", "dubstep" },
    { "brostep", "dubstep" },     { "ethnic", "world" },          { "latin", "world" },
    { "punk", "rock" },           { "metal", "rock" },            { "synthpop", "pop" },
    { "kpop", "pop" },            { "downtempo", "ambient" },     { "drone", "ambient" },
    { "soundscape", "ambient" },
};
// clang-format on

// The order is the style picker's order and breaks ties wherever styles are counted.
// clang-format off
inline constexpr std::string_view kStyleWords[] = {
    "dark", "bright", "warm", "cold", "hard", "soft", "deep", "acid", "dirty", "clean", "punchy", "dry",
    "wet", "wide", "lo-fi", "vintage", "modern", "aggressive", "dreamy", "minimal", "groovy", "rolling",
    "driving", "epic", "industrial", "melodic", "raw", "bouncy", "heavy", "mellow", "smooth", "gritty",
    "airy", "ethereal", "spacey", "hypnotic", "euphoric", "melancholic", "uplifting", "chill", "emotional",
    "crunchy", "fat", "thin", "boomy", "clicky", "metallic", "wooden", "glassy", "organic", "tight", "loose",
    "short", "long", "sustained", "layered", "noisy", "muted", "sharp", "distorted", "saturated", "filtered",
    "reversed", "glitch", "granular", "tape", "vinyl", "analog", "digital", "acoustic", "electric",
    "electronic", "live", "processed", "resampled", "pitched", "chopped", "sidechained", "gated", "reverb",
    "delay", "phaser", "flanger", "bitcrushed", "piano", "rhodes", "organ", "wurlitzer", "clav",
    "harpsichord", "guitar", "strings", "violin", "cello", "brass", "trumpet", "sax", "flute", "harp",
    "bells", "marimba", "vibraphone", "kalimba", "sitar", "choir", "vocoder", "whistle", "harmonica",
    "accordion", "ukulele", "banjo", "synth", "modular", "wavetable", "supersaw", "saw", "square", "sine",
    "reese", "wobble", "909", "brushed", "female", "male", "spoken", "rap", "swing", "shuffle", "halftime",
    "tribal", "ethnic", "latin", "jazzy", "funky", "bluesy", "fill", "roll", "ghost",
};
// clang-format on

// clang-format off
inline constexpr StyleSynonym kStyleSynonyms[] = {
    { "guitars", "guitar" },      { "gtr", "guitar" },          { "gtrs", "guitar" },
    { "pianos", "piano" },        { "pno", "piano" },           { "epiano", "rhodes" },
    { "wurli", "wurlitzer" },     { "clavinet", "clav" },       { "string", "strings" },
    { "bell", "bells" },          { "saxophone", "sax" },       { "flutes", "flute" },
    { "choirs", "choir" },        { "synths", "synth" },        { "dist", "distorted" },
    { "distortion", "distorted" }, { "distort", "distorted" },  { "sat", "saturated" },
    { "saturation", "saturated" }, { "saturate", "saturated" }, { "filter", "filtered" },
    { "flt", "filtered" },        { "reverse", "reversed" },    { "rev", "reversed" },
    { "revrs", "reversed" },      { "glitchy", "glitch" },      { "glitched", "glitch" },
    { "analogue", "analog" },     { "lofi", "lo-fi" },          { "lowfi", "lo-fi" },
    { "dusty", "lo-fi" },         { "noise", "noisy" },         { "grit", "gritty" },
    { "crunch", "crunchy" },      { "phat", "fat" },            { "punch", "punchy" },
    { "spacy", "spacey" },        { "space", "spacey" },        { "chilled", "chill" },
    { "chillout", "chill" },      { "melancholy", "melancholic" }, { "sad", "melancholic" },
    { "happy", "uplifting" },     { "stacked", "layered" },     { "layers", "layered" },
    { "sustain", "sustained" },   { "resample", "resampled" },  { "chop", "chopped" },
    { "chops", "chopped" },       { "sidechain", "sidechained" }, { "gate", "gated" },
    { "verb", "reverb" },         { "dly", "delay" },           { "bitcrush", "bitcrushed" },
    { "crushed", "bitcrushed" },  { "303", "acid" },            { "tb303", "acid" },
    { "tr909", "909" },           { "brush", "brushed" },       { "brushes", "brushed" },
    { "fills", "fill" },          { "rolls", "roll" },          { "swung", "swing" },
    { "shuffled", "shuffle" },    { "half", "halftime" },       { "jazz", "jazzy" },
    { "blues", "bluesy" },        { "funk", "funky" },          { "vocoded", "vocoder" },
    { "speech", "spoken" },       { "mute", "muted" },          { "glass", "glassy" },
    { "metal", "metallic" },      { "electro", "electronic" },  { "aggro", "aggressive" },
    { "dream", "dreamy" },        { "groove", "groovy" },       { "bounce", "bouncy" },
};
// clang-format on

// Major and mixolydian count as major, the other three as minor (scaleFamily).
inline constexpr std::string_view kScales[] = { "minor", "major", "dorian", "phrygian", "mixolydian" };

// clang-format off
inline constexpr std::string_view kBriefStopWords[] = {
    "a",    "an",    "the",  "me",    "my",    "at",   "in",    "of",     "for",  "with", "and", "some", "something",
    "build", "make", "track", "beat", "song", "bpm", "please", "give", "that", "this", "like", "just",
};
// clang-format on

inline constexpr std::string_view kPitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Keys of the wheel codes 1 to 12 seen in file names: index 0 is code 1 (8A is A minor).
inline constexpr std::string_view kCamelotMinor[] = { "G#", "D#", "A#", "F", "C", "G", "D", "A", "E", "B", "F#", "C#" };
inline constexpr std::string_view kCamelotMajor[] = { "B", "F#", "C#", "G#", "D#", "A#", "F", "C", "G", "D", "A", "E" };

static_assert(std::size(kInstruments) == 18);
static_assert(std::size(kInstrumentWords) == 176);
static_assert(std::size(kInstrumentPhrases) == 30);
static_assert(std::size(kMelodicWords) == 19);
static_assert(std::size(kChordWords) == 9);
static_assert(std::size(kOneShotWords) == 10);
static_assert(std::size(kGenres) == 19);
static_assert(std::size(kGenreAliases) == 40);
static_assert(std::size(kStyleWords) == 138);
static_assert(std::size(kStyleSynonyms) == 78);
static_assert(std::size(kScales) == 5);
static_assert(std::size(kBriefStopWords) == 25);
static_assert(std::size(kPitchNames) == 12 && std::size(kCamelotMinor) == 12 && std::size(kCamelotMajor) == 12);
} // namespace corvel::library
