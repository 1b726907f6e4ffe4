// A process whose first look for LAME finds a library that lacks one function: MP3 is then
// not offered for the whole run, and an encoding says why.

#include "TestWav.h"

#include "corvel/audio/Mp3Encoder.h"

#include <gtest/gtest.h>

namespace
{
TEST(Mp3WithoutLame, AnIncompleteLibraryCountsAsNotInstalled)
{
    EXPECT_EQ(corvel::lameApi(CORVEL_INCOMPLETE_LAME), nullptr);
    EXPECT_FALSE(corvel::isMp3Available());
    // The first answer holds for the process, whatever path a later call names.
    EXPECT_EQ(corvel::lameApi("/usr/lib/x86_64-linux-gnu/libmp3lame.so.0"), nullptr);

    juce::TemporaryFile wav(".wav"), mp3(".mp3");
    ASSERT_TRUE(corvel::test::writeSineWav(wav.getFile(), 48000, 2, 4800));
    EXPECT_EQ(corvel::encodeMp3(wav.getFile(), mp3.getFile()),
              "The MP3 encoder (LAME) is not installed with this copy.");
    EXPECT_FALSE(mp3.getFile().exists());
}
} // namespace
