#include "TempAppData.h"
#include "corvel/ai/KeyStore.h"
#include "corvel/platform/DataProtection.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace corvel::ui;
namespace platform = corvel::platform;

namespace
{
const juce::String kKey = "sk-ant-api03-Secret_Key-0123456789abcdefghijklmnop";

int modeOf(const juce::File& f)
{
    struct stat info
    {
    };
    return ::stat(f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

bool holds(const juce::MemoryBlock& data, const juce::String& text)
{
    const std::string hay(static_cast<const char*>(data.getData()), data.getSize());
    return hay.find(text.toStdString()) != std::string::npos;
}

class KeyStore : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("CORVEL_NO_KEYCHAIN"); }
    void TearDown() override { unsetenv("CORVEL_NO_KEYCHAIN"); }
    corvel::test::TempAppData dir;
};
} // namespace

TEST_F(KeyStore, RoundTripsSealedInPrivateFiles)
{
    ASSERT_TRUE(writeKey("anthropic", kKey));
    const auto file = dir.appData().getChildFile("keys").getChildFile("anthropic.dpapi");
    EXPECT_EQ(keyFile("anthropic"), file);
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_FALSE(holds(bytesOf(file), kKey));
    EXPECT_FALSE(holds(bytesOf(file), kKey.substring(10, 20)));
    EXPECT_EQ(readKey("anthropic"), kKey);

    // The master key sits in the user's data folder, apart from the key files, for the user alone.
    const auto master = dir.dataHome().getChildFile("Corvel").getChildFile("master.key");
    EXPECT_EQ(platform::masterKeyFile(), master);
    EXPECT_TRUE(master.existsAsFile());
    EXPECT_EQ(modeOf(master), 0600);
    EXPECT_FALSE(dir.appData().findChildFiles(juce::File::findFiles, true, "master*").size() > 0);

    const auto unicode = juce::String::fromUTF8("kéy-♯");
    ASSERT_TRUE(writeKey("gemini", unicode));
    EXPECT_EQ(readKey("gemini"), unicode);
    EXPECT_EQ(readKey("anthropic"), kKey);
    EXPECT_EQ(readKey("openai"), "");
}

TEST_F(KeyStore, EmptyKeyRemovesTheFile)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    EXPECT_TRUE(writeKey("openai", ""));
    EXPECT_FALSE(keyFile("openai").exists());
    EXPECT_TRUE(writeKey("openai", "")) << "also when there was none";
    ASSERT_TRUE(writeKey("openai", kKey));
    removeKey("openai");
    EXPECT_FALSE(keyFile("openai").exists());
}

TEST_F(KeyStore, NoKeychainHookEmptiesReadsButWritesStillReplace)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    const auto before = bytesOf(keyFile("openai"));
    setenv("CORVEL_NO_KEYCHAIN", "", 1);
    EXPECT_EQ(readKey("openai"), "");
    ASSERT_TRUE(writeKey("openai", "sk-second-key-000000"));
    EXPECT_NE(bytesOf(keyFile("openai")), before);
    EXPECT_EQ(readKey("openai"), "");
    unsetenv("CORVEL_NO_KEYCHAIN");
    EXPECT_EQ(readKey("openai"), "sk-second-key-000000");
}

TEST_F(KeyStore, UnopenableFilesReadEmpty)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    const auto file = keyFile("openai");
    const auto good = bytesOf(file);

    ASSERT_TRUE(file.deleteFile() && file.create().wasOk());
    ASSERT_EQ(file.getSize(), 0);
    EXPECT_EQ(readKey("openai"), "") << "zero bytes";

    for (size_t at : { (size_t) 0, (size_t) 5, good.getSize() / 2, good.getSize() - 1 })
    {
        auto damaged = good;
        static_cast<char*>(damaged.getData())[at] ^= 0x01;
        file.replaceWithData(damaged.getData(), damaged.getSize());
        EXPECT_EQ(readKey("openai"), "") << "a flipped bit at " << at;
    }
    file.replaceWithData(good.getData(), good.getSize() - 3);
    EXPECT_EQ(readKey("openai"), "") << "truncated";

    file.deleteFile();
    file.createDirectory();
    EXPECT_EQ(readKey("openai"), "") << "a folder";
    file.deleteRecursively();

    file.replaceWithData(good.getData(), good.getSize());
    EXPECT_EQ(readKey("openai"), kKey);
}

TEST_F(KeyStore, AnotherUsersMasterKeyCannotOpenACopiedFile)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    const auto other = dir.home().getChildFile("other-user-data");
    setenv("XDG_DATA_HOME", other.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(readKey("openai"), "") << "no master key at all";
    juce::MemoryBlock blob;
    ASSERT_TRUE(platform::protectData("x", 1, "e", blob)); // the other user's own master key
    EXPECT_EQ(readKey("openai"), "");
    setenv("XDG_DATA_HOME", dir.dataHome().getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(readKey("openai"), kKey);
}

TEST_F(KeyStore, BlobsOpenOnlyWithTheirEntropy)
{
    juce::MemoryBlock blob, plain;
    ASSERT_TRUE(platform::protectData("secret", 6, "app.corvel.desktop/api-key", blob));
    EXPECT_FALSE(platform::unprotectData(blob, "app.corvel.desktop/api-kez", plain));
    EXPECT_EQ(plain.getSize(), 0u);
    ASSERT_TRUE(platform::unprotectData(blob, "app.corvel.desktop/api-key", plain));
    EXPECT_EQ(plain.toString(), "secret");

    juce::MemoryBlock again;
    ASSERT_TRUE(platform::protectData("secret", 6, "app.corvel.desktop/api-key", again));
    EXPECT_NE(again, blob) << "a fresh nonce every time";
}

TEST_F(KeyStore, AFailedWriteKeepsTheWorkingKey)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    const auto file = keyFile("openai");
    const auto before = bytesOf(file);

    // Sealing fails: the master key cannot be read.
    const auto master = platform::masterKeyFile();
    const auto aside = master.getSiblingFile("aside");
    ASSERT_TRUE(master.moveFileTo(aside));
    ASSERT_TRUE(master.createDirectory());
    EXPECT_FALSE(writeKey("openai", "sk-new-key-111111111"));
    EXPECT_EQ(bytesOf(file), before);
    ASSERT_TRUE(master.deleteRecursively());
    ASSERT_TRUE(aside.moveFileTo(master));

    // The file cannot be replaced.
    platform::testing::failNextReplaces(1);
    EXPECT_FALSE(writeKey("openai", "sk-new-key-222222222"));
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "no temporary left";
    EXPECT_EQ(readKey("openai"), kKey);
}

TEST_F(KeyStore, ADamagedMasterKeyIsNeverReplaced)
{
    ASSERT_TRUE(writeKey("openai", kKey));
    const auto master = platform::masterKeyFile();
    const auto good = bytesOf(master);
    master.replaceWithText("short");
    EXPECT_FALSE(writeKey("gemini", "AIza-some-key-12345"));
    EXPECT_EQ(master.loadFileAsString(), "short");
    EXPECT_EQ(readKey("openai"), "");
    master.replaceWithData(good.getData(), good.getSize());
    EXPECT_EQ(readKey("openai"), kKey);
}
