#include "AutosaveWriter.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/JsonReading.h"
#include "corvel/project/ProjectFile.h"

AutosaveWriter::AutosaveWriter() : thread([this] { run(); }) {}

AutosaveWriter::~AutosaveWriter()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        waiting.reset();
    }
    wake.notify_all();
    thread.join();
}

void AutosaveWriter::setCleanText(const juce::String& text)
{
    std::lock_guard<std::mutex> hold(lock);
    cleanText = text;
}

void AutosaveWriter::setAutosavedText(const juce::String& text)
{
    std::lock_guard<std::mutex> hold(lock);
    autosavedText = text;
}

void AutosaveWriter::post(corvel::SessionData session, corvel::SceneGrid grid, const juce::File& file)
{
    auto job = std::make_unique<Job>(Job{ std::move(session), std::move(grid), file });
    {
        std::lock_guard<std::mutex> hold(lock);
        waiting = std::move(job);
    }
    wake.notify_all();
}

AutosaveWriter::Outcome AutosaveWriter::finish()
{
    std::unique_lock<std::mutex> hold(lock);
    idle.wait(hold, [this] { return (waiting == nullptr && ! busy) || stopping; });
    return last;
}

void AutosaveWriter::run()
{
    juce::Thread::setCurrentThreadName("Corvel autosave");
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        wake.wait(hold, [this] { return waiting != nullptr || stopping; });
        if (stopping)
            break;
        const auto job = std::move(waiting);
        busy = true;
        hold.unlock();
        const auto outcome = write(*job);
        hold.lock();
        busy = false;
        last = outcome;
        idle.notify_all();
    }
    idle.notify_all();
}

AutosaveWriter::Outcome AutosaveWriter::write(const Job& job)
{
    const auto text = corvel::project::toJson(job.session, &job.grid);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (text == autosavedText || text == cleanText)
            return Outcome::unchanged;
    }
    // A text longer than Corvel opens would be no use at recovery: the last autosave stays.
    if ((int64_t) text.getNumBytesAsUTF8() > corvel::project::kMaxProjectBytes)
    {
        corvel::diagnostics::logOnce("autosave: the project is larger than the "
                                     + juce::String(corvel::project::kMaxProjectBytes / (1024 * 1024))
                                     + " MB Corvel can open again; the last autosave is kept");
        return Outcome::failed;
    }
    // On the disk before it takes the autosave's name, and the name on the disk after: a power
    // cut must not leave the one copy a crash would be recovered from empty.
    const auto bytes = corvel::io::toCrlf(text);
    if (! job.file.getParentDirectory().createDirectory()
        || ! corvel::io::writeBytesDurably(job.file, std::string_view(bytes.toRawUTF8(), bytes.getNumBytesAsUTF8())))
    {
        // Once is enough: the musician is playing, and the previous autosave stays as it was.
        if (! failureLogged)
            corvel::diagnostics::log("autosave: could not write " + job.file.getFullPathName());
        failureLogged = true;
        return Outcome::failed;
    }
    failureLogged = false;
    std::lock_guard<std::mutex> hold(lock);
    autosavedText = text;
    return Outcome::written;
}
