#include "corvel/library/StepGrid.h"

#include "corvel/library/Chords.h"

#include <vector>

namespace corvel::library
{
namespace
{
constexpr double kStepBeats = 0.25;

bool isGridBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|'; }

void finish(GridPart& part, int steps, bool understood)
{
    part.bars = (steps + 15) / 16;
    const bool wholeBars = steps % 16 == 0;
    const bool barCount = part.bars == 1 || part.bars == 2 || part.bars == 4 || part.bars == 8;
    part.ok = understood && wholeBars && barCount;
}

Note stepNote(int step, int pitch, float velocity) { return Note{ step * kStepBeats, kStepBeats, pitch, velocity }; }

/** The pitches of one note token without its velocity mark; false when a part is malformed.
    An unknown chord quality still gives the offset but clears `understood`. */
bool readPitches(std::string_view body, bool voiceChords, std::vector<int>& pitches, bool& understood)
{
    size_t begin = 0;
    while (true)
    {
        const size_t plus = body.find('+', begin);
        const std::string_view piece = body.substr(begin, plus == std::string_view::npos ? plus : plus - begin);
        const size_t colon = piece.find(':');
        const auto offset = parseDegree(piece.substr(0, colon));
        if (! offset)
            return false;
        const std::string_view quality = colon == std::string_view::npos ? std::string_view{} : piece.substr(colon + 1);
        if (quality.empty())
            pitches.push_back(*offset);
        else if (const std::vector<int> intervals = chordIntervals(quality); intervals.empty())
        {
            understood = false;
            pitches.push_back(*offset);
        }
        else if (voiceChords)
            for (const int interval : intervals)
                pitches.push_back(*offset + interval);
        else
            pitches.push_back(*offset);
        if (plus == std::string_view::npos)
            return true;
        begin = plus + 1;
    }
}
} // namespace

GridPart parseDrumGrid(std::string_view text)
{
    GridPart part;
    int step = 0;
    bool understood = true;
    for (const char c : text)
    {
        if (isGridBlank(c))
            continue;
        if (c == 'X')
            part.notes.push_back(stepNote(step, 0, 1.0f));
        else if (c == 'x')
            part.notes.push_back(stepNote(step, 0, 0.8f));
        else if (c == 'g')
            part.notes.push_back(stepNote(step, 0, 0.4f));
        else if (c != '-' && c != '.' && c != '_')
            understood = false;
        ++step;
    }
    finish(part, step, understood);
    return part;
}

GridPart parseMelodicGrid(std::string_view text, bool voiceChords)
{
    GridPart part;
    int step = 0;
    bool understood = true;
    size_t heldFrom = 0; // notes from here to the end of the list end at the current step
    std::vector<int> pitches;
    size_t i = 0;
    while (i < text.size())
    {
        if (isGridBlank(text[i]))
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && ! isGridBlank(text[end]))
            ++end;
        std::string_view token = text.substr(i, end - i);
        i = end;

        if (token == "-")
        {
            for (size_t n = heldFrom; n < part.notes.size(); ++n)
                part.notes[n].len += kStepBeats;
        }
        else if (token == ".")
        {
            heldFrom = part.notes.size();
        }
        else
        {
            float velocity = 0.8f;
            if (token.back() == '!' || token.back() == '~')
            {
                velocity = token.back() == '!' ? 1.0f : 0.5f;
                token.remove_suffix(1);
            }
            pitches.clear();
            heldFrom = part.notes.size();
            if (readPitches(token, voiceChords, pitches, understood))
                for (const int pitch : pitches)
                    part.notes.push_back(stepNote(step, pitch, velocity));
            else
                understood = false;
        }
        ++step;
    }
    finish(part, step, understood);
    return part;
}
} // namespace corvel::library
