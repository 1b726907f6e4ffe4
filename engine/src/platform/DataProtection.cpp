#include "corvel/platform/DataProtection.h"

#include "corvel/platform/Platform.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvel::platform
{
namespace
{
constexpr unsigned char kBlobVersion = 1;
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

using MasterKey = std::array<unsigned char, kKeyBytes>;

/** Wipes the master key when it goes out of scope. */
struct ScopedKey
{
    MasterKey bytes{};
    ~ScopedKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool readAll(int fd, unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    unsigned char extra = 0;
    return ::read(fd, &extra, 1) == 0; // exactly the key, nothing after it
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

bool loadMasterKey(const juce::File& file, MasterKey& key)
{
    // Without waiting: a pipe in the key's place must not hold up the read for a writer.
    const int fd
        = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

/** Makes the master key when there is none. The new key is written in full to a private temporary
    file and then linked into place, so a second process racing here either wins or reads ours. */
bool loadOrCreateMasterKey(MasterKey& key)
{
    const auto file = masterKeyFile();
    if (file.getFullPathName().isEmpty())
        return false;
    if (loadMasterKey(file, key))
        return true;
    if (file.exists())
        return false; // there but unreadable or damaged: never replace it, other secrets hang on it

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (! folder.createDirectory())
            return false;
        ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
    }

    auto pattern = folder.getChildFile(".master.key-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp(pattern.data()); // mode 0600
    if (fd < 0)
        return false;
    randombytes_buf(key.data(), key.size());
    bool ok = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::link(pattern.c_str(), file.getFullPathName().toRawUTF8()) != 0)
        ok = false;
    ::unlink(pattern.c_str());
    if (ok)
        return true;
    // Lost a race with another process: use the key it made.
    return loadMasterKey(file, key);
}

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}
} // namespace

juce::File userDataBase()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath(xdg))
        return juce::File(xdg);
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    if (home.getFullPathName().isNotEmpty() && juce::File::isAbsolutePath(home.getFullPathName()))
        return home.getChildFile(".local").getChildFile("share");
    return {};
}

juce::File masterKeyFile()
{
    const auto base = userDataBase();
    return base.getFullPathName().isEmpty() ? juce::File() : base.getChildFile("Corvel").getChildFile("master.key");
}

bool protectData(const void* data, size_t size, const juce::String& entropy, juce::MemoryBlock& blob)
{
    blob.reset();
    ScopedKey key;
    if (! ready() || ! loadOrCreateMasterKey(key.bytes))
        return false;

    juce::MemoryBlock out(1 + kNonceBytes + size + kTagBytes);
    auto* bytes = static_cast<unsigned char*>(out.getData());
    bytes[0] = kBlobVersion;
    unsigned char* nonce = bytes + 1;
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &cipherSize,
                                                   static_cast<const unsigned char*>(data), size,
                                                   reinterpret_cast<const unsigned char*>(entropy.toRawUTF8()),
                                                   entropy.getNumBytesAsUTF8(), nullptr, nonce, key.bytes.data())
        != 0)
        return false;
    out.setSize(1 + kNonceBytes + (size_t) cipherSize);
    blob = std::move(out);
    return true;
}

bool unprotectData(const juce::MemoryBlock& blob, const juce::String& entropy, juce::MemoryBlock& plain)
{
    plain.reset();
    if (blob.getSize() < 1 + kNonceBytes + kTagBytes)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(blob.getData());
    if (bytes[0] != kBlobVersion)
        return false;

    ScopedKey key;
    if (! ready() || ! loadMasterKey(masterKeyFile(), key.bytes))
        return false;

    const unsigned char* nonce = bytes + 1;
    const unsigned char* cipher = nonce + kNonceBytes;
    const size_t cipherSize = blob.getSize() - 1 - kNonceBytes;
    juce::MemoryBlock out(juce::jmax<size_t>(1, cipherSize - kTagBytes)); // never a null buffer
    out.setSize(cipherSize - kTagBytes);
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(static_cast<unsigned char*>(out.getData()), &plainSize, nullptr,
                                                   cipher, cipherSize,
                                                   reinterpret_cast<const unsigned char*>(entropy.toRawUTF8()),
                                                   entropy.getNumBytesAsUTF8(), nonce, key.bytes.data())
        != 0)
    {
        wipe(out);
        return false;
    }
    plain = std::move(out);
    return true;
}

bool writePrivateFile(const juce::File& target, const juce::MemoryBlock& data)
{
    const auto folder = target.getParentDirectory();
    if (target.getFullPathName().isEmpty() || ! folder.createDirectory())
        return false;
    auto pattern = folder.getChildFile("." + target.getFileName() + "-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp(pattern.data()); // mode 0600
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, static_cast<const unsigned char*>(data.getData()), data.getSize()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    const juce::File temp{ juce::String(pattern) };
    if (ok && replaceFile(temp, target))
        return true;
    temp.deleteFile();
    return false;
}

void wipe(juce::MemoryBlock& block)
{
    if (block.getSize() > 0)
        sodium_memzero(block.getData(), block.getSize());
}
} // namespace corvel::platform
