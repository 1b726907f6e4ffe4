#include "corvel/ai/AiProducer.h"

#include "corvel/library/PartNotes.h"
#include "corvel/library/StepGrid.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr double kIntLimit = 1000000.0;
constexpr int kDrumLoops = 9;
constexpr int kTopLoops = 8;
constexpr int kChordsInstrument = 13;

const juce::var* valueAt(const juce::var& object, const char* key)
{
    if (juce::DynamicObject* dynamic = object.getDynamicObject())
        return dynamic->getProperties().getVarPointer(juce::Identifier(key));
    return nullptr;
}

library::GridPart readGrid(const juce::String& text, int instrument, bool ownNotation)
{
    const std::string utf8 = text.toStdString();
    const bool drumLane = (instrument < 10) == ownNotation;
    return drumLane ? library::parseDrumGrid(utf8)
                    : library::parseMelodicGrid(utf8, ownNotation && instrument != kChordsInstrument);
}
} // namespace

double AiProducer::numberOf(const juce::var& object, const char* key, double fallback)
{
    const juce::var* value = valueAt(object, key);
    if (value == nullptr || ! (value->isInt() || value->isInt64() || value->isDouble()))
        return fallback;
    return double(*value);
}

int AiProducer::intOf(const juce::var& object, const char* key, int fallback)
{
    const double value = numberOf(object, key, fallback);
    if (! (value > -kIntLimit && value < kIntLimit))
        return fallback;
    return int(std::trunc(value));
}

std::optional<juce::String> AiProducer::textOf(const juce::var& object, const char* key)
{
    const juce::var* value = valueAt(object, key);
    if (value == nullptr || ! value->isString())
        return std::nullopt;
    const juce::String text = value->toString().trim();
    if (text.isEmpty() || text.equalsIgnoreCase("null") || text.equalsIgnoreCase("unknown"))
        return std::nullopt;
    return text;
}

bool AiProducer::flagOf(const juce::var& object, const char* key)
{
    const juce::var* value = valueAt(object, key);
    if (value == nullptr)
        return false;
    if (value->isBool())
        return bool(*value);
    return value->isString() && value->toString().trim().equalsIgnoreCase("true");
}

bool AiProducer::readPart(const juce::var& part, int instrument, int keyRoot, const juce::String& gridKey, Pattern& out)
{
    int bars = library::foldBars(intOf(part, "bars", 1));
    out.lengthBeats = bars * 4.0;
    out.notes.clear();

    const auto mode = textOf(part, "mode");
    if (instrument == kTopLoops || instrument == kDrumLoops || (mode && mode->toLowerCase() == "groove"))
        return false; // the sample loops by itself

    NoteList notes;
    if (const auto grid = textOf(part, gridKey.toRawUTF8()))
    {
        library::GridPart read = readGrid(*grid, instrument, true);
        if (! read.ok)
        {
            // Models now and then answer a drum strip in tokens or a pitched strip in a lane.
            library::GridPart other = readGrid(*grid, instrument, false);
            if (other.ok && ! other.notes.empty())
                read = std::move(other);
        }
        notes = std::move(read.notes);
        if (read.ok)
        {
            bars = read.bars;
            out.lengthBeats = bars * 4.0;
        }
    }

    if (notes.empty())
    {
        const juce::var* list = valueAt(part, "notes");
        if (gridKey != "grid" || list == nullptr || ! list->isArray())
            return false;
        for (const juce::var& item : *list->getArray())
        {
            if (! item.isObject())
                continue;
            Note note;
            note.start = numberOf(item, "beat", -1.0);
            note.len = numberOf(item, "len", 0.25);
            note.semi = intOf(item, "semi", 0);
            note.vel = float(numberOf(item, "vel", 0.8));
            notes.push_back(note);
        }
    }

    if (flagOf(part, "strum") && (instrument == 12 || instrument == 14))
        library::strumStacks(notes, library::kStrumOffsetBeats);
    out.notes = library::sanitisePart(notes, instrument, bars, keyRoot);
    return ! out.notes.empty();
}
} // namespace corvel::ui
