#include "corvel/library/CanonicalWords.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/SampleTags.h"
#include "corvel/library/TagAnswer.h"
#include "corvel/library/Voicing.h"
#include "corvel/library/WordTables.h"

namespace corvel::library
{
namespace
{
constexpr float kAnswerConfidence = 0.8f;

template <typename T>
void takeAnswer(TagField<T>& f, T value)
{
    f.value = std::move(value);
    f.confidence = kAnswerConfidence;
    f.source = TagSource::ai;
}

template <typename T>
bool mayTake(const TagField<T>& f)
{
    return ! f.isProtected();
}

} // namespace

void SampleTags::applyAnswer(const TagAnswer& answer)
{
    auto plain = [](auto& field, const auto& value) {
        if (value && mayTake(field))
            takeAnswer(field, *value);
    };
    plain(kind, answer.kind);
    plain(bpm, answer.bpm);
    plain(root, answer.root);
    plain(scale, answer.scale);

    const bool validInstrument = answer.instrument && *answer.instrument >= 0 && *answer.instrument < kInstrumentCount;
    if (validInstrument)
    {
        if (mayTake(instrument))
            takeAnswer(instrument, *answer.instrument);
        if (answer.userInstrument && instrument.value == answer.instrument && mayTake(userInstrument))
            takeAnswer(userInstrument, *answer.userInstrument);
    }

    if (answer.voicing && mayTake(voicing))
        takeAnswer(voicing, *answer.voicing);
    else if (instrument.source == TagSource::ai && mayTake(voicing) && answer.instrument && instrument.value)
        if (const auto v = voicingOf(*instrument.value))
            takeAnswer(voicing, v->voicing);

    if (answer.genre && mayTake(genre))
        if (auto g = canonicalGenre(*answer.genre); ! g.empty())
            takeAnswer(genre, std::move(g));
    if (answer.genre2 && mayTake(genre2))
        if (auto g = canonicalGenre(*answer.genre2); ! g.empty() && genre.value != g)
            takeAnswer(genre2, std::move(g));

    if (! answer.style.empty() && mayTake(style))
    {
        auto words = styleWords();
        words.insert(words.end(), answer.style.begin(), answer.style.end());
        if (auto text = styleText(words); ! text.empty())
            takeAnswer(style, std::move(text));
    }
    if (answer.notes && ! answer.notes->empty() && mayTake(notes))
        takeAnswer(notes, *answer.notes);
}

bool SampleTags::refreshFromName() { return ! path.empty() && refreshFromName(tokenizePath(path)); }

bool SampleTags::refreshFromName(const PathTokens& tokens)
{
    if (path.empty())
        return false;
    bool changed = false;

    if (! style.isUserSet())
    {
        const auto fresh = styleFromWords(tokens.file, tokens.folders);
        if (fresh.value)
        {
            if (style.value)
            {
                auto words = splitWords(*fresh.value);
                const auto own = styleWords();
                words.insert(words.end(), own.begin(), own.end());
                if (auto text = styleText(words); text != *style.value)
                {
                    style.value = std::move(text);
                    changed = true;
                }
            }
            else
            {
                style = fresh;
                changed = true;
            }
        }
    }
    if (! instrument.value && ! instrument.isUserSet())
    {
        const auto fresh = instrumentFromWords(tokens.file, tokens.folders);
        if (fresh.value)
        {
            instrument = fresh;
            changed = true;
        }
    }
    if (! voicing.value && ! voicing.isUserSet() && instrument.value)
        if (const auto v = voicingOf(*instrument.value))
        {
            voicing.value = v->voicing;
            voicing.confidence = v->confidence;
            voicing.source = TagSource::filename;
            changed = true;
        }
    return changed;
}
} // namespace corvel::library
