#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
/** A section kind: 0 intro, 1 verse, 2 build-up, 3 chorus, 4 post-chorus, 5 bridge. */
using SectionKind = int;
inline constexpr int kSectionKindCount = 6;
inline constexpr const char* kSectionKinds[kSectionKindCount]
    = { "intro", "verse", "build-up", "chorus", "post-chorus", "bridge" };

/** How one section hands over to the next. */
using Seam = int;
inline constexpr Seam kSeamFill = 0;
inline constexpr Seam kSeamCut = 1;
inline constexpr Seam kSeamCrash = 2;

struct FormSection
{
    int kind = 0;
    int bars = 0;
    std::string name; // the sheet's own word for the section, lower case; empty when it gives none

    bool operator==(const FormSection& other) const;
};

struct FormTransition
{
    int from = 0;
    int to = 0;
    int seam = kSeamFill;

    bool operator==(const FormTransition& other) const;
};

/** The song form of a genre sheet. Without sections it is the empty form, which stands for a sheet
    without a form; its lookups then give the defaults of each kind. */
struct Form
{
    std::vector<FormSection> sections;       // first-listed order, at most one per kind
    std::vector<int> order;                  // kinds in play order, repeats allowed
    std::vector<FormTransition> transitions; // listed order; the first of a pair counts

    /** The bars of this kind's section when greater than 0, else 16 for verse and chorus, 8 else. */
    int barsFor(int kind) const;
    /** The sheet's name for this kind when it gives one, else sectionKindName(kind). */
    std::string sectionName(int kind) const;
    /** The first section of this kind, or null. */
    const FormSection* find(int kind) const;
    /** Whether the form has a section of this kind. */
    bool hasSection(int kind) const { return find(kind) != nullptr; }
    /** The seam of the first transition from -> to, or nothing. */
    std::optional<int> transition(int from, int to) const;

    bool operator==(const Form& other) const;
};

/** The text trimmed of white space at both ends and lower-cased (ASCII only). */
std::string lowerTrimmed(std::string_view text);

/** A section word as compared: trimmed, lower-cased, and every ' ', '-' and '_' dropped. */
std::string foldSectionWord(std::string_view word);

/** The kind of a section word ("Pre-Chorus" is build-up, "drop" is chorus, "middle 8" is bridge),
    or nothing ("outro", "verse 2"). Every part of Corvel that reads a section name uses this. */
std::optional<int> parseSectionKind(std::string_view word);

/** "intro" ... "bridge" for 0 to 5, "?" for any other value. */
const char* sectionKindName(int kind);

/** The default energy (1 to 5) of a section of this kind; 3 for any other value. */
int defaultEnergy(int kind);

/** The first "form" block of a genre sheet's text, or the empty form. Malformed pieces are
    dropped one by one, so a partly wrong line still yields its good pieces. */
Form parseFormBlock(std::string_view sheet);

/** The form as block text in normal form (no final line end), or "" for the empty form.
    parseFormBlock reads it back to the same form. */
std::string formatFormBlock(const Form& form);
} // namespace corvel::library
