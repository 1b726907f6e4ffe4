#include "corvel/render/RenderWorker.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/platform/Platform.h"
#include "corvel/render/MidiRoll.h"
#include "corvel/render/MidiRollFile.h"
#include "corvel/render/PlayerRender.h"
#include "corvel/render/RenderKind.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace corvel::ui
{
namespace
{
constexpr float kClipPeak = 0.999f;

/** `stem` + `extension` in the folder when that is free, else the first free name with " (2)",
    " (3)"... after the stem; a stem that already ends in a bracketed number counts on from it. */
juce::File uniqueChild(const juce::File& folder, const juce::String& stem, const juce::String& extension)
{
    auto file = folder.getChildFile(stem + extension);
    if (! file.exists())
        return file;
    auto prefix = stem;
    int number = 1;
    const int open = stem.lastIndexOfChar('(');
    if (stem.endsWithChar(')') && open >= 0)
    {
        const auto digits = stem.substring(open + 1, stem.length() - 1);
        if (digits.isNotEmpty() && digits.length() < 9 && digits.containsOnly("0123456789"))
        {
            number = digits.getIntValue();
            prefix = stem.substring(0, open).trimEnd();
        }
    }
    do
        file = folder.getChildFile(prefix + " (" + juce::String(++number) + ")" + extension);
    while (file.exists());
    return file;
}

/** The name of a job in the status line and in its failures; a player without a sample by number. */
juce::String jobLabel(const RenderJob& job)
{
    return job.name.isNotEmpty() ? job.name : "player " + playerNumberText(job.player);
}

juce::String barsText(double bars)
{
    auto text = juce::String(bars, 2);
    while (text.endsWithChar('0'))
        text = text.dropLastCharacters(1);
    if (text.endsWithChar('.'))
        text = text.dropLastCharacters(1);
    return text;
}
} // namespace

juce::String playerNumberText(int player) { return juce::String(player + 1).paddedLeft('0', 2); }

bool writeRenderWav(const juce::File& file, const std::vector<float>& left, const std::vector<float>& right,
                    double sampleRate, juce::String& error)
{
    const auto frames = (int) std::min(left.size(), right.size());
    if (frames < 1)
    {
        error = "nothing to write";
        return false;
    }
    juce::AudioBuffer<float> buffer(2, frames);
    buffer.copyFrom(0, 0, left.data(), frames);
    buffer.copyFrom(1, 0, right.data(), frames);

    // The hidden sibling goes when `temp` does, unless it was renamed over the target.
    const juce::TemporaryFile temp(file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile(), 32768);
        if (! stream->openedOk())
        {
            error = "could not open " + file.getFileName();
            return false;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, juce::AudioChannelSet::stereo(), 24, {}, 0));
        if (writer == nullptr)
        {
            error = "could not write " + file.getFileName();
            return false;
        }
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer(buffer, 0, frames) || ! writer->flush())
        {
            error = "could not write " + file.getFileName();
            return false;
        }
    } // the writer's destructor completes the header and closes the file
    if (! platform::replaceFile(temp.getFile(), file))
    {
        error = "could not write " + file.getFileName();
        return false;
    }
    return true;
}

RenderWorker::RenderWorker(SessionData s, std::vector<RenderJob> j, juce::File f, double rate)
    : juce::Thread("corvel render"), snapshot(std::move(s)), jobs(std::move(j)), folder(std::move(f)),
      sampleRate(rate > 0.0 ? rate : 48000.0)
{
}

RenderWorker::~RenderWorker()
{
    abort.store(true);
    signalThreadShouldExit();
    stopThread(-1);
}

juce::String RenderWorker::status() const
{
    const juce::ScopedLock hold(lock);
    return statusText;
}

juce::StringArray RenderWorker::written() const
{
    const juce::ScopedLock hold(lock);
    return writtenFiles;
}

void RenderWorker::setStatus(const juce::String& text)
{
    const juce::ScopedLock hold(lock);
    statusText = text;
}

