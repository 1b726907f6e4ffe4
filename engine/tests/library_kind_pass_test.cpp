#include "FileBytes.h"
#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>

using namespace corvel;
using namespace corvel::library;
using corvel::test::TempAppData;
using corvel::ui::KindPass;
using corvel::ui::TagLibrary;

namespace
{
constexpr double kRate = 48000.0;

bool writeWav(const juce::File& file, double seconds, const std::function<float(double)>& shape)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), kRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const int frames = int(seconds * kRate);
    juce::AudioBuffer<float> buffer(1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample(0, i, shape(i / kRate));
    return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

float tone(double t) { return 0.5f * float(std::sin(2.0 * M_PI * 220.0 * t)); }

SampleTags rowAt(const juce::File& file)
{
    SampleTags r;
    r.path = pathKey(file.getFullPathName());
    r.instrument = tagField<int32_t>(4, 0.6f, TagSource::folder);
    return r;
}

/** Runs the message loop until `done` turns true. */
bool pumpUntil(const bool& done)
{
    return corvel::test::pumpUntil([&done] { return done; });
}

int countOf(const juce::String& text, const juce::String& part)
{
    int n = 0;
    for (int at = text.indexOf(part); at >= 0; at = text.indexOf(at + 1, part))
        ++n;
    return n;
}
} // namespace

TEST(KindPass, SettlesKindsFromTheAudioAndKeepsWhatChangedMeanwhile)
{
    TempAppData appData;
    const juce::File folder = appData.home().getChildFile("Samples");
    ASSERT_TRUE(folder.createDirectory());
    struct Sample
    {
        const char* name;
        double seconds;
        std::function<float(double)> shape;
        std::optional<int> kind;
    };
    const Sample samples[] = {
        { "short.wav", 0.5, tone, 1 },
        { "long.wav", 6.0, tone, 0 },
        { "hit.wav", 2.0, [](double t) { return tone(t) * float(std::exp(-t * 20.0)); }, 1 },
        { "chord.wav", 2.0, [](double t) { return tone(t) + 0.3f * float(std::sin(2.0 * M_PI * 277.2 * t)); }, 0 },
        { "silence.wav", 2.0, [](double) { return 0.0f; }, std::nullopt },
    };
    TagLibrary library;
    std::vector<SampleTags> rows;
    for (const Sample& s : samples)
    {
        ASSERT_TRUE(writeWav(folder.getChildFile(s.name), s.seconds, s.shape)) << s.name;
        rows.push_back(rowAt(folder.getChildFile(s.name)));
    }
    rows.push_back(rowAt(folder.getChildFile("missing.wav")));
    rows.push_back(rowAt(folder)); // a folder, not a file
    rows[3].genre.setByUser(std::string("soul"));
    SampleTags known = rowAt(folder.getChildFile("named loop.wav"));
    known.kind = tagField<int32_t>(0, 0.9f, TagSource::filename);
    rows.push_back(known);
    library.upsert(rows);

    KindPass pass;
    bool finished = false;
    int settled = -1, looked = -1;
    ASSERT_TRUE(pass.start(library, [&](int s, int l) {
        settled = s;
        looked = l;
        finished = true;
    }));

    // A tagging run lands while the pass works: its tags must survive the pass's answer. The
    // completion can only arrive through the message loop, which has not run yet.
    SampleTags tagged = *library.find(rows[0].path);
    tagged.genre = tagField<std::string>("house", 0.8f, TagSource::ai);
    library.upsert({ tagged });

    // Before the pass starts: the five samples, the missing file and the folder.
    EXPECT_TRUE(diagnostics::readAll().contains("kind pass: 7 rows have no kind yet"));
    ASSERT_TRUE(pumpUntil(finished));
    EXPECT_EQ(looked, 5);
    EXPECT_EQ(settled, 4);
    for (const Sample& s : samples)
    {
        const SampleTags* row = library.find(pathKey(folder.getChildFile(s.name).getFullPathName()));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind.value, s.kind) << s.name;
    }
    EXPECT_EQ(library.find(rows[0].path)->genre.value, std::optional<std::string>("house"));
    EXPECT_EQ(library.find(rows[3].path)->genre.value, std::optional<std::string>("soul"));
    EXPECT_TRUE(diagnostics::readAll().contains("kind pass: looked at 5 files the name could not call, settled 4"));

    TagLibrary reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.find(rows[2].path)->kind.value, std::optional<int32_t>(1)) << "tags.csv was rewritten";
    EXPECT_TRUE(reloaded.find(rows[3].path)->genre.isUserSet());
}

TEST(KindPass, NothingToSettleStartsNothing)
{
    TempAppData appData;
    TagLibrary library;
    KindPass pass;
    EXPECT_FALSE(pass.start(library, {})) << "an empty library";
    SampleTags row = rowAt(appData.home().getChildFile("a.wav"));
    row.kind = tagField<int32_t>(1, 0.9f, TagSource::filename);
    library.upsert({ row });
    EXPECT_FALSE(pass.start(library, {}));
    EXPECT_FALSE(pass.isThreadRunning());
    ASSERT_TRUE(corvel::test::drainMessages());
    EXPECT_FALSE(diagnostics::readAll().contains("kind pass:"));

    // Only missing files: looked at none, nothing saved.
    library.clear();
    library.upsert({ rowAt(appData.home().getChildFile("gone.wav")) });
    bool finished = false;
    ASSERT_TRUE(pass.start(library, [&](int settled, int looked) {
        EXPECT_EQ(settled, 0);
        EXPECT_EQ(looked, 0);
        finished = true;
    }));
    ASSERT_TRUE(pumpUntil(finished));
    EXPECT_TRUE(diagnostics::readAll().contains("kind pass: 1 row has no kind yet"));
    EXPECT_TRUE(diagnostics::readAll().contains("kind pass: looked at 0 files the name could not call, settled 0"));
    EXPECT_FALSE(library.tagsFile().exists());
}

TEST(KindPass, DestroyedMidRunLeavesTheTableAlone)
{
    TempAppData appData;
    const juce::File folder = appData.home().getChildFile("Many");
    ASSERT_TRUE(folder.createDirectory());
    const juce::File file = folder.getChildFile("two seconds.wav");
    ASSERT_TRUE(writeWav(file, 2.0, tone));
    TagLibrary library;
    std::vector<SampleTags> rows;
    for (int i = 0; i < 400; ++i)
    {
        const juce::File copy = folder.getChildFile("copy " + juce::String(i) + ".wav");
        ASSERT_TRUE(file.copyFileTo(copy));
        rows.push_back(rowAt(copy));
    }
    library.upsert(rows);
    ASSERT_TRUE(library.saveTags());
    const juce::String before = test::bytesOf(library.tagsFile());

    bool called = false;
    {
        KindPass pass;
        ASSERT_TRUE(pass.start(library, [&](int, int) { called = true; }));
        // 400 files take far longer than this call: the pass is still running.
        EXPECT_FALSE(pass.start(library, [&](int, int) { called = true; }));
    }
    ASSERT_TRUE(corvel::test::drainMessages()); // the pass joined its thread as it went
    EXPECT_FALSE(called);
    EXPECT_EQ(test::bytesOf(library.tagsFile()), before);
    EXPECT_EQ(countOf(diagnostics::readAll(), "kind pass: looked at"), 0);
    EXPECT_EQ(countOf(diagnostics::readAll(), "kind pass: 400 rows have no kind yet"), 1)
        << "the refused start logs nothing";
    EXPECT_FALSE(library.find(rows[0].path)->kind.value);
}
