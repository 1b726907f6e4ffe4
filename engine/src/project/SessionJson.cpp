#include "corvel/project/SessionJson.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonNumber.h"
#include "corvel/project/NoteJson.h"

#include "JsonSink.h"
#include "ProjectWriters.h"

#include <algorithm>
#include <string_view>
#include <variant>

namespace corvel::project
{
namespace
{
// One table per record keeps the writer and the reader on the same keys in the same order.
template <typename Record>
struct Field
{
    const char* key;
    std::variant<int Record::*, float Record::*, double Record::*, bool Record::*> member;
};

using SessionField = Field<SessionData>;
using PlayerField = Field<PlayerSettings>;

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

// From "mode" to "rbFormantScale", then the instrument; "samplePath" comes before them.
const PlayerField kPlayerFields[] = {
    { "mode", &PlayerSettings::mode },
    { "markerL", &PlayerSettings::markerL },
    { "markerS", &PlayerSettings::markerS },
    { "markerE", &PlayerSettings::markerE },
    { "linkSL", &PlayerSettings::linkSL },
    { "loopLengthBarsX100", &PlayerSettings::loopLengthBarsX100 },
    { "seqLengthBarsX100", &PlayerSettings::seqLengthBarsX100 },
    { "loopStartBarsX100", &PlayerSettings::loopStartBarsX100 },
    { "loopFollowsRoll", &PlayerSettings::loopFollowsRoll },
    { "sampleBpm", &PlayerSettings::sampleBpm },
    { "bpmManual", &PlayerSettings::bpmManual },
    { "pitchSemitones", &PlayerSettings::pitchSemitones },
    { "detuneCents", &PlayerSettings::detuneCents },
    { "fadeInMs", &PlayerSettings::fadeInMs },
    { "fadeOutMs", &PlayerSettings::fadeOutMs },
    { "gateOn", &PlayerSettings::gateOn },
    { "gateReleaseMs", &PlayerSettings::gateReleaseMs },
    { "volume", &PlayerSettings::volume },
    { "delaySend", &PlayerSettings::delaySend },
    { "reverbSend", &PlayerSettings::reverbSend },
    { "sidechainAmount", &PlayerSettings::sidechainAmount },
    { "isSidechainSource", &PlayerSettings::isSidechainSource },
    { "eqHpFreq", &PlayerSettings::eqHpFreq },
    { "eqHpRes", &PlayerSettings::eqHpRes },
    { "eqLpFreq", &PlayerSettings::eqLpFreq },
    { "eqLpRes", &PlayerSettings::eqLpRes },
    { "eqMidFreq", &PlayerSettings::eqMidFreq },
    { "eqMidGainDb", &PlayerSettings::eqMidGainDb },
    { "eqLowGainDb", &PlayerSettings::eqLowGainDb },
    { "eqHighGainDb", &PlayerSettings::eqHighGainDb },
    { "drive", &PlayerSettings::drive },
    { "engine", &PlayerSettings::engine },
    { "pitchMode", &PlayerSettings::pitchMode },
    { "poly", &PlayerSettings::poly },
    { "sigBlock", &PlayerSettings::sigBlock },
    { "sigInterval", &PlayerSettings::sigInterval },
    { "sigTonality", &PlayerSettings::sigTonality },
    { "sigFormant", &PlayerSettings::sigFormant },
    { "sigFormantComp", &PlayerSettings::sigFormantComp },
    { "sigFormantBase", &PlayerSettings::sigFormantBase },
    { "bungeeHop", &PlayerSettings::bungeeHop },
    { "rbEngine", &PlayerSettings::rbEngine },
    { "rbWindow", &PlayerSettings::rbWindow },
    { "rbTransients", &PlayerSettings::rbTransients },
    { "rbDetector", &PlayerSettings::rbDetector },
    { "rbPhase", &PlayerSettings::rbPhase },
    { "rbPitchQuality", &PlayerSettings::rbPitchQuality },
    { "rbSmoothing", &PlayerSettings::rbSmoothing },
    { "rbStereoTog", &PlayerSettings::rbStereoTog },
    { "rbFormantOn", &PlayerSettings::rbFormantOn },
    { "rbFormantScale", &PlayerSettings::rbFormantScale },
    { "family", &PlayerSettings::family },
    { "instrument", &PlayerSettings::instrument },
};

// Written after the note lists.
const PlayerField kSliceFields[] = {
    { "sliceType", &PlayerSettings::sliceType },
    { "sliceGridDiv32", &PlayerSettings::sliceGridDiv32 },
    { "transientAmount", &PlayerSettings::transientAmount },
};

template <typename Record, size_t N>
void writeFields(JsonSink& sink, const Record& record, const Field<Record> (&fields)[N])
{
    for (const auto& f : fields)
        std::visit(
            [&](auto member) {
                const auto value = record.*member;
                using T = std::decay_t<decltype(value)>;
                sink.key(f.key);
                if constexpr (std::is_floating_point_v<T>)
                    sink.number((double) value);
                else if constexpr (std::is_same_v<T, bool>)
                    sink.boolean(value);
                else
                    sink.integer(value);
            },
            f.member);
}

// Each field falls back to what the record holds already, so the caller sets the fallbacks.
template <typename Record>
void readField(const juce::var& object, Record& record, const Field<Record>& f)
{
    std::visit(
        [&](auto member) {
            auto& value = record.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>)
                value = getInt(object, f.key, value);
            else if constexpr (std::is_same_v<T, float>)
                value = getFloat(object, f.key, value);
            else if constexpr (std::is_same_v<T, double>)
                value = getDouble(object, f.key, value);
            else
                value = getBool(object, f.key, value);
        },
        f.member);
}

void writePlayer(JsonSink& sink, const PlayerSettings& p)
{
    sink.beginObject();
    sink.key("samplePath");
    sink.text(corvel::io::decodeUtf8(p.samplePath));
    writeFields(sink, p, kPlayerFields);
    sink.key("notes");
    writeNotes(sink, p.notes);
    if (! p.fill.empty())
    {
        sink.key("fill");
        writeNotes(sink, p.fill);
    }
    writeFields(sink, p, kSliceFields);
    sink.key("sliceManual");
    sink.beginArray();
    for (float point : p.sliceManual)
        sink.number((double) point);
    sink.endArray();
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
    p.samplePath = object["samplePath"].toString().toStdString();
    for (const auto& f : kPlayerFields)
    {
        if (std::string_view(f.key) == "seqLengthBarsX100")
            p.seqLengthBarsX100 = std::max(0, p.loopLengthBarsX100); // older files had one length
        readField(object, p, f);
    }
    appendNotesFromJson(object["notes"], p.notes);
    appendNotesFromJson(object["fill"], p.fill);
    for (const auto& f : kSliceFields)
        readField(object, p, f);
    if (const auto* slices = object["sliceManual"].getArray())
        for (const auto& point : *slices)
            if (point.isInt() || point.isDouble())
                p.sliceManual.push_back(std::clamp(clampedFloat(point), 0.0f, 1.0f));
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
