// The background sample loader: files decode on its own thread, never the caller's; a file
// that is gone or does not decode is reported as failed; clearing forgets the results, and a
// decode under way when the project changed is thrown away.

#include "TempFolder.h"
#include "TestWav.h"
#include "WaitUntil.h"

#include "corvel/audio/SampleLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using corvel::SampleLoader;
using State = SampleLoader::State;

namespace
{
/** Holds every decode until let go, and notes whether the caller's thread ever decoded. */
struct Gate
{
    std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> started{ 0 };
    std::atomic<bool> decodedOnCaller{ false };
    juce::StringArray order; // file names in the order their decodes began, under the lock

    SampleLoader::Decode decode()
    {
        return [this](const juce::File& file) {
            if (std::this_thread::get_id() == caller)
                decodedOnCaller = true;
            ++started;
            std::unique_lock<std::mutex> hold(lock);
            order.add(file.getFileName());
            changed.wait(hold, [this] { return open; });
            SampleLoader::Decoded decoded;
            decoded.sample = corvel::SampleData::load(file, decoded.failure);
            return decoded;
        };
    }
    void letGo()
    {
        const std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
};

State settle(SampleLoader& loader, const std::string& path)
{
    corvel::test::waitUntil([&] { return loader.state(path) != State::kWaiting; });
    return loader.state(path);
}
} // namespace

TEST(SampleLoader, DecodesOnItsOwnThreadAndSaysWhatDidNotLoad)
{
    const auto folder = corvel::test::makeTempFolder("corvel-loader");
    const auto wav = folder.getChildFile("tone.wav");
    ASSERT_TRUE(corvel::test::writeSineWav(wav, 48000.0, 2, 4800));
    const auto text = folder.getChildFile("notes.wav");
    ASSERT_TRUE(text.replaceWithText("not audio at all"));
    const std::string good = wav.getFullPathName().toStdString();
    const std::string gone = folder.getChildFile("gone.wav").getFullPathName().toStdString();
    const std::string bad = text.getFullPathName().toStdString();

    Gate gate;
    SampleLoader loader(gate.decode());
    EXPECT_EQ(loader.state(good), State::kUnknown);
    for (const auto& path : { good, gone, bad, std::string("relative.wav"), std::string() })
        loader.request(path);
    loader.request(good); // asked twice, decoded once
    EXPECT_EQ(loader.state(good), State::kWaiting) << "nothing is decoded on the caller's thread";
    EXPECT_EQ(loader.state("relative.wav"), State::kUnknown) << "only absolute paths are looked for";
    gate.letGo();

    corvel::SamplePtr sample;
    EXPECT_EQ(settle(loader, good), State::kLoaded);
    EXPECT_EQ(loader.state(good, &sample), State::kLoaded);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->numFrames, 4800);
    EXPECT_EQ(settle(loader, gone), State::kFailed);
    EXPECT_EQ(settle(loader, bad), State::kFailed);
    EXPECT_EQ(gate.started.load(), 3);
    EXPECT_FALSE(gate.decodedOnCaller.load());
    EXPECT_EQ(loader.finishedCount(), 3u);
    EXPECT_TRUE(loader.result(bad).failure.contains("notes.wav")) << "the decoder's own reason";

    loader.clear();
    EXPECT_EQ(loader.state(good), State::kUnknown);
    loader.request(good);
    EXPECT_EQ(settle(loader, good), State::kLoaded) << "a cleared path loads again when asked";
    folder.deleteRecursively();
}

TEST(SampleLoader, AFileAskedForFirstGoesAheadOfTheOnesWaiting)
{
    const auto folder = corvel::test::makeTempFolder("corvel-loader");
    auto path = [&folder](const char* name) {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 1, 480));
        return file.getFullPathName().toStdString();
    };
    const auto under = path("under.wav"), ahead1 = path("ahead1.wav"), ahead2 = path("ahead2.wav"),
               fired = path("fired.wav");
    {
        Gate gate;
        SampleLoader loader(gate.decode());
        loader.request(under);
        ASSERT_TRUE(corvel::test::waitUntil([&] { return gate.started.load() > 0; }));
        loader.request(ahead1);
        loader.request(ahead2);
        loader.request(fired, true);
        loader.request(ahead2, true); // moved up as well, and only once
        loader.request(under, true);  // under way already: nothing
        gate.letGo();
        for (const auto& p : { under, ahead1, ahead2, fired })
            EXPECT_EQ(settle(loader, p), State::kLoaded);
        const std::lock_guard<std::mutex> hold(gate.lock);
        EXPECT_EQ(gate.order.joinIntoString(" "), "under.wav ahead2.wav fired.wav ahead1.wav");
    }
    folder.deleteRecursively();
}

