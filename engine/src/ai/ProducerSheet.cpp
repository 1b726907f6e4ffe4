// The forgiving readers the producer's answers share: words, instruments, keys, styles, folders,
// progressions and the song block.

#include "corvel/ai/AiProducer.h"

#include "ReplyJson.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/TagFilter.h"
#include "corvel/library/WordTables.h"
#include "corvel/project/JsonReading.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
using namespace corvel::library;
using replyjson::kMaxJsonNesting;
using replyjson::member;

constexpr int kMaxChords = 8;

bool isNumber(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

// A JSON number as an int the way every reader here takes one: cut toward zero strictly inside
// the million, else nothing.
std::optional<int> intValue(const juce::var& v)
{
    if (! isNumber(v))
        return std::nullopt;
    const double d = double(v);
    if (! (d > -1000000.0 && d < 1000000.0))
        return std::nullopt;
    return int(std::trunc(d));
}

std::vector<int> intList(const juce::var& v)
{
    std::vector<int> out;
    if (const juce::Array<juce::var>* items = v.getArray())
        for (const juce::var& item : *items)
            if (const auto n = intValue(item))
                out.push_back(*n);
    return out;
}

std::optional<Chord> chordFromText(const std::string& text, int beats, int keyRoot)
{
    if (auto chord = parseChord(text, beats))
        return chord;
    const auto names = parseChordLine({ text });
    if (names.empty())
        return std::nullopt;
    const std::string& name = names.front();
    const size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
    const int rootClass = pitchClass(name.substr(0, rootLength));
    Chord chord;
    chord.degree = keyRoot < 0 ? rootClass : ((rootClass - keyRoot) % 12 + 12) % 12;
    chord.beats = beats;
    if (const std::string quality = name.substr(rootLength); ! chordIntervals(quality).empty())
        chord.quality = quality;
    return chord;
}

bool isDigits(const juce::String& s) { return s.isNotEmpty() && s.containsOnly("0123456789"); }
} // namespace

std::vector<std::string> AiProducer::wordList(const juce::var& object, const char* key)
{
    std::vector<std::string> out;
    const juce::var& value = member(object, key);
    if (const juce::Array<juce::var>* items = value.getArray())
    {
        for (const juce::var& item : *items)
            if (item.isString())
                out.push_back(item.toString().trim().toStdString());
    }
    else if (value.isString())
    {
        out = splitAtAny(value.toString().toStdString(), " \t\r\n,;");
    }
    return out;
}

int AiProducer::instrumentFromWord(const juce::String& word)
{
    const juce::String w = word.trim().toLowerCase().replaceCharacter('/', '_').replaceCharacter('-', '_');
    for (int i = 0; i < kInstrumentCount; ++i)
        if (w == instrumentWord(i))
            return i;
    return -1;
}

const UserInstrument* AiProducer::matchOwnInstrument(const juce::String& word, const UserVocab* vocab)
{
    if (vocab == nullptr)
        return nullptr;
    const std::string key = wordKey(word.toStdString());
    return key.empty() ? nullptr : vocab->matchInstrument(key);
}

std::optional<std::string> AiProducer::readScale(const juce::String& text)
{
    const std::string s = text.trim().toLowerCase().toStdString();
    if (std::find(std::begin(kScales), std::end(kScales), s) == std::end(kScales))
        return std::nullopt;
    return s;
}

std::optional<std::string> AiProducer::readRoot(const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    if (pitchClass(s) < 0)
        return std::nullopt;
    return s;
}

std::vector<std::string> AiProducer::canonicalStyles(const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (const std::string& word : words)
        if (std::string style = styleText({ word });
            ! style.empty() && std::find(out.begin(), out.end(), style) == out.end())
            out.push_back(std::move(style));
    return out;
}

std::vector<std::string> AiProducer::keepHeldStyles(const std::vector<std::string>& styles,
                                                    const std::vector<std::string>& held)
{
    std::vector<std::string> out;
    for (const std::string& s : styles)
        if (std::find(held.begin(), held.end(), s) != held.end())
            out.push_back(s);
    return out;
}

