#pragma once
// Splitting names, briefs and sample paths into words, the same way everywhere that words are
// matched against names. Each word comes as written (for people and the model) and lower-cased
// (for comparisons). Pure functions; any thread may call them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
/** A word as written (first) and with A to Z lowered (second); other bytes stay as they are. */
using Token = std::pair<std::string, std::string>;
using TokenList = std::vector<Token>;

/** The bytes that end a word; none of them belongs to any word. */
inline constexpr std::string_view kWordSeparators = "_-. ()[]{},&+/\\";

/** The words of a sample path: the file name's without its extension, and every folder's, the
    folder nearest the file first. */
struct PathTokens
{
    TokenList file;
    TokenList folders;
    /** Bit i is set when token i of the list begins or ends with a digit (only such a token can
        be a glued one, Kick01 or 808Kick); tokens past the 64th have no bit and must be looked at. */
    uint64_t digitEdgedFile = 0, digitEdgedFolders = 0;
};

/** Words end at separators and at a lower-to-upper case step ("KickLoop" gives Kick, Loop);
    digits stay with the letters around them ("808Kick" is one word). */
TokenList tokenize(const std::string& text);

/** Appends the words of one separator-free piece, split at lower-to-upper case steps. */
void splitAtCaseChanges(const std::string& piece, TokenList& out);

/** The components between slashes and backslashes; empty ones, "." and ".." are dropped. */
std::vector<std::string> pathComponents(const std::string& path);

/** The name without an extension of one to five letters or digits ("take.flac" gives "take");
    "song.master", ".hidden" and "name." stay whole. */
std::string stripExtension(const std::string& name);

PathTokens tokenizePath(const std::string& path);

/** True when a token's lower-cased form is the word, or two adjacent tokens written together are
    ("hi" "Hat" holds "hihat"). The word is not lowered: pass lower-case words. */
bool tokensContain(const TokenList& tokens, std::string_view word);

/** Every word of the path once (the first spelling wins, case aside), joined by blanks. */
std::string pathWords(const std::string& path);

/** pathWords of the path from the library folder `root` down: the folders above it stay out. */
std::string pathWordsUnder(const std::string& root, const std::string& path);
} // namespace corvel::library
