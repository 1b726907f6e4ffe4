#pragma once
// One plain-text log for every subsystem: "diagnostics.log" in the app-data folder.
// Lines never carry an API key or any other secret.

#include <juce_core/juce_core.h>

namespace corvel::diagnostics
{
/** Appends "<local time>  <text>\n" under the process-wide log lock, rotating the file to
    "diagnostics-previous.log" first when it has grown past 1 MiB. Never fails loudly. */
void log(const juce::String& text);

/** log, but only the first time this process asks for this exact text: for files read again
    and again, whose fault needs saying once. */
void logOnce(const juce::String& text);

/** The current log (not the previous one), at most its last 4 MiB; empty when missing. */
juce::String readAll();

/** "---- Corvel <version> (<hostKind>, <arch>) on <system> · test hooks off". */
void logStartupHeader(const juce::String& hostKind);

/** The text logStartupHeader writes. */
juce::String startupHeader(const juce::String& hostKind);

juce::File logFile();
} // namespace corvel::diagnostics
