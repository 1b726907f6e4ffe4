#include "corvel/platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvel::platform
{
InstanceLock::InstanceLock(const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
    {
        why = "no app-data folder";
        return;
    }
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        why = "could not create " + folder.getFullPathName();
        return;
    }
    const auto path = folder.getChildFile(kFileName).getFullPathName();
    // No O_TRUNC and nothing written: the file's contents mean nothing, only its lock does.
    // O_NOFOLLOW: a link planted under the name must not lock (or create) some other file.
    fd = ::open(path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        why = "could not open " + path + ": " + juce::String(std::strerror(errno));
        return;
    }
    // flock belongs to this open file: a child process started later does not inherit it past
    // exec (O_CLOEXEC), and the kernel drops it when the process ends, however it ends.
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
    {
        current = State::held;
        return;
    }
    const int error = errno;
    ::close(fd);
    fd = -1;
    if (error == EWOULDBLOCK)
        current = State::heldElsewhere;
    else
        why = "could not lock " + path + ": " + juce::String(std::strerror(error));
}

InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close(fd);
}
} // namespace corvel::platform
