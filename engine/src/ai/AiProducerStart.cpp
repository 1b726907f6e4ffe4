// The producer's start from the musician's library: everything the build's threads read is
// computed here, once per build, on the message thread.

#include "corvel/ai/AiProducer.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/Picks.h"
#include "corvel/library/TagLibrary.h"

namespace corvel::ui
{
namespace
{
constexpr int kFolderLimit = 60;
}

bool AiProducer::start(const juce::String& newBrief, const TagLibrary& library, AiSettings& settings,
                       const library::Target& newTarget, const Request& newRequest, const library::UserVocab& newVocab,
                       const std::vector<std::string>& folderPaths, Callbacks newCallbacks)
{
    if (isBusy())
        return false; // before any work: the running build keeps its data

    Inputs in;
    in.brief = newBrief;
    in.provider = settings.provider;
    if (! fakeModel)
    {
        settings.ensureKey(in.provider);
        in.apiKey = settings.key(in.provider);
    }
    in.model = settings.model(Job::producer);
    in.target = newTarget;
    in.request = newRequest;
    in.vocab = newVocab;
    // The wide digest, all eighteen instruments' sheets and their styles from one pass over the library.
    auto digests = library::startDigests(library.index(), in.vocab);
    in.libraryDigest = corvel::io::decodeUtf8(digests.wide);
    for (int i = 0; i < kInstruments; ++i)
    {
        in.crateSheets[size_t(i)] = corvel::io::decodeUtf8(digests.crateSheets[size_t(i)]);
        in.instrumentStyles[size_t(i)] = std::move(digests.styles[size_t(i)]);
    }
    const std::vector<std::string> words = library::briefWords(newBrief.toStdString(), in.target);
    in.folders = library::libraryFolders(library.index().rows, folderPaths, kFolderLimit, words);
    in.folderDigest = corvel::io::decodeUtf8(library::formatLibraryFolders(in.folders));
    return begin(std::move(in), std::move(newCallbacks));
}
} // namespace corvel::ui
