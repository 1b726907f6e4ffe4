// The executive producer's answer, read part by part: the target, the genre sheet, swing and
// energy, the progression, the slots, the musician's request merged over them, the heroes and the
// song.

#include "corvel/ai/AiProducer.h"

#include "ReplyJson.h"

#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/FencedBlocks.h"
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
using Sheet = AiProducer::Sheet;

constexpr int kMaxIntent = 200; // characters

std::string genreOfSheet(const std::string& name) { return canonicalGenre(parseSheetBlock(genreSheet(name)).appGenre); }

/** Tempo, root, scale, genres and folder over `t`, which starts as the asked `target`; the mood
    stands in for a scale that is missing or still the asked one, and a folder is only ever the
    answer's. */
void readTarget(const juce::var& v, const Target& target, const std::vector<LibraryFolder>* folders, Target& t)
{
    const double tempo = AiProducer::numberOf(v, "tempo", AiProducer::numberOf(v, "bpm", 0));
    if (tempo >= 50 && tempo <= 200)
        t.bpm = int(std::lround(tempo));
    if (const auto text = AiProducer::textOf(v, "root"))
        if (auto root = AiProducer::readRoot(*text))
            t.root = std::move(root);
    if (const auto text = AiProducer::textOf(v, "scale"))
        if (auto scale = AiProducer::readScale(*text))
            t.scale = std::move(scale);
    if (! t.scale || t.scale == target.scale)
        if (const auto text = AiProducer::textOf(v, "mood"))
            if (auto scale = AiProducer::readScale(*text))
                t.scale = std::move(scale);
    if (const auto text = AiProducer::textOf(v, "genre"))
        if (std::string genre = canonicalGenre(text->toStdString()); ! genre.empty())
            t.genre = genre;
    if (const auto text = AiProducer::textOf(v, "genre2"))
        if (std::string genre = canonicalGenre(text->toStdString()); ! genre.empty() && genre != t.genre)
            t.genre2 = genre;
    t.folder.reset();
    if (const auto text = AiProducer::textOf(v, "folder"))
        if (const auto folder = AiProducer::resolveFolder(*text, folders))
            t.folder = std::make_pair(folder->name, folder->prefix);
}

/** The built-in sheet the answer names, else the target's genre's; a target without a genre
    takes the sheet's. Empty when neither says one. */
std::string readGenreSheet(const juce::var& v, Target& t)
{
    std::string sheetName;
    if (const auto text = AiProducer::textOf(v, "genre_sheet"))
    {
        const std::string name = text->trim().toLowerCase().toStdString();
        const auto names = genreSheetNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            sheetName = name;
    }
    if (sheetName.empty())
        sheetName = AiProducer::sheetForGenre(t.genre);
    if (! t.genre && ! sheetName.empty())
        if (std::string genre = genreOfSheet(sheetName); ! genre.empty())
            t.genre = genre;
    return sheetName;
}

/** Swing (the genre sheet's by default) and energy, each held to its range. */
void readSwingAndEnergy(const juce::var& v, Sheet& sheet)
{
    const int swingDefault = sheet.genreSheet.empty() ? 50 : parseSheetBlock(genreSheet(sheet.genreSheet)).swing;
    sheet.swing = std::clamp(AiProducer::intOf(v, "swing", swingDefault), 50, 66);
    sheet.energy = std::clamp(AiProducer::intOf(v, "energy", 3), 1, 5);
}

struct SlotInstrument
{
    int instrument = -1;
    std::string own; // the musician's word for it, or empty
};

/** One of the eighteen instruments, or the musician's own word with the one it stands for. */
std::optional<SlotInstrument> readSlotInstrument(const juce::String& word, const UserVocab* vocab)
{
    if (const int instrument = AiProducer::instrumentFromWord(word); instrument >= 0)
        return SlotInstrument{ instrument, {} };
    const UserInstrument* match = AiProducer::matchOwnInstrument(word, vocab);
    if (match == nullptr || match->parent < 0 || match->parent >= kInstrumentCount)
        return std::nullopt;
    return SlotInstrument{ match->parent, match->name };
}

/** The rest of a slot item once its instrument is known: style words the library holds (at most
    kMaxSlotStyleTags), role, folder and intent (or brief). */
void readSlot(const juce::var& item, const SlotInstrument& chosen, int strip,
              const std::vector<std::string>* instrumentStyles, const std::vector<LibraryFolder>* folders, Sheet& sheet)
{
    SlotAsk& slot = sheet.slots[size_t(strip)];
    slot.instrument = chosen.instrument;
    slot.userInstrument = chosen.own;
    std::vector<std::string> styles = AiProducer::canonicalStyles(AiProducer::wordList(item, "style"));
    if (instrumentStyles != nullptr)
        styles = AiProducer::keepHeldStyles(styles, instrumentStyles[chosen.instrument]);
    if (styles.size() > size_t(kMaxSlotStyleTags))
        styles.resize(size_t(kMaxSlotStyleTags));
    slot.styleWords = std::move(styles);
    sheet.roles[size_t(strip)] = AiProducer::roleOf(chosen.instrument);
    if (const auto text = AiProducer::textOf(item, "folder"))
        if (const auto folder = AiProducer::resolveFolder(*text, folders))
            slot.folder = std::make_pair(folder->name, folder->prefix);
    auto intent = AiProducer::textOf(item, "intent");
    if (! intent)
        intent = AiProducer::textOf(item, "brief");
    if (intent)
        sheet.intents[size_t(strip)] = intent->substring(0, kMaxIntent);
}

