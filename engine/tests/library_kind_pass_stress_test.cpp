// The kind pass's thread works on its own copies while the message thread goes on changing the
// library, and its completion crosses back through the message queue. Passes are run to the end
// and destroyed mid-run in turn, so a race between them shows up under ThreadSanitizer.

#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/io/Paths.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/TagLibrary.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>

using namespace corvel;

TEST(KindPassStress, PassesRunAndDieWhileTheLibraryChanges)
{
    test::TempAppData appData;
    const juce::File folder = appData.home().getChildFile("Samples");
    ASSERT_TRUE(folder.createDirectory());
    const juce::File first = folder.getChildFile("0.wav");
    {
        auto stream = std::make_unique<juce::FileOutputStream>(first);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> buffer(1, 96000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, 0.5f * float(std::sin(0.05 * i) * std::exp(-i / 3000.0)));
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
    }
    ui::TagLibrary library;
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < 60; ++i)
    {
        const juce::File file = folder.getChildFile(juce::String(i) + ".wav");
        if (i > 0)
        {
            ASSERT_TRUE(first.copyFileTo(file));
        }
        library::SampleTags row;
        row.path = library::pathKey(file.getFullPathName());
        rows.push_back(row);
    }

    for (int round = 0; round < 6; ++round)
    {
        library.clear();
        library.upsert(rows);
        auto pass = std::make_unique<ui::KindPass>();
        bool finished = false;
        ASSERT_TRUE(pass->start(library, [&](int, int) { finished = true; }));
        // The message thread keeps changing the rows the pass copied.
        for (int i = 0; i < 60; ++i)
        {
            library::SampleTags changed = rows[size_t(i)];
            changed.notes
                = library::tagField<std::string>("edited " + std::to_string(round), 1.0f, library::TagSource::user);
            library.upsert({ changed });
        }
        if (round % 2 == 1)
        {
            pass.reset(); // mid-run, or with its completion still queued
            ASSERT_TRUE(corvel::test::drainMessages());
            EXPECT_FALSE(finished);
            continue;
        }
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return finished; })) << round;
        EXPECT_EQ(library.find(rows[0].path)->kind.value, std::optional<int32_t>(1));
        EXPECT_EQ(library.find(rows[0].path)->notes.value,
                  std::optional<std::string>("edited " + std::to_string(round)));
    }
}
