// The sample loader's hand-over under load: one thread asks for paths (some first, some with
// their analysis), looks results up, changes the decoder and clears, while the loader decodes
// and analyses beside it. Every result it hands back belongs to its path, every analysis to the
// sample it came with, nothing from before a clear survives it, and the loader is joined with
// work under way.

#include "WaitUntil.h"

#include "corvel/audio/SampleLoader.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using corvel::SampleLoader;
using State = SampleLoader::State;

namespace
{
/** The frames a path's fake sample has: its number, so a result can be checked against its path. */
int framesOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false).upToFirstOccurrenceOf(".", false, false).getIntValue() + 1;
}

/** Makes a sample without a file; every seventh path fails, with its name in the reason. */
SampleLoader::Decoded fakeDecode(const juce::File& file)
{
    SampleLoader::Decoded decoded;
    const int frames = framesOf(file.getFullPathName());
    if (frames % 7 == 0)
    {
        decoded.failure = file.getFileName() + " does not decode";
        return decoded;
    }
    decoded.sample = std::make_shared<const corvel::SampleData>(
        file.getFileNameWithoutExtension().toStdString(), file.getFullPathName().toStdString(),
        std::vector<float>((size_t) frames, 0.25f), std::vector<float>((size_t) frames, 0.25f), 48000.0f);
    decoded.analyse = [sample = decoded.sample] {
        std::this_thread::yield();
        return std::any(sample->numFrames);
    };
    return decoded;
}

std::string pathOf(int n) { return "/stress/loader/" + std::to_string(n) + ".wav"; }

/** A result is consistent with its path, whatever the moment it was looked at. */
void expectBelongs(const SampleLoader::Result& result, int n)
{
    const int frames = n + 1;
    switch (result.state)
    {
    case State::kLoaded:
        ASSERT_NE(result.sample, nullptr);
        EXPECT_EQ(result.sample->numFrames, frames);
        if (result.analysis.has_value())
        {
            ASSERT_NE(std::any_cast<int32_t>(&result.analysis), nullptr);
            EXPECT_EQ(std::any_cast<int32_t>(result.analysis), frames);
            EXPECT_FALSE(result.analysisWaiting);
        }
        break;
    case State::kFailed:
        EXPECT_EQ(frames % 7, 0);
        EXPECT_EQ(result.sample, nullptr);
        EXPECT_TRUE(result.failure.contains(juce::String(n) + ".wav"));
        break;
    case State::kWaiting:
    case State::kUnknown:
        EXPECT_EQ(result.sample, nullptr);
        EXPECT_FALSE(result.analysis.has_value());
        break;
    }
}
} // namespace

TEST(SampleLoaderStress, RequestsLookUpsAndClearsBesideTheDecodesAndAnalysesStayConsistent)
{
    constexpr int kPaths = 60;
    std::mt19937 random(20261229);
    for (int round = 0; round < 6; ++round)
    {
        SampleLoader loader(fakeDecode);
        uint64_t lastCount = 0;
        for (int step = 0; step < 4000; ++step)
        {
            const int n = (int) (random() % kPaths);
            const auto choice = random() % 100;
            if (choice < 45)
                loader.request(pathOf(n), random() % 4 == 0, random() % 2 == 0);
            else if (choice < 97)
                expectBelongs(loader.result(pathOf(n)), n);
            else if (choice < 99)
                loader.setDecode(fakeDecode);
            else
                loader.clear();
            const auto count = loader.finishedCount();
            EXPECT_GE(count, lastCount) << "the count only moves on";
            lastCount = count;
            if (HasFailure())
                return;
        }
        // Whatever came before, every path asked for now with its analysis ends loaded and
        // analysed, or failed.
        loader.clear();
        for (int n = 0; n < kPaths; ++n)
            loader.request(pathOf(n), n % 5 == 0, true);
        const auto settled = [&] {
            for (int n = 0; n < kPaths; ++n)
            {
                const auto result = loader.result(pathOf(n));
                if (result.state == State::kWaiting || result.analysisWaiting)
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(corvel::test::waitUntil(settled));
        for (int n = 0; n < kPaths; ++n)
        {
            const auto result = loader.result(pathOf(n));
            expectBelongs(result, n);
            EXPECT_EQ(result.state == State::kLoaded, result.analysis.has_value()) << n;
        }
        // The last round leaves the loader with work queued: it is joined as it goes.
        if (round == 5)
            for (int n = 0; n < kPaths; ++n)
                loader.request(pathOf(n + kPaths), false, true);
    }
}
