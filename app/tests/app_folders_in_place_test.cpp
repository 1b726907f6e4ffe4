// A folder where one of Corvel's small files should be (a sync tool's conflict, a slip in a
// file manager): the file reads as missing, and the log says once what stands there. The
// library's own files read as missing without a word, as a first run does.

#include "TempAppData.h"
#include "TextCount.h"
#include "mainwindow/MasterTakeFlow.h"

#include "corvel/ai/KeyStore.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct QuietRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device"; }
};
} // namespace

TEST(FoldersInPlace, EachSmallFileSaysOnceThatAFolderStandsThere)
{
    // Each of these once passed a folder over in silence, and the musician never learnt why the
    // theme, the key or an unsaved take was not there.
    corvel::test::TempAppData appData;
    QuietRig rig;
    struct Case
    {
        juce::File file;
        std::function<void()> read;
    };
    const Case cases[] = {
        { theme::displayFile(), [] { theme::loadMode(); } },
        { corvel::ui::keyFile("openai"), [] { EXPECT_EQ(corvel::ui::readKey("openai"), ""); } },
        { MasterTakeFlow::unsavedTakesFile(),
          [&rig] {
              MasterTakeFlow flow{ rig };
              flow.offerLeftTakes();
              EXPECT_TRUE(flow.pending().empty());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        ASSERT_TRUE(c.file.createDirectory().wasOk());
        c.read();
        c.read(); // read again and again, said once
        EXPECT_EQ(corvel::test::occurrences(corvel::diagnostics::readAll(),
                                            "read: " + c.file.getFullPathName() + " not read: a folder, not a file\n"),
                  1)
            << corvel::diagnostics::readAll();
    }

    const auto before = corvel::diagnostics::readAll();
    corvel::ui::TagLibrary library;
    for (const auto& file : { library.tagsFile(), library.foldersFile(), library.vocabFile() })
        ASSERT_TRUE(file.createDirectory().wasOk());
    library.load();
    EXPECT_EQ(library.index().count(), 0u);
    EXPECT_EQ(library.refusalNote(), "");
    const auto said = corvel::diagnostics::readAll().substring(before.length());
    EXPECT_FALSE(said.contains("not read")) << said;
}
