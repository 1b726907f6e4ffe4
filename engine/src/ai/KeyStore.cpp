#include "corvel/ai/KeyStore.h"

#include "corvel/io/AppData.h"
#include "corvel/io/SmallText.h"
#include "corvel/platform/DataProtection.h"

#include <cstdlib>

namespace corvel::ui
{
namespace
{
// Binds every sealed key to Corvel; files sealed with another text cannot be opened.
constexpr char kEntropy[] = "app.corvel.desktop/api-key";
static_assert(sizeof(kEntropy) - 1 == 26, "the entropy text is part of every stored key file");
} // namespace

juce::File keyFile(const juce::String& name)
{
    const auto folder = appDataFolder();
    if (folder.getFullPathName().isEmpty())
        return {};
    return folder.getChildFile("keys").getChildFile(name + ".dpapi");
}

bool writeKey(const juce::String& name, const juce::String& key)
{
    const auto file = keyFile(name);
    if (key.isEmpty())
    {
        if (file.getFullPathName().isNotEmpty())
            file.deleteFile();
        return true;
    }
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;

    juce::MemoryBlock blob;
    if (! platform::protectData(key.toRawUTF8(), key.getNumBytesAsUTF8(), kEntropy, blob))
        return false;
    return platform::writePrivateFile(file, blob);
}

juce::String readKey(const juce::String& name)
{
    if (std::getenv("CORVEL_NO_KEYCHAIN") != nullptr)
        return {};
    const auto file = keyFile(name);
    if (file.getFullPathName().isEmpty())
        return {};
    // A sealed key is a few hundred bytes; anything far larger is no key and is not read (nor is
    // a device or a pipe, whose length says nothing). A missing file is no key; a folder or
    // anything else in its place says so in the log.
    constexpr juce::int64 kMaxBlobBytes = 64 * 1024;
    const auto bytes = io::readBytesWithin(file, kMaxBlobBytes);
    if (! bytes || bytes->empty())
        return {};
    juce::MemoryBlock blob(bytes->data(), bytes->size());

    juce::MemoryBlock plain;
    if (! platform::unprotectData(blob, kEntropy, plain))
        return {};
    const auto key = juce::String::fromUTF8(static_cast<const char*>(plain.getData()), (int) plain.getSize());
    platform::wipe(plain);
    return key;
}

void removeKey(const juce::String& name)
{
    const auto file = keyFile(name);
    if (file.getFullPathName().isNotEmpty())
        file.deleteFile();
}
} // namespace corvel::ui
