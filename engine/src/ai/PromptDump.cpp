#include "corvel/ai/PromptDump.h"

#include "corvel/ai/TaggerTexts.h"
#include "corvel/io/Paths.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/KindFromAudio.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/NameParser.h"

#include <vector>

namespace corvel::ui
{
namespace
{
constexpr int kBatchFiles = 3;
// keys/piano, chords and ambient: the instruments whose sheets say most about pitched crates.
const std::vector<int> kSheetInstruments = { 12, 13, 16 };

juce::String heading(const juce::String& title) { return "===== " + title + " =====\n"; }

juce::String withLineEnd(const juce::String& text) { return text.endsWithChar('\n') ? text : text + "\n"; }
} // namespace

juce::String promptDump(const TagLibrary& library, const juce::String& folder)
{
    juce::String out;
    out << heading("wide digest") << withLineEnd(corvel::io::decodeUtf8(library::wideDigest(library, library.vocab)));
    out << heading("crate sheet: keys/piano, chords, ambient")
        << withLineEnd(corvel::io::decodeUtf8(library::crateSheet(library, kSheetInstruments, library.vocab)));
    out << heading("tagger system prompt") << withLineEnd(taggerSystemPrompt(library.vocab));

    juce::String root = folder.trim();
    if (! juce::File::isAbsolutePath(root) || ! juce::File(root).isDirectory())
    {
        const auto folders = library.folderList();
        root = folders.empty() ? juce::String() : corvel::io::decodeUtf8(folders.front());
    }
    // The rows the tagger would send: parsed afresh from the names, the musician's words
    // applied, loop or one-shot settled from the audio where the name leaves it open.
    const juce::StringArray listed = root.isEmpty() ? juce::StringArray() : listAudioFiles(root);
    std::vector<juce::String> paths;
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < listed.size() && i < kBatchFiles; ++i)
    {
        paths.push_back(listed[i]);
        library::SampleTags row = library::parseSampleName(library::pathKey(listed[i]));
        row.applyUserVocab(library.vocab);
        if (! row.kind.value)
            library::settleKindFromAudio(juce::File(listed[i]), row);
        rows.push_back(std::move(row));
    }
    out << heading("tagger batch: the first " + juce::String(kBatchFiles) + " audio files under "
                   + (root.isEmpty() ? juce::String("no folder") : root));
    if (paths.empty())
        out << "no audio files\n";
    for (const auto& path : paths)
        out << "words sent for " << path << ": " << wordsSentFor(path, root) << "\n";
    if (! paths.empty())
        out << withLineEnd(taggerBatchText(paths, rows, root));
    out << heading("done");
    return out;
}
} // namespace corvel::ui
