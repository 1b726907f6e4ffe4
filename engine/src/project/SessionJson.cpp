#include "corvel/project/SessionJson.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonNumber.h"
#include "corvel/project/NoteJson.h"
#include "corvel/session/PlayerFields.h"

#include "JsonSink.h"
#include "ProjectWriters.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace corvel::project
{
namespace
{
// One table per record keeps the writer and the reader on the same keys in the same order; a
// player's is playerfields::kFields.
template <typename Record>
struct Field
{
    const char* key;
    std::variant<int Record::*, float Record::*, double Record::*, bool Record::*> member;
};

using SessionField = Field<SessionData>;

const SessionField kSessionFields[] = {
    { "version", &SessionData::version },
    { "bpm", &SessionData::bpm },
    { "root", &SessionData::root },
    { "writtenRoot", &SessionData::writtenRoot },
    { "minor", &SessionData::minor },
    { "mode", &SessionData::mode },
    { "masterVolume", &SessionData::masterVolume },
    { "filterPos", &SessionData::filterPos },
    { "filterRes", &SessionData::filterRes },
    { "delayTimeNorm", &SessionData::delayTimeNorm },
    { "delaySync", &SessionData::delaySync },
    { "delayFeel", &SessionData::delayFeel },
    { "delayFeedback", &SessionData::delayFeedback },
    { "delayPingPong", &SessionData::delayPingPong },
    { "delayReturn", &SessionData::delayReturn },
    { "reverbSize", &SessionData::reverbSize },
    { "reverbDecay", &SessionData::reverbDecay },
    { "reverbDamp", &SessionData::reverbDamp },
    { "reverbReturn", &SessionData::reverbReturn },
    { "sidechainOn", &SessionData::sidechainOn },
    { "scThresholdDb", &SessionData::scThresholdDb },
    { "scRatio", &SessionData::scRatio },
    { "scAttackMs", &SessionData::scAttackMs },
    { "scReleaseMs", &SessionData::scReleaseMs },
    { "clipOn", &SessionData::clipOn },
    { "clipDriveDb", &SessionData::clipDriveDb },
    { "clipCeilingDb", &SessionData::clipCeilingDb },
    { "clipSoft", &SessionData::clipSoft },
    { "compOn", &SessionData::compOn },
    { "compThresholdDb", &SessionData::compThresholdDb },
    { "compRatio", &SessionData::compRatio },
    { "compAttackMs", &SessionData::compAttackMs },
    { "compReleaseMs", &SessionData::compReleaseMs },
    { "compMakeupDb", &SessionData::compMakeupDb },
    { "compMix", &SessionData::compMix },
    { "limitOn", &SessionData::limitOn },
    { "limitCeilingDb", &SessionData::limitCeilingDb },
    { "limitReleaseMs", &SessionData::limitReleaseMs },
};

void writeValue(JsonSink& sink, int value) { sink.integer(value); }
void writeValue(JsonSink& sink, float value) { sink.number((double) value); }
void writeValue(JsonSink& sink, double value) { sink.number(value); }
void writeValue(JsonSink& sink, bool value) { sink.boolean(value); }
void writeValue(JsonSink& sink, const std::string& text) { sink.text(corvel::io::decodeUtf8(text)); }
void writeValue(JsonSink& sink, const NoteList& notes) { writeNotes(sink, notes); }

void writeValue(JsonSink& sink, const std::vector<float>& points)
{
    sink.beginArray();
    for (float point : points)
        sink.number((double) point);
    sink.endArray();
}

// Each value falls back to what the record holds already, so the caller sets the fallbacks.
void readValue(const juce::var& object, const char* key, int& value) { value = getInt(object, key, value); }
void readValue(const juce::var& object, const char* key, float& value) { value = getFloat(object, key, value); }
void readValue(const juce::var& object, const char* key, double& value) { value = getDouble(object, key, value); }
void readValue(const juce::var& object, const char* key, bool& value) { value = getBool(object, key, value); }

// Texts and lists start empty in a fresh record, so a missing key leaves them so.
void readValue(const juce::var& object, const char* key, std::string& text)
{
    text = object[key].toString().toStdString();
}

void readValue(const juce::var& object, const char* key, NoteList& notes) { appendNotesFromJson(object[key], notes); }

void readValue(const juce::var& object, const char* key, std::vector<float>& points)
{
    if (const auto* array = object[key].getArray())
        for (const auto& point : *array)
            if (point.isInt() || point.isDouble())
                points.push_back(std::clamp(clampedFloat(point), 0.0f, 1.0f));
}

template <typename Record, size_t N>
void writeFields(JsonSink& sink, const Record& record, const Field<Record> (&fields)[N])
{
    for (const auto& f : fields)
        std::visit(
            [&](auto member) {
                sink.key(f.key);
                writeValue(sink, record.*member);
            },
            f.member);
}

template <typename Record>
void readField(const juce::var& object, Record& record, const Field<Record>& f)
{
    std::visit([&](auto member) { readValue(object, f.key, record.*member); }, f.member);
}

template <typename T>
bool leftOut(const playerfields::Field& field, const T& value)
{
    if constexpr (std::is_arithmetic_v<T>)
        return false;
    else
        return field.written == playerfields::kWhenNotEmpty && value.empty();
}

void writePlayer(JsonSink& sink, const PlayerSettings& p)
{
    sink.beginObject();
    playerfields::forEach([&](const playerfields::Field& field, auto member) {
        if (leftOut(field, p.*member))
            return;
        sink.key(field.key);
        writeValue(sink, p.*member);
    });
    sink.endObject();
}

// Values that index tables or size buffers further on; anything else is taken as it stands.
void clampForEngine(PlayerSettings& p)
{
    constexpr int kLastInstrument = 17, kLastFamily = 7, kMaxSigBlock = 16384, kMaxSigInterval = 4096;
    p.mode = std::clamp(p.mode, 0, 2);
    p.sliceType = std::clamp(p.sliceType, 0, 2);
    p.engine = std::clamp(p.engine, 0, 3);
    p.family = std::clamp(p.family, 0, kLastFamily);
    if (p.instrument < -1 || p.instrument > kLastInstrument)
        p.instrument = -1;
    p.sigBlock = std::min(p.sigBlock, kMaxSigBlock);
    p.sigInterval = std::min(p.sigInterval, kMaxSigInterval);
}

void clampForEngine(SessionData& s)
{
    s.root = std::clamp(s.root, 0, 11);
    s.writtenRoot = std::clamp(s.writtenRoot, -1, 11);
    s.mode = std::clamp(s.mode, 0, 4);
    s.delayFeel = std::clamp(s.delayFeel, 0, 2);
}

PlayerSettings playerFromJson(const juce::var& object)
{
    PlayerSettings p;
    playerfields::forEach([&](const playerfields::Field& field, auto member) {
        if constexpr (std::is_same_v<decltype(member), int PlayerSettings::*>)
            if (member == &PlayerSettings::seqLengthBarsX100)
                p.seqLengthBarsX100 = std::max(0, p.loopLengthBarsX100); // older files had one length
        readValue(object, field.key, p.*member);
    });
    clampForEngine(p);
    return p;
}
} // namespace

void writeSessionFields(JsonSink& sink, const SessionData& session)
{
    writeFields(sink, session, kSessionFields);
    sink.key("players");
    sink.beginArray();
    for (const auto& p : session.players)
        writePlayer(sink, p);
    sink.endArray();
}

void writeSession(JsonSink& sink, const SessionData& session)
{
    sink.beginObject();
    writeSessionFields(sink, session);
    sink.endObject();
}

juce::var sessionToJson(const SessionData& session)
{
    VarSink tree;
    writeSession(tree, session);
    return tree.result;
}

bool sessionFromJson(const juce::var& object, SessionData& out, juce::String& error)
{
    const int version = getInt(object, "version", 0);
    if (version > 1)
    {
        error = kNewerVersionError;
        return false;
    }

    SessionData s;
    s.version = version;
    for (const auto& f : kSessionFields)
    {
        if (std::string_view(f.key) == "version")
            continue;
        if (std::string_view(f.key) == "mode")
            s.mode = s.minor ? 0 : 1; // files from before the scale modes carry only "minor"
        readField(object, s, f);
    }
    if (const auto* players = object["players"].getArray())
    {
        s.players.reserve((size_t) players->size());
        for (const auto& p : *players)
            s.players.push_back(playerFromJson(p));
    }
    clampForEngine(s);
    out = std::move(s);
    return true;
}
} // namespace corvel::project
