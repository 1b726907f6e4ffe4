// Which starts run on their own beside a copy already running with the same app-data folder.

#include "StartRoads.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
bool onItsOwn(const std::map<std::string, std::string>& set)
{
    return corvel::startsOnItsOwn([&](const char* name) -> const char* {
        const auto found = set.find(name);
        return found == set.end() ? nullptr : found->second.c_str();
    });
}

TEST(StartRoads, JobsAndTheSecondInstanceSwitchRunOnTheirOwnEverythingElseHandsOver)
{
    struct Case
    {
        std::map<std::string, std::string> set;
        bool own;
    };
    const Case cases[] = {
        { {}, false },
        { { { "CORVEL_SECOND_INSTANCE", "" } }, true }, // any value, the empty one too
        { { { "CORVEL_AI_DRY", "1" } }, true },
        { { { "CORVEL_AI_DRY", "" } }, false }, // an empty one takes the window's road
        { { { "CORVEL_PROMPT_DUMP", "/music" } }, true },
        { { { "CORVEL_TAG_BENCH", "gpt-4.1" } }, true },
        { { { "CORVEL_RENDER", "2" } }, true },
        { { { "CORVEL_CREATE_RENDER", "midi" } }, true },
        { { { "CORVEL_BOUNCE", "2:/tmp/take.wav" } }, true },
        { { { "CORVEL_SETTINGS", "3" }, { "CORVEL_OPEN", "/music/song.corvel" } }, false },
        { { { "CORVEL_SAMPLE_META", "1:house" } }, false },
    };
    for (const auto& c : cases)
    {
        std::string names;
        for (const auto& [name, value] : c.set)
            names += name + "=" + value + " ";
        EXPECT_EQ(onItsOwn(c.set), c.own) << names;
    }
}
} // namespace
