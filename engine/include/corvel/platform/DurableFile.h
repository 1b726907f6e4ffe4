#pragma once
// A new file written from start to end and made to reach the disk before it counts: a large
// table written part by part, whose bytes the system starts writing out as they come so that
// the closing flush waits for the last few megabytes only, not for all of them.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

namespace corvel::platform
{
class DurableFile
{
public:
    /** Creates the file, or empties one standing there. */
    explicit DurableFile(const juce::File& file);
    /** An unfinished file is closed as it stands; its caller removes it. */
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    bool isOpen() const { return fd >= 0; }
    /** Appends the bytes; false, now and for every later call, once any write has failed. */
    bool write(std::string_view bytes);
    /** Flushes the file to the disk and closes it; true only when every byte reached it. */
    bool finish();

private:
    int fd = -1;
    bool failed = false;
    size_t written = 0, flushedTo = 0; // bytes written, and up to where their writeback was started
};
} // namespace corvel::platform
