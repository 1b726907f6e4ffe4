// Arbitrary bytes as "tags.csv" at start-up, as another program or an IMPORT may leave it: the
// library's load (the table read and brought up to the parser and the vocabulary, folders
// adopted for the rows under none), then the kind pass over the rows it leaves without a kind.

#include "FuzzFiles.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/TagLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto folder = corvel::fuzz::appData();
    // Every input starts from its table alone: no folders adopted for an earlier one.
    folder.getChildFile("library-folders.txt").deleteFile();
    corvel::fuzz::writeInput("tags.csv", data, size);
    corvel::ui::TagLibrary library(folder);
    library.load();
    auto rows = corvel::ui::KindPass::rowsToSettle(library.index());
    corvel::ui::KindPass::settle(rows, {});
    library.adoptFolders();
    return 0;
}
