#pragma once
// What a musician's folders can hold where a file should be: a named pipe (a sync tool's, a
// shell's), a socket, a device, a link to /dev/zero. Each reader of outside files must refuse
// them promptly; `expectReturns` fails a test instead of letting it hang on a pipe.

#include "WaitUntil.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace corvel::test
{
enum class Special
{
    pipe,
    socket,
    zeroDevice,
    nullDevice,
};

inline const char* specialName(Special s)
{
    switch (s)
    {
    case Special::pipe:
        return "a named pipe";
    case Special::socket:
        return "a socket";
    case Special::zeroDevice:
        return "a link to /dev/zero";
    case Special::nullDevice:
        return "a link to /dev/null";
    }
    return "?";
}

inline const std::vector<Special>& allSpecials()
{
    static const std::vector<Special> all{ Special::pipe, Special::socket, Special::zeroDevice, Special::nullDevice };
    return all;
}

/** Puts `kind` where `file` is (replacing a file there); false when it could not be made. */
inline bool makeSpecial(const juce::File& file, Special kind)
{
    file.getParentDirectory().createDirectory();
    const auto path = file.getFullPathName().toStdString();
    ::unlink(path.c_str());
    switch (kind)
    {
    case Special::pipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case Special::socket:
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof(address.sun_path))
            return false;
        path.copy(address.sun_path, path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd); // the socket file stays
        return bound;
    }
    case Special::zeroDevice:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case Special::nullDevice:
        return ::symlink("/dev/null", path.c_str()) == 0;
    }
    return false;
}

/** Runs `read` on a thread and fails when it has not returned within the tests' patience (a
    read stuck on a pipe never would); the stuck read is then released by a writer that opens and
    closes the pipe at `pipe`, so the test ends either way. */
inline void expectReturns(const juce::File& pipe, const std::function<void()>& read, const std::string& what)
{
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::milliseconds(kPatienceMs)) == std::future_status::ready)
    {
        done.get();
        return;
    }
    ADD_FAILURE() << what << " did not return";
    const int fd = ::open(pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    done.wait();
}
} // namespace corvel::test