/** The first eight items of "slots", each on the strip it names (else its place) unless a
    strip's first item took it. How many strips came out with an instrument. */
int readSlots(const juce::Array<juce::var>& items, const UserVocab* vocab,
              const std::vector<std::string>* instrumentStyles, const std::vector<LibraryFolder>* folders, Sheet& sheet)
{
    int planned = 0;
    for (int k = 0; k < std::min(items.size(), kCreateStrips); ++k)
    {
        const juce::var& item = items.getReference(k);
        const auto word = AiProducer::textOf(item, "instrument");
        if (! word)
            continue;
        int strip = AiProducer::intOf(item, "slot", k);
        if (strip < 0 || strip >= kCreateStrips)
            strip = k;
        if (sheet.slots[size_t(strip)].instrument >= 0)
            continue; // the first item for a strip wins
        const auto chosen = readSlotInstrument(*word, vocab);
        if (! chosen)
            continue;
        readSlot(item, *chosen, strip, instrumentStyles, folders, sheet);
        ++planned;
    }
    return planned;
}

/** The request over the answer: kept tempo and key, strips left out, strips that keep their
    sample for new notes, pinned instruments and families. How many strips have an instrument. */
int mergeRequest(const AiProducer::Request& request, const Target& target, Sheet& sheet)
{
    Target& t = sheet.target;
    const CreateSettings& create = request.create;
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
        const int held = request.stripInstruments[size_t(i)];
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
                role = AiProducer::roleOf(held);
        }
        else if (s.instrument >= 0)
        {
            slot.exact = true;
            if (slot.instrument != s.instrument || slot.userInstrument != s.userInstrument)
            {
                slot.instrument = s.instrument;
                slot.userInstrument = s.userInstrument;
                role = AiProducer::roleOf(s.instrument);
            }
        }
        else if (s.family >= 0 && s.family < kFamilyCount
                 && (slot.instrument < 0 || familyOf(slot.instrument) != s.family))
        {
            slot.instrument = kFamilies[s.family].defaultInstrument;
            slot.userInstrument.clear();
            role = AiProducer::roleOf(slot.instrument);
        }
    }
    return int(
        std::count_if(sheet.slots.begin(), sheet.slots.end(), [](const SlotAsk& s) { return s.instrument >= 0; }));
}

/** The hero and second hero, each only on a strip with an instrument and never the same; a lone
    second hero becomes the hero. */
void readHeroes(const juce::var& v, Sheet& sheet)
{
    int hero = AiProducer::intOf(v, "hero", -1);
    int hero2 = AiProducer::intOf(v, "hero2", -1);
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
}

/** The answer's "song" block made into the song over the asked sections, the pinned energies,
    the sheet's form and the strips with an instrument. */
SongSheet readSong(const juce::var& v, int keyRoot, const CreateSettings& create, const Sheet& sheet)
{
    StripFlags used{};
    for (int i = 0; i < kCreateStrips; ++i)
        used[size_t(i)] = sheet.slots[size_t(i)].instrument >= 0;
    return makeSongSheet(AiProducer::readSongBlock(member(v, "song"), keyRoot), create.sections, create.energies,
                         sheet.form, used);
}
} // namespace

std::string AiProducer::sheetForGenre(const std::optional<std::string>& genre)
{
    if (! genre)
        return {};
    for (const std::string& name : genreSheetNames())
        if (genreOfSheet(name) == *genre)
            return name;
    return {};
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
    readTarget(v, target, folders, sheet.target);
    sheet.genreSheet = readGenreSheet(v, sheet.target);
    if (! sheet.target.bpm && ! sheet.target.genre && sheet.genreSheet.empty())
        return sheet;

    readSwingAndEnergy(v, sheet);
    const int keyRoot = sheet.target.root ? pitchClass(*sheet.target.root) : -1;
    sheet.progression = readProgression(member(v, "progression"), keyRoot);

    const juce::Array<juce::var>* items = member(v, "slots").getArray();
    if (items == nullptr)
        return sheet;
    int planned = readSlots(*items, vocab, instrumentStyles, folders, sheet);
    if (request != nullptr)
        planned = mergeRequest(*request, target, sheet);
    readHeroes(v, sheet);

    if (! sheet.genreSheet.empty())
        sheet.form = parseFormBlock(genreSheet(sheet.genreSheet));
    if (request != nullptr && request->create.song)
        sheet.song = readSong(v, keyRoot, request->create, sheet);
    sheet.ok = planned > 0;
    return sheet;
}
} // namespace corvel::ui
