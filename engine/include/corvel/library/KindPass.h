#pragma once
// Settles loop or one-shot from the audio for the library rows whose names leave it open, on a
// low-priority thread after start-up, and hands the answers back on the message thread.

#include "corvel/library/SampleIndex.h"
#include "corvel/library/SampleTags.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvel::ui
{
class TagLibrary;

class KindPass : public juce::Thread
{
public:
    KindPass();
    /** Clears the alive token first, so a completion still queued does nothing, then asks the
        thread to stop (it checks between files and between decoded chunks). */
    ~KindPass() override;

    /** Copies the rows without a kind, logs how many there are and starts the thread; false
        (and no log line) when it is already running or there is nothing to settle.
        `done(settled, looked)` is called on the message thread. */
    bool start(TagLibrary& library, std::function<void(int settled, int looked)> done);

    void run() override;

    /** Copies of the rows the pass settles: those without a kind whose paths can name a file
        here (library::isUsablePath); the rest are kept in the library as they are. */
    static std::vector<library::SampleTags> rowsToSettle(const library::SampleIndex& index);

    struct Settled
    {
        std::vector<library::SampleTags> rows; // those that got a kind
        int looked = 0;                        // files that were there to look at
    };
    /** The pass's work on its copies, on the calling thread, until `shouldStop` says so. */
    static Settled settle(std::vector<library::SampleTags>& rows, const std::function<bool()>& shouldStop);

private:
    TagLibrary* library = nullptr;
    std::vector<library::SampleTags> rows;
    std::function<void(int, int)> done;
    std::shared_ptr<bool> alive;
};
} // namespace corvel::ui
