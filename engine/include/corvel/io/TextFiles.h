#pragma once

// Writing settings and tables so that a failed write never leaves a truncated file behind:
// the text goes into a sibling first, which then replaces the target in one rename.

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <string_view>

namespace corvel::io
{
/** Every "\n" becomes "\r\n"; a "\r\n" already there stays one "\r\n". */
juce::String toCrlf(const juce::String& text);

/** The same on bytes, for tables whose bytes must reach the disk exactly as they are. */
std::string toCrlf(std::string_view bytes);

/** Writes `bytes` as the whole of `file` (a new file, or one replaced in place): true only when
    every byte reached it; otherwise false and `file` removed. */
bool writeWhole(const juce::File& file, std::string_view bytes);

/** writeWhole that makes the bytes reach the disk before it returns true: a file that a rename
    is to put in another's place next, so that a power cut cannot leave the name on an empty file. */
bool writeWholeDurably(const juce::File& file, std::string_view bytes);

/** writeBytesReplacing that survives a power cut: the bytes reach the disk before the rename,
    and the rename reaches it after (the folder is synced). */
bool writeBytesDurably(const juce::File& target, std::string_view bytes);

/** Writes `text` as UTF-8 without a byte-order mark into `sibling`, then moves it over
    `target`. Creates the target's folder when missing. Returns false, with the old target
    untouched and the sibling removed, when any step fails. */
bool writeTextReplacing(const juce::File& target, const juce::String& text, const juce::File& sibling);

/** The same through a hidden temporary file beside the target (juce::TemporaryFile). */
bool writeTextReplacing(const juce::File& target, const juce::String& text);

/** The same for bytes written as they are. */
bool writeBytesReplacing(const juce::File& target, std::string_view bytes, const juce::File& sibling);
bool writeBytesReplacing(const juce::File& target, std::string_view bytes);

/** Hands each part of a file's bytes, in order, to the writer it is given; false to give up. */
using PartWriter = std::function<bool(std::string_view)>;

/** writeBytesReplacing for bytes made part by part: each part goes to the hidden temporary file
    as it comes (a large table is never held whole), the file reaches the disk, then it replaces
    the target, and the rename reaches the disk too. False, with the target untouched, when
    `produce` or any write fails. */
bool writePartsReplacing(const juce::File& target, const std::function<bool(const PartWriter&)>& produce);
} // namespace corvel::io