juce::String RenderWorker::fileSuffix(const juce::String& stem, double bars) const
{
    return stem + " " + juce::String(juce::roundToInt(snapshot.bpm)) + "bpm " + barsText(bars) + "bar";
}

void RenderWorker::run()
{
    const int count = total();
    int writtenCount = 0;
    juce::StringArray failures, clipped;
    for (int i = 0; i < count && ! threadShouldExit(); ++i)
    {
        const RenderJob& job = jobs[(size_t) i];
        setStatus(juce::String(done.load() + 1) + " / " + juce::String(count) + "   " + job.name);
        if (onJobStarting)
            onJobStarting(i);
        juce::String error;
        if (renderJob(job, error, clipped))
            ++writtenCount;
        else
            failures.add(jobLabel(job) + ": " + error);
        done.fetch_add(1);
    }

    const juce::String clipNote = clipped.isEmpty()
                                      ? juce::String()
                                      : juce::String::fromUTF8("  ⚠ clipped: ") + clipped.joinIntoString(", ")
                                            + " (turn the channel fader down and render again)";
    juce::String final;
    if (threadShouldExit())
        final = "stopped after " + juce::String(writtenCount) + " of " + juce::String(count);
    else if (! failures.isEmpty())
        final = juce::String(writtenCount) + " written " + juce::String::fromUTF8("· ")
                + failures.joinIntoString(juce::String::fromUTF8(" · ")) + clipNote;
    else
        final = juce::String(writtenCount) + (writtenCount == 1 ? " file" : " files") + " written" + clipNote;
    setStatus(final);
    finished.store(true);
}

bool RenderWorker::renderJob(const RenderJob& job, juce::String& error, juce::StringArray& clipped)
{
    const int dot = job.name.lastIndexOfChar('.');
    const auto base = dot >= 0 ? job.name.substring(0, dot) : job.name;
    const auto stem = juce::File::createLegalFileName(playerNumberText(job.player) + " " + base);

    juce::File target;
    const bool ok = job.kind == RenderKind::Midi     ? writeMidi(job, stem, target, error)
                    : job.kind == RenderKind::Copies ? copySource(job, stem, target, error)
                                                     : bounce(job, stem, target, error, clipped);
    if (ok)
    {
        const juce::ScopedLock hold(lock);
        writtenFiles.add(target.getFullPathName());
    }
    return ok;
}

bool RenderWorker::bounce(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error,
                          juce::StringArray& clipped)
{
    RenderOptions options;
    options.sampleRate = sampleRate;
    options.blockSize = 512;
    options.abort = &abort;
    const AudioRender r = renderPlayerAudio(snapshot, job.player, job.sample, options);
    if (! r.ok)
    {
        error = corvel::io::decodeUtf8(r.error);
        return false;
    }
    if (r.peak >= kClipPeak)
        clipped.add(playerNumberText(job.player));
    if (abort.load()) // going away: an aborted job writes nothing
    {
        error = "stopped";
        return false;
    }
    target = uniqueChild(folder, fileSuffix(stem, r.bars), ".wav");
    return writeRenderWav(target, r.left, r.right, sampleRate, error);
}

bool RenderWorker::writeMidi(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error)
{
    const MidiRoll roll = renderMidiRoll(snapshot, job.player);
    if (! roll.ok)
    {
        error = corvel::io::decodeUtf8(roll.error);
        return false;
    }
    target = uniqueChild(folder, fileSuffix(stem, roll.bars), ".mid");
    return writeRenderMidi(target, roll, job.name, error);
}

bool RenderWorker::copySource(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error)
{
    if (job.source == juce::File() || ! job.source.existsAsFile())
    {
        error = "the file is gone";
        return false;
    }
    // The extension from the file's own name: a dot in a folder name is no extension.
    target = uniqueChild(folder, stem, job.source.getFileExtension());
    const juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    if (! job.source.copyFileTo(temp.getFile()) || ! platform::replaceFile(temp.getFile(), target))
    {
        error = "could not copy";
        return false;
    }
    return true;
}
} // namespace corvel::ui
