#pragma once
// A file that stands there and cannot be read, as one of another user's does. A mode of 0 is
// not enough when the tests run as root, whose capabilities open any file: for the life of the
// object this thread (and any it starts) then does without them, so the kernel answers as it
// would answer anybody else. Access checks made by the real user (access()) still pass, as they
// would for a file whose permissions change between the look and the open.

#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvel::test
{
class UnreadableFile
{
public:
    explicit UnreadableFile(const juce::File& f) : file(f)
    {
        if (::chmod(file.getFullPathName().toRawUTF8(), 0) != 0)
            return;
        if (::geteuid() != 0)
        {
            shown = true;
            return;
        }
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct without[2] = { saved[0], saved[1] };
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, without) == 0;
        shown = dropped;
    }
    ~UnreadableFile()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
        ::chmod(file.getFullPathName().toRawUTF8(), 0644);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    /** False when the file could not be made unreadable here (the test should skip and say so). */
    bool isUnreadable() const { return shown; }

    static constexpr const char* kSkipReason
        = "could not make a file unreadable here (root without the right to drop its capabilities)";

private:
    juce::File file;
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2]{};
    bool dropped = false, shown = false;
};
} // namespace corvel::test
