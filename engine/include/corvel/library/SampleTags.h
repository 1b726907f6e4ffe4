#pragma once
// One sample of the library and what is known about it, each value with a confidence and the
// place it came from, so that later analysis can tell the musician's choices from guesses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
struct UserVocab;
struct TagAnswer;
struct AudioMeasure;
struct Target;
struct SlotAsk;
struct PathTokens;
class VocabMatcher;

// The names are the words of the tags table's "sources" column; the values are stored.
enum class TagSource : int32_t
{
    none = 0, // written "default": nothing has said anything
    folder = 1,
    filename = 2,
    duration = 3,
    ai = 4,
    user = 5,
    audio = 6,
};

/** "default", "folder", ... as in the tags table; "?" for a value outside the enumeration. */
std::string_view sourceName(TagSource source);

/** True, with `out` set, when `name` is exactly one of the seven source names. */
bool parseSource(std::string_view name, TagSource& out);

template <typename T>
struct TagField
{
    std::optional<T> value;
    float confidence = 0.0f;
    TagSource source = TagSource::none;

    /** The musician's edit: an unchanged value keeps the field as it is, so an untouched field
        keeps its source; any change makes it the musician's (a cleared field included). */
    void setByUser(const std::optional<T>& newValue)
    {
        if (newValue == value)
            return;
        value = newValue;
        confidence = newValue ? 1.0f : 0.0f;
        source = TagSource::user;
    }

    /** A field read from the tags table: the confidence tells a name's word from a model's guess
        until the "sources" column says better. */
    static TagField fromCsv(const std::optional<T>& v, float conf)
    {
        TagField f;
        if (! v || ! (conf > 0.0f))
            return f;
        f.value = v;
        f.confidence = conf;
        f.source = conf >= 0.8f ? TagSource::filename : TagSource::ai;
        return f;
    }

    bool isUserSet() const { return source == TagSource::user; }

    /** Known well enough that no other source may overwrite it: the musician's, or at 0.9 or more. */
    bool isProtected() const { return value && (isUserSet() || confidence >= 0.9f); }

    bool operator==(const TagField& o) const
    {
        return value == o.value && confidence == o.confidence && source == o.source;
    }
    bool operator!=(const TagField& o) const { return ! (*this == o); }
};

/** A field holding a value, as the parser, the tagger and the tests make them. */
template <typename T>
TagField<T> tagField(T value, float confidence, TagSource source)
{
    TagField<T> f;
    f.value = std::move(value);
    f.confidence = confidence;
    f.source = source;
    return f;
}

struct SampleTags
{
    std::string path;             // key form: backslashes turned into slashes; never empty in an index
    TagField<int32_t> kind;       // 0 loop, anything else one-shot
    TagField<int32_t> bpm;        // whole beats per minute, above 0
    TagField<std::string> root;   // a pitch name such as C or F#
    TagField<std::string> scale;  // one of kScales
    TagField<int32_t> voicing;    // 0 mono, anything else poly
    TagField<int32_t> instrument; // 0 to 17 into kInstruments
    TagField<std::string> userInstrument;
    TagField<std::string> genre;
    TagField<std::string> genre2;
    TagField<std::string> style; // up to five style words joined by single blanks
    TagField<std::string> notes;
    int32_t asked = 0; // how often the AI tagger asked the model about this row

    /** The part of the path after its last slash or backslash. */
    std::string fileName() const;

    /** The words of the style field. */
    std::vector<std::string> styleWords() const;

    /** The same words handed to `fn` one by one as views into the field, nothing copied. */
    template <typename Fn>
    void forEachStyleWord(Fn&& fn) const
    {
        if (! style.value)
            return;
        const std::string_view text = *style.value;
        for (size_t start = 0; start < text.size();)
        {
            auto end = text.find(' ', start);
            if (end == std::string_view::npos)
                end = text.size();
            if (end > start)
                fn(text.substr(start, end - start));
            start = end + 1;
        }
    }

    /** Semitones (-6 to +5) that bring the root to C the nearest way; 0 for drums or no root. */
    int semitonesToC() const;

    /** "Am", "Cmaj", the root alone without a scale, or empty without a root. */
    std::string keyShort() const;

    /** Fills instrument, voicing, user instrument, genres and style from the musician's words
        found in the path; never overwrites a value (style words merge) or a user-set field.
        True when the row changed. */
    bool applyUserVocab(const UserVocab& vocab);
    /** The same with the words of this row's path already read (tokenizePath of path). */
    bool applyUserVocab(const UserVocab& vocab, const PathTokens& tokens);
    /** The same through a matcher built once for many rows. */
    bool applyUserVocab(const VocabMatcher& matcher, const PathTokens& tokens);

    /** Clears a user instrument the vocabulary no longer has under the row's instrument. */
    bool dropStaleUserInstrument(const UserVocab& vocab);

    /** Merges the AI tagger's answer into every field that is not protected (confidence 0.8,
        source ai). */
    void applyAnswer(const TagAnswer& answer);

    /** Copies every field of `other` that the musician set, and raises asked to other's.
        True when a field was copied. */
    bool takeUserFields(const SampleTags& other);

    /** The model was asked about the row at least twice. */
    bool askedTwice() const { return asked >= 2; }

    /** Brings a stored row up to the current parser for style, instrument and voicing, where the
        musician has not claimed them. True when the row changed. */
    bool refreshFromName();
    /** The same with the words of this row's path already read (tokenizePath of path). */
    bool refreshFromName(const PathTokens& tokens);

    /** Without a kind: one-shot below 1 s, loop above 4 s (confidence 0.65, source duration). */
    void kindFromDuration(double seconds);

    /** Without a kind: the length rule, then the tail's level against the peak (0.6, audio). */
    void kindFromAudio(const AudioMeasure& measure);

    /** How well the row fits a brief and one strip's request; below 0 it must not be offered. */
    float score(const Target& target, const SlotAsk& slot) const;

    /** The lower-case word occurs in the notes or the path, both lower-cased (ASCII). */
    bool mentions(std::string_view lowerWord) const;

    /** The word is one of the row's style words. */
    bool hasStyleWord(std::string_view word) const;

    /** The genre term of the score for genre g. */
    float genreWeight(std::string_view genre) const;

    /** A dialog's answer onto the row as it is now: every field `edited` holds differently from
        `opened` (the row the dialog showed) is taken; every other field stays as it is here. */
    void takeEdits(const SampleTags& opened, const SampleTags& edited);
    /** Takes from `stored` every field the musician set that this row does not set itself. */
    void keepUserFields(const SampleTags& stored);

    bool operator==(const SampleTags& o) const;
    bool operator!=(const SampleTags& o) const { return ! (*this == o); }
};
} // namespace corvel::library
