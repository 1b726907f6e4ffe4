#pragma once

// The second reading of a sample name, for the passes that find nothing in its whole words: the
// letters of glued tokens such as Kick01, SD1 or 808Kick read as the words they hold.

#include "corvel/library/NameParser.h"

#include <cstdint>
#include <utility>

namespace corvel::library
{
// Sample packs and drum machines glue a take number or a machine's number to the word: Kick01,
// snare02, Clap3, SD1, 808Kick, Loop03. The tokenizer keeps such a token whole, so that tb303 and
// juno106 stay one word, and the passes look every token up whole. So the kind, instrument, style
// and genre passes each read a name in two steps:
//  1. The pass runs over the words as they stand, and whatever it finds stands: a name that reads
//     with whole words reads exactly so (House_Techno01 keeps genre house, OneShot_Loop03 stays a
//     one-shot, Percussion/Shaker01 keeps the folder's perc).
//  2. Only when it finds nothing does it run once more, over the same two lists in which every
//     glued token (gluedLetters) stands as its letters: kick01 reads as the word kick, with the
//     confidence and source kick has in that list; 808kick, clap3 and 808kick01 likewise. Other
//     tokens stand as they are, so phrases still pair across them (Hand Clap01 is a clap).
// A token that is a word as a whole is never split (808s, tb303, 2step), tokens of another shape
// are never read this way (kick808snare, hhclosed), and letters that are no word give nothing.
// The tempo and key readers see the words as they stand: 128bpm, Dm7 and 8A keep their rules.
enum GluedPass : uint8_t
{
    kKindPass = 1,
    kInstrumentPass = 2,
    kStylePass = 4,
    kGenrePass = 8,
};

class GluedReading
{
public:
    GluedReading(const TokenList& fileWords, const TokenList& folderWords, GluedTokens glued)
        : file(fileWords), folders(folderWords), mode(glued)
    {
    }

    /** The words of a path, whose marks of tokens edged by digits spare looking at the others. */
    GluedReading(const PathTokens& words, GluedTokens glued)
        : file(words.file), folders(words.folders), mode(glued), fileMarks(words.digitEdgedFile),
          folderMarks(words.digitEdgedFolders), marked(true)
    {
    }

    /** Runs a pass over the words, and over the glued reading when the words gave nothing and the
        letters of some glued token can say something to this pass. */
    template <typename Pass>
    auto operator()(Pass pass, GluedPass which)
    {
        auto found = pass(file, folders);
        if (! found.value && (passesLettersReach() & which) != 0)
        {
            const auto [fileLetters, folderLetters] = lists();
            return pass(*fileLetters, *folderLetters);
        }
        return found;
    }

private:
    // Which passes some glued token's letters take part in, worked out once for all four; most
    // names need no second reading, so the lists themselves are built only for a pass that does.
    uint8_t passesLettersReach();
    std::pair<const TokenList*, const TokenList*> lists();

    const TokenList& file;
    const TokenList& folders;
    const GluedTokens mode;
    uint64_t fileMarks = 0, folderMarks = 0;
    bool marked = false;
    bool reachKnown = false, built = false, gluedInFile = false, gluedInFolders = false;
    uint8_t reach = 0;
    PathTokens read;
};
} // namespace corvel::library
