#include "corvel/project/PlayerDrag.h"

#include <gtest/gtest.h>

namespace project = corvel::project;

TEST(PlayerDrag, DescriptionCarriesKindPlayerAndUnsignedColour)
{
    const auto d = project::playerDragDescription(13, 0xff112233u);
    const auto& props = d.getDynamicObject()->getProperties();
    ASSERT_EQ(props.size(), 3);
    EXPECT_EQ(props.getName(0).toString(), "kind");
    EXPECT_EQ(props.getName(1).toString(), "player");
    EXPECT_EQ(props.getName(2).toString(), "colour");
    EXPECT_EQ(d["kind"].toString(), "corvel.player");
    EXPECT_TRUE(d["colour"].isInt64());
    EXPECT_EQ((juce::int64) d["colour"], (juce::int64) 0xff112233u);
    EXPECT_TRUE(project::isPlayerDrag(d));
    EXPECT_EQ(project::draggedPlayer(d), 13);
    EXPECT_EQ(project::draggedColour(d), 0xff112233u);

    // The same through JSON text, as a test hook might hand it over.
    const auto parsed = juce::JSON::parse(juce::JSON::toString(d));
    EXPECT_EQ(project::draggedColour(parsed), 0xff112233u);
}

TEST(PlayerDrag, OtherDescriptionsAreNoPlayerDrag)
{
    auto* other = new juce::DynamicObject();
    other->setProperty("kind", "corvel.sample");
    other->setProperty("player", 2);
    const juce::var cases[] = { juce::var(other), juce::var(juce::Array<juce::var>{ "corvel.player" }),
                                juce::var("corvel.player"), juce::var(7), juce::var() };
    for (const auto& d : cases)
    {
        EXPECT_FALSE(project::isPlayerDrag(d));
        EXPECT_EQ(project::draggedPlayer(d), -1);
    }
    EXPECT_EQ(project::draggedColour(juce::var("corvel.player")), 0u);
}
