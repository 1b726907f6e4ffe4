// The late-block log line: the count since the last line, at most one line every 10 s, and a
// device that reopens (its count starts again at 0) neither hides nor repeats late blocks.

#include "corvel/rig/LateBlockLog.h"

#include <gtest/gtest.h>

namespace
{
struct Step
{
    int deviceCount;
    int64_t nowMs;
    const char* line; // expected, "" for none
    int64_t total;
};
} // namespace

TEST(LateBlockLog, LogsTheCountSinceTheLastLineAtMostEveryTenSeconds)
{
    const Step steps[] = {
        { 0, 1000, "", 0 },                     // nothing late: no line
        { -1, 1500, "", 0 },                    // a device that counts none
        { 3, 2000, "audio: 3 late blocks", 3 }, // the first ones at once
        { 5, 5000, "", 5 },                     // within 10 s: counted, held back
        { 9, 11999, "", 9 },
        { 9, 12000, "audio: 6 late blocks", 9 },  // 10 s on: everything since the last line
        { 9, 40000, "", 9 },                      // quiet: no line however long it has been
        { 2, 41000, "audio: 2 late blocks", 11 }, // the device reopened and counts from 0
        { 1, 45000, "", 12 },                     // reopened again within 10 s
        { 1, 51000, "audio: 1 late blocks", 12 },
    };
    corvel::LateBlockLog log;
    for (const auto& s : steps)
    {
        EXPECT_EQ(log.update(s.deviceCount, s.nowMs), juce::String(s.line)) << s.nowMs;
        EXPECT_EQ(log.total(), s.total) << s.nowMs;
    }
}
