// A file written part by part replaces its target only whole: the parts reach it in order, byte
// for byte, and a write given up or refused leaves the old target and nothing beside it.

#include "TempFolder.h"

#include "corvel/io/TextFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using corvel::io::PartWriter;

std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

int modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

struct Folder
{
    juce::File root = corvel::test::makeTempFolder("corvel-parts");
    ~Folder() { root.deleteRecursively(); }

    /** Every file in the folder, hidden ones too. */
    int files() const { return root.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"); }
};
} // namespace

TEST(PartsReplacing, ThePartsReachTheFileInOrderByteForByte)
{
    Folder folder;
    const auto target = folder.root.getChildFile("table.csv");
    ASSERT_TRUE(target.replaceWithText("old"));
    // Parts of every size, across the point where the system is asked to start writing out.
    std::vector<std::string> parts
        = { std::string("head\r\n\0x", 8), std::string(5 << 20, 'a'), "", std::string(3 << 20, '\r'), "é end" };
    const bool written = corvel::io::writePartsReplacing(target, [&](const PartWriter& write) {
        for (const auto& part : parts)
            if (! write(part))
                return false;
        return true;
    });
    ASSERT_TRUE(written);
    std::string whole;
    for (const auto& part : parts)
        whole += part;
    EXPECT_EQ(bytesOf(target), whole);
    EXPECT_EQ(folder.files(), 1) << "the temporary file became the target";

    // The same permissions as a file written whole.
    const auto other = folder.root.getChildFile("other.csv");
    ASSERT_TRUE(corvel::io::writeBytesReplacing(other, "x"));
    EXPECT_EQ(modeOf(target), modeOf(other));
}

TEST(PartsReplacing, AWriteGivenUpOrRefusedKeepsTheOldTarget)
{
    Folder folder;
    const auto target = folder.root.getChildFile("table.csv");
    ASSERT_TRUE(target.replaceWithText("old"));
    const bool written = corvel::io::writePartsReplacing(target, [](const PartWriter& write) {
        return write(std::string(1 << 20, 'n')) && false; // the maker gave up halfway
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf(target), "old");
    EXPECT_EQ(folder.files(), 1) << "nothing left beside it";

    // A folder standing where the file should go is never written over.
    const auto taken = folder.root.getChildFile("taken");
    ASSERT_TRUE(taken.createDirectory());
    EXPECT_FALSE(corvel::io::writePartsReplacing(taken, [](const PartWriter& write) { return write("x"); }));
    EXPECT_TRUE(taken.isDirectory());
}