TEST(SampleLoader, ADecodeUnderWayWhenClearedIsThrownAway)
{
    const auto folder = corvel::test::makeTempFolder("corvel-loader");
    const auto wav = folder.getChildFile("tone.wav");
    ASSERT_TRUE(corvel::test::writeSineWav(wav, 48000.0, 1, 480));
    const std::string path = wav.getFullPathName().toStdString();
    {
        Gate gate;
        SampleLoader loader(gate.decode());
        loader.request(path);
        loader.request(folder.getChildFile("second.wav").getFullPathName().toStdString());
        ASSERT_TRUE(corvel::test::waitUntil([&] { return gate.started.load() > 0; }));
        ASSERT_EQ(gate.started.load(), 1);
        loader.clear(); // the project changed while the first file decoded
        gate.letGo();
        // One thread decodes in turn: once a file asked for after the clear is in, the decode
        // under way has ended.
        const std::string after = folder.getChildFile("after.wav").getFullPathName().toStdString();
        loader.request(after);
        EXPECT_NE(settle(loader, after), State::kWaiting);
        EXPECT_EQ(loader.state(path), State::kUnknown);
        EXPECT_EQ(loader.finishedCount(), 1u) << "only the file asked for after the clear";
        EXPECT_EQ(gate.started.load(), 2) << "the queue went with the clear";
    } // and the loader's thread is joined
    folder.deleteRecursively();
}

TEST(SampleLoader, TheDecodersAnalysisRunsForThePathsAskedAfterTheDecodesWantedNow)
{
    const auto folder = corvel::test::makeTempFolder("corvel-loader");
    auto path = [&folder](const char* name, int frames) {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 1, frames));
        return file.getFullPathName().toStdString();
    };
    const auto strip1 = path("strip1.wav", 480), strip2 = path("strip2.wav", 960), cell = path("cell.wav", 1440);
    const auto later = path("later.wav", 1920);
    {
        std::mutex lock;
        juce::StringArray order; // what ran, in order, under the lock
        std::mutex gateLock;
        std::condition_variable opened;
        bool open = false;
        SampleLoader loader([&](const juce::File& file) {
            {
                std::unique_lock<std::mutex> hold(gateLock);
                opened.wait(hold, [&] { return open; });
            }
            SampleLoader::Decoded decoded;
            decoded.sample = corvel::SampleData::load(file, decoded.failure);
            {
                const std::lock_guard<std::mutex> hold(lock);
                order.add(file.getFileName());
            }
            decoded.analyse = [&, name = file.getFileName(), frames = decoded.sample->numFrames] {
                const std::lock_guard<std::mutex> hold(lock);
                order.add("analysed " + name);
                return std::any(frames);
            };
            return decoded;
        });
        loader.request(later); // decoded ahead, not analysed
        loader.request(cell);  // the same
        loader.request(strip1, false, true);
        loader.request(strip2, false, true);
        EXPECT_TRUE(loader.result(strip1).analysisWaiting);
        EXPECT_FALSE(loader.result(cell).analysisWaiting);
        {
            const std::lock_guard<std::mutex> hold(gateLock);
            open = true;
        }
        opened.notify_all();
        ASSERT_TRUE(corvel::test::waitUntil([&] { return loader.finishedCount() >= 6; }));
        ASSERT_EQ(loader.finishedCount(), 6u);
        {
            const std::lock_guard<std::mutex> hold(lock);
            // The first plain request may already be under way when the strips ask.
            const auto ran = order.joinIntoString(", ");
            EXPECT_TRUE(
                ran == "strip1.wav, strip2.wav, analysed strip1.wav, analysed strip2.wav, later.wav, cell.wav"
                || ran == "later.wav, strip1.wav, strip2.wav, analysed strip1.wav, analysed strip2.wav, cell.wav")
                << ran;
        }
        const auto got = loader.result(strip2);
        EXPECT_EQ(got.state, State::kLoaded);
        EXPECT_FALSE(got.analysisWaiting);
        ASSERT_NE(std::any_cast<int>(&got.analysis), nullptr);
        EXPECT_EQ(std::any_cast<int>(got.analysis), 960);
        EXPECT_FALSE(loader.result(cell).analysis.has_value()) << "nobody asked for the cell's analysis";

        // Asked for later, a decoded path's analysis runs then, without a second decode.
        loader.request(cell, false, true);
        EXPECT_TRUE(loader.result(cell).analysisWaiting);
        EXPECT_TRUE(corvel::test::waitUntil([&] { return loader.finishedCount() >= 7; }));
        EXPECT_EQ(std::any_cast<int>(loader.result(cell).analysis), 1440);
        const std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(order.size(), 7);
        EXPECT_EQ(order[6], "analysed cell.wav");
    }
    folder.deleteRecursively();
}
