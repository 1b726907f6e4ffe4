#include "corvel/ai/AiProducer.h"

#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/FencedBlocks.h"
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

constexpr int kMaxChords = 8;
constexpr int kMaxIntent = 200;     // characters
constexpr int kMaxJsonNesting = 64; // a model's answer needs far fewer levels than a project

const juce::var& member(const juce::var& object, const char* key)
{
    static const juce::var none;
    if (juce::DynamicObject* dynamic = object.getDynamicObject())
        if (const juce::var* v = dynamic->getProperties().getVarPointer(juce::Identifier(key)))
            return *v;
    return none;
}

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

std::string genreOfSheet(const std::string& name) { return canonicalGenre(parseSheetBlock(genreSheet(name)).appGenre); }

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

std::string AiProducer::sheetForGenre(const std::optional<std::string>& genre)
{
    if (! genre)
        return {};
    for (const std::string& name : genreSheetNames())
        if (genreOfSheet(name) == *genre)
            return name;
    return {};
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

AiProducer::Sheet AiProducer::parseMasterReply(const juce::String& reply, const Target& target, const Request* request,
                                               const UserVocab* vocab, const std::vector<std::string>* instrumentStyles,
                                               const std::vector<LibraryFolder>* folders)
{
    Sheet sheet;
    sheet.target = target;
    const juce::var v = project::parseReplyJson(reply, kMaxJsonNesting);
    if (v.getDynamicObject() == nullptr)
        return sheet;
    Target& t = sheet.target;

    const double tempo = numberOf(v, "tempo", numberOf(v, "bpm", 0));
    if (tempo >= 50 && tempo <= 200)
        t.bpm = int(std::lround(tempo));
    if (const auto text = textOf(v, "root"))
        if (auto root = readRoot(*text))
            t.root = std::move(root);
    if (const auto text = textOf(v, "scale"))
        if (auto scale = readScale(*text))
            t.scale = std::move(scale);
    if (! t.scale || t.scale == target.scale)
        if (const auto text = textOf(v, "mood"))
            if (auto scale = readScale(*text))
                t.scale = std::move(scale);
    if (const auto text = textOf(v, "genre"))
        if (std::string genre = canonicalGenre(text->toStdString()); ! genre.empty())
            t.genre = genre;
    if (const auto text = textOf(v, "genre2"))
        if (std::string genre = canonicalGenre(text->toStdString()); ! genre.empty() && genre != t.genre)
            t.genre2 = genre;
    t.folder.reset();
    if (const auto text = textOf(v, "folder"))
        if (const auto folder = resolveFolder(*text, folders))
            t.folder = std::make_pair(folder->name, folder->prefix);

    if (const auto text = textOf(v, "genre_sheet"))
    {
        const std::string name = text->trim().toLowerCase().toStdString();
        const auto names = genreSheetNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            sheet.genreSheet = name;
    }
    if (sheet.genreSheet.empty())
        sheet.genreSheet = sheetForGenre(t.genre);
    if (! t.genre && ! sheet.genreSheet.empty())
        if (std::string genre = genreOfSheet(sheet.genreSheet); ! genre.empty())
            t.genre = genre;
    if (! t.bpm && ! t.genre && sheet.genreSheet.empty())
        return sheet;

    const int swingDefault = sheet.genreSheet.empty() ? 50 : parseSheetBlock(genreSheet(sheet.genreSheet)).swing;
    sheet.swing = std::clamp(intOf(v, "swing", swingDefault), 50, 66);
    sheet.energy = std::clamp(intOf(v, "energy", 3), 1, 5);
    const int keyRoot = t.root ? pitchClass(*t.root) : -1;
    sheet.progression = readProgression(member(v, "progression"), keyRoot);

    const juce::Array<juce::var>* items = member(v, "slots").getArray();
    if (items == nullptr)
        return sheet;
    int planned = 0;
    for (int k = 0; k < std::min(items->size(), kCreateStrips); ++k)
    {
        const juce::var& item = items->getReference(k);
        const auto word = textOf(item, "instrument");
        if (! word)
            continue;
        int strip = intOf(item, "slot", k);
        if (strip < 0 || strip >= kCreateStrips)
            strip = k;
        SlotAsk& slot = sheet.slots[size_t(strip)];
        if (slot.instrument >= 0)
            continue; // the first item for a strip wins
        int instrument = instrumentFromWord(*word);
        std::string own;
        if (instrument < 0)
        {
            const UserInstrument* match = matchOwnInstrument(*word, vocab);
            if (match == nullptr || match->parent < 0 || match->parent >= kInstrumentCount)
                continue;
            instrument = match->parent;
            own = match->name;
        }
        slot.instrument = instrument;
        slot.userInstrument = own;
        std::vector<std::string> styles = canonicalStyles(wordList(item, "style"));
        if (instrumentStyles != nullptr)
            styles = keepHeldStyles(styles, instrumentStyles[instrument]);
        if (styles.size() > size_t(kMaxSlotStyleTags))
            styles.resize(size_t(kMaxSlotStyleTags));
        slot.styleWords = std::move(styles);
        sheet.roles[size_t(strip)] = roleOf(instrument);
        if (const auto text = textOf(item, "folder"))
            if (const auto folder = resolveFolder(*text, folders))
                slot.folder = std::make_pair(folder->name, folder->prefix);
        auto intent = textOf(item, "intent");
        if (! intent)
            intent = textOf(item, "brief");
        if (intent)
            sheet.intents[size_t(strip)] = intent->substring(0, kMaxIntent);
        ++planned;
    }
    int hero = intOf(v, "hero", -1);
    int hero2 = intOf(v, "hero2", -1);

    if (request != nullptr)
    {
        const CreateSettings& create = request->create;
        if (create.keepBpm)
            t.bpm = target.bpm;
        if (create.keepKey)
        {
            t.root = target.root;
            t.scale = target.scale;
        }
        for (int i = 0; i < kCreateStrips; ++i)
        {
            const CreateSettings::Slot& s = create.slots[size_t(i)];
            const int held = request->stripInstruments[size_t(i)];
            SlotAsk& slot = sheet.slots[size_t(i)];
            int& role = sheet.roles[size_t(i)];
            if (! s.on || s.mode == CreateMode::Rnd || (s.mode == CreateMode::Midi && held < 0))
            {
                slot.instrument = -1;
                role = -1;
                sheet.kept[size_t(i)] = true;
            }
            else if (s.mode == CreateMode::Midi)
            {
                slot.instrument = held;
                sheet.notesOnly[size_t(i)] = true;
                if (role < 0)
                    role = roleOf(held);
            }
            else if (s.instrument >= 0)
            {
                slot.exact = true;
                if (slot.instrument != s.instrument || slot.userInstrument != s.userInstrument)
                {
                    slot.instrument = s.instrument;
                    slot.userInstrument = s.userInstrument;
                    role = roleOf(s.instrument);
                }
            }
            else if (s.family >= 0 && s.family < kFamilyCount
                     && (slot.instrument < 0 || familyOf(slot.instrument) != s.family))
            {
                slot.instrument = kFamilies[s.family].defaultInstrument;
                slot.userInstrument.clear();
                role = roleOf(slot.instrument);
            }
        }
        planned = int(
            std::count_if(sheet.slots.begin(), sheet.slots.end(), [](const SlotAsk& s) { return s.instrument >= 0; }));
    }

    auto plannedStrip
        = [&](int strip) { return strip >= 0 && strip < kCreateStrips && sheet.slots[size_t(strip)].instrument >= 0; };
    if (! plannedStrip(hero))
        hero = -1;
    if (! plannedStrip(hero2) || hero2 == hero)
        hero2 = -1;
    if (hero < 0 && hero2 >= 0)
        std::swap(hero, hero2);
    sheet.hero = hero;
    sheet.hero2 = hero2;

    if (! sheet.genreSheet.empty())
        sheet.form = parseFormBlock(genreSheet(sheet.genreSheet));
    if (request != nullptr && request->create.song)
    {
        StripFlags used{};
        for (int i = 0; i < kCreateStrips; ++i)
            used[size_t(i)] = sheet.slots[size_t(i)].instrument >= 0;
        sheet.song = makeSongSheet(readSongBlock(member(v, "song"), keyRoot), request->create.sections,
                                   request->create.energies, sheet.form, used);
    }
    sheet.ok = planned > 0;
    return sheet;
}
} // namespace corvel::ui
