#include "corvel/platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvel::platform
{
namespace
{
juce::String kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a named pipe, not a file";
    if (S_ISSOCK(mode))
        return "a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file";
    return "not a regular file";
}

juce::String errnoProblem(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return "missing";
    case EACCES:
    case EPERM:
        return "unreadable for this user";
    case ELOOP:
        return "a link that leads nowhere";
    default:
        return "unreadable (" + juce::String(std::strerror(error)) + ")";
    }
}

class RegularFileStream : public juce::InputStream
{
public:
    RegularFileStream(int descriptor, juce::int64 bytes) : fd(descriptor), length(bytes) {}
    ~RegularFileStream() override { ::close(fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 wanted) override
    {
        if (wanted < 0 || ::lseek(fd, (off_t) wanted, SEEK_SET) < 0)
            return false;
        position = wanted;
        return true;
    }

    int read(void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        auto* out = static_cast<char*>(destination);
        int done = 0;
        while (done < maxBytes)
        {
            const auto n = ::read(fd, out + done, (size_t) (maxBytes - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += (int) n;
        }
        position += done;
        return done;
    }

private:
    int fd;
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

juce::String readingProblem(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return "missing";
    struct stat info
    {
    };
    if (::stat(path.toRawUTF8(), &info) != 0)
        return errnoProblem(errno);
    if (const auto kind = kindProblem(info.st_mode); kind.isNotEmpty())
        return kind;
    return ::access(path.toRawUTF8(), R_OK) == 0 ? juce::String() : errnoProblem(errno);
}

std::unique_ptr<juce::InputStream> openForReading(const juce::File& file, juce::String& problem)
{
    // Looked at before it is opened, so that a device is never opened at all (opening some has
    // effects of its own).
    problem = readingProblem(file);
    if (problem.isNotEmpty())
        return nullptr;
    // Without waiting: should a pipe take the file's place after the look, the open still returns.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        problem = errnoProblem(errno);
        return nullptr;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode))
    {
        problem = S_ISREG(info.st_mode) ? errnoProblem(errno) : kindProblem(info.st_mode);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<RegularFileStream>(fd, (juce::int64) info.st_size);
}

bool isOwnRegularFile(const juce::File& file)
{
    struct stat info
    {
    };
    return file.getFullPathName().isNotEmpty() && ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0
           && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool copyRegularFile(const juce::File& file, const juce::File& target)
{
    juce::String problem;
    auto in = openForReading(file, problem);
    if (in == nullptr)
        return false;
    bool copied = false;
    {
        target.deleteFile();
        juce::FileOutputStream out(target);
        if (out.openedOk())
        {
            const auto length = in->getTotalLength();
            copied = out.writeFromInputStream(*in, length) == length;
            out.flush();
            copied = copied && out.getStatus().wasOk();
        }
    }
    if (! copied)
        target.deleteFile();
    return copied;
}
} // namespace corvel::platform
