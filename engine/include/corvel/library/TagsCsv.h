#pragma once
// The text of "tags.csv", fixed byte for byte so that a table written by one build reads back in
// any other. The file itself is saved and loaded by the library; these only touch text.

#include "corvel/library/SampleTags.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
inline constexpr std::string_view kTagsCsvHeader
    = "name,kind,kind_conf,root,scale,key_conf,bpm,bpm_conf,instrument,instrument_conf,genre,genre_conf,path,"
      "voicing,style,style_conf,genre2,notes,sources,user_instrument";

inline constexpr size_t kTagsCsvColumns = 20;

/** The whole table, header first, every line ended by a line feed. */
std::string writeTagsCsv(const std::vector<SampleTags>& rows);

/** The same table as the file holds it: every line feed written as CR LF, those inside quoted
    fields too, even where a field has a carriage return of its own before it. The reader takes
    one carriage return from the end of every line, so what it gives back is what was written. */
std::string writeTagsFile(const std::vector<SampleTags>& rows);

/** The same text handed to `write` part by part, in order, each part as soon as it is made (a
    large table's parts are made side by side): the whole text is never held at once. False as
    soon as `write` gives up. */
bool writeTagsFile(const std::vector<SampleTags>& rows, const std::function<bool(std::string_view)>& write);

/** The rows in file order, duplicates included. Accepts LF and CR LF line ends, and quoted fields
    that run across line breaks. */
std::vector<SampleTags> readTagsCsv(std::string_view text);

/** The field as the table writes it: quoted, with inner quotes doubled, when it holds a comma, a
    double quote, a carriage return or a line feed; bare otherwise. */
std::string csvQuote(std::string_view field);

/** Exactly 20 field texts of one record, quotes removed. */
std::vector<std::string> splitCsvLine(std::string_view line);

/** A confidence column: 0 for an empty text or one that is no finite number. */
float csvFloat(std::string_view text);

/** Equal with A to Z folded to a to z. */
bool equalsIgnoreCase(std::string_view a, std::string_view b);

/** The kind column: "Loop" gives 0, "OneShot" or "one-shot" give 1, ignoring case. */
std::optional<int32_t> csvKind(std::string_view text);

/** The bpm column: a whole number above 0 at the start of the text (leading digits or a minus
    sign; what follows the digits is ignored). */
std::optional<int32_t> csvBpm(std::string_view text);
} // namespace corvel::library
