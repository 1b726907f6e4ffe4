#include "corvel/session/Pattern.h"

namespace corvel
{
PatternPtr makePattern(NoteList notes, double lengthBeats)
{
    auto pattern = std::make_shared<Pattern>();
    pattern->notes = std::move(notes);
    pattern->lengthBeats = lengthBeats;
    return pattern;
}
} // namespace corvel
