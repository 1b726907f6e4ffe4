// JUCE's own folder listing, as every file chooser and JUCE directory walk in the program uses it,
// on a folder where another program wrote names that are not UTF-8: those are left out, the rest
// is listed whole, and nothing writes past its memory.

#include "TempAppData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
/** Creates a file by its raw name bytes: JUCE cannot name these. */
void touchRaw(const juce::File& folder, const std::string& name)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

std::set<juce::String> namesOf(const juce::Array<juce::File>& files, const juce::File& root)
{
    std::set<juce::String> names;
    for (const auto& file : files)
        names.insert(file.getRelativePathFrom(root));
    return names;
}

TEST(JuceFolderListing, NamesThatAreNotUtf8AreLeftOutAndTheRestListedWhole)
{
    corvel::test::TempAppData appData;
    const auto root = appData.home().getChildFile("library");
    ASSERT_TRUE(root.getChildFile("Drums").createDirectory());
    ASSERT_TRUE(root.getChildFile("kick.wav").create());
    ASSERT_TRUE(root.getChildFile("Drums/snare.wav").create());
    touchRaw(root, "Musique \xe0 danser.wav");            // Latin-1, a lead byte before a blank
    touchRaw(root, "Caf\xe9.wav");                        // Latin-1 at the end of the name
    touchRaw(root.getChildFile("Drums"), "\xc0\x80.wav"); // an overlong NUL
    ASSERT_EQ(::mkdir((root.getFullPathName().toStdString() + "/Voix \xe0 part").c_str(), 0755), 0);

    std::set<juce::String> listed;
    for (const auto& entry : juce::RangedDirectoryIterator(root, false, "*", juce::File::findFilesAndDirectories))
        listed.insert(entry.getFile().getFileName());
    EXPECT_EQ(listed, (std::set<juce::String>{ "Drums", "kick.wav" }));

    const auto everything = root.findChildFiles(juce::File::findFiles, true);
    EXPECT_EQ(namesOf(everything, root), (std::set<juce::String>{ "kick.wav", "Drums/snare.wav" }));
}
} // namespace