std::optional<LibraryFolder> AiProducer::resolveFolder(const juce::String& word,
                                                       const std::vector<LibraryFolder>* folders)
{
    const std::string w = lowerAscii(word.trim().toStdString());
    if (folders == nullptr || folders->empty() || w.empty())
        return std::nullopt;
    for (const LibraryFolder& f : *folders)
        if (lowerAscii(f.name) == w)
            return f;
    const std::string ending = "/" + w;
    const LibraryFolder* found = nullptr;
    for (const LibraryFolder& f : *folders)
    {
        const std::string name = lowerAscii(f.name);
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        {
            if (found != nullptr)
                return std::nullopt; // two packs of that name: the answer does not say which
            found = &f;
        }
    }
    return found != nullptr ? std::optional<LibraryFolder>(*found) : std::nullopt;
}

Progression AiProducer::readProgression(const juce::var& value, int keyRoot)
{
    Progression out;
    const juce::Array<juce::var>* items = value.getArray();
    if (items == nullptr)
        return out;
    for (const juce::var& item : *items)
    {
        if (int(out.size()) >= kMaxChords)
            break;
        std::string text;
        int beats = 4;
        if (item.getDynamicObject() != nullptr)
        {
            if (const auto chord = textOf(item, "chord"))
                text = chord->toStdString();
            beats = std::clamp(intOf(item, "beats", 4), 1, 32);
        }
        else if (item.isString())
        {
            text = item.toString().toStdString();
        }
        if (text.empty())
            continue;
        if (const auto chord = chordFromText(text, beats, keyRoot))
            out.push_back(*chord);
    }
    return out;
}

Progression AiProducer::readProgression(const juce::String& json, int keyRoot)
{
    return readProgression(project::parseReplyJson(json, kMaxJsonNesting), keyRoot);
}

SongBlock AiProducer::readSongBlock(const juce::var& value, int keyRoot)
{
    SongBlock block;
    if (value.getDynamicObject() == nullptr)
        return block;
    block.anchor = textOf(value, "anchor").value_or(juce::String()).toStdString();
    if (const juce::Array<juce::var>* sections = member(value, "sections").getArray())
        for (const juce::var& item : *sections)
        {
            if (item.getDynamicObject() == nullptr)
                continue;
            SongBlockSection s;
            s.type = textOf(item, "type").value_or(juce::String()).toStdString();
            s.name = textOf(item, "name").value_or(juce::String()).toLowerCase().toStdString();
            s.bars = intOf(item, "bars", 0);
            s.energy = intOf(item, "energy", 0);
            s.fill = flagOf(item, "fill");
            s.plays = intList(member(item, "plays"));
            const juce::var& intents = member(item, "intents");
            if (const juce::Array<juce::var>* list = intents.getArray())
            {
                for (const juce::var& entry : *list)
                {
                    const int slot = intOf(entry, "slot", -1);
                    const auto intent = textOf(entry, "intent");
                    if (slot >= 0 && slot < kCreateStrips && intent)
                        s.intents[size_t(slot)] = intent->toStdString();
                }
            }
            else if (juce::DynamicObject* byStrip = intents.getDynamicObject())
            {
                for (const auto& property : byStrip->getProperties())
                {
                    const juce::String name = property.name.toString().trim();
                    const int slot = isDigits(name) && name.length() <= 9 ? name.getIntValue() : -1;
                    if (slot >= 0 && slot < kCreateStrips && property.value.isString())
                        s.intents[size_t(slot)] = property.value.toString().toStdString();
                }
            }
            s.progression = readProgression(member(item, "progression"), keyRoot);
            block.sections.push_back(std::move(s));
        }
    if (const juce::Array<juce::var>* order = member(value, "order").getArray())
        for (const juce::var& word : *order)
            if (word.isString())
                block.order.push_back(word.toString().toStdString());
    block.fillBand = intList(member(value, "fill_band"));
    return block;
}

} // namespace corvel::ui
