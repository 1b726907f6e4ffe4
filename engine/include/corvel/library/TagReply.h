#pragma once
// Reading the AI tagger's reply into one answer per file of the batch. Models do not always keep
// to the asked form, so an object keyed by file number, a list of items and an object holding an
// "items" or "i" list all read the same, with prose or a code fence around them and with short or
// long key names. Nothing here fails loudly: what cannot be read is simply not answered. Pure
// functions; the tagger's workers call them at once, each on its own reply.

#include "corvel/library/TagAnswer.h"
#include "corvel/project/JsonReader.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
struct UserVocab;

/** One item of a reply, flattened to texts. */
struct AnswerItem
{
    int32_t n = 0; // the file number, 1-based as in the batch text
    std::vector<std::pair<std::string, std::vector<std::string>>> fields; // keys lower-cased; values never empty
};

/** Exactly `count` answers (none for 0 or less); entry i is file i + 1. */
std::vector<TagAnswer> readTagAnswers(std::string_view reply, int count, const UserVocab& vocab);

/** The numbered items of a reply; none when it holds no readable value. */
std::vector<AnswerItem> readAnswerItems(std::string_view reply);

AnswerItem flattenItem(const JsonValue& item, int defaultNumber);

TagAnswer readTagAnswer(const AnswerItem& item, const UserVocab& vocab);

/** The first value of the first name that is present, trimmed; unset when it is empty or a null
    word ("null", "unknown", "none", "-"). A null word stops the search. */
std::optional<std::string> answerValue(const AnswerItem& item, std::initializer_list<std::string_view> names);

/** "Am", "F#", "Bbmaj", "c# minor", "D_Major"; false for anything else (Am7, H, a mode). */
bool splitKey(std::string_view text, std::string& root, std::string& scale);

/** The text without leading and trailing white space. */
std::string trimmed(std::string_view text);
} // namespace corvel::library
