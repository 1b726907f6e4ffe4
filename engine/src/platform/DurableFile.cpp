#include "corvel/platform/DurableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvel::platform
{
namespace
{
// Writeback is started for every few megabytes written: enough for the disk to take in large
// strides, little enough that the closing fsync finds most of the file on its way already.
constexpr size_t kWritebackStride = size_t(4) << 20;
} // namespace

DurableFile::DurableFile(const juce::File& file)
{
    // The mode juce::FileOutputStream creates files with, so a table written here looks as one
    // written there.
    fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

DurableFile::~DurableFile()
{
    if (fd >= 0)
        ::close(fd);
}

bool DurableFile::write(std::string_view bytes)
{
    if (fd < 0 || failed)
        return false;
    while (! bytes.empty())
    {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            failed = true;
            return false;
        }
        bytes.remove_prefix(size_t(n));
        written += size_t(n);
    }
    if (written - flushedTo >= kWritebackStride)
    {
        // Only a hint to start writing out; the closing fsync is what makes the file durable.
        ::sync_file_range(fd, off64_t(flushedTo), off64_t(written - flushedTo), SYNC_FILE_RANGE_WRITE);
        flushedTo = written;
    }
    return true;
}

bool DurableFile::finish()
{
    if (fd < 0)
        return false;
    const bool synced = ! failed && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return synced && closed;
}
} // namespace corvel::platform
