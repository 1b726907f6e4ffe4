// The dry run's start, its report sink and the callbacks that print what the producer parsed.

#include "corvel/ai/AiDryRun.h"
#include "corvel/ai/CreateHooks.h"

#include "corvel/ai/AiSettings.h"
#include "corvel/io/TextFiles.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/LibraryDigest.h"

#include "DryRunText.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corvel::ui
{
namespace
{
using namespace dryrun;

constexpr int kFolderLines = 60;

juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? juce::String() : corvel::io::decodeUtf8(value);
}

/** Leaves an empty report file at `file`; empty when it did, else why it could not. A folder
    at the path is never replaced: moving a file over an empty one would remove it. */
juce::String emptyReport(const juce::File& file)
{
    if (file.isDirectory())
        return "it is a folder";
    const auto folder = file.getParentDirectory();
    if (const auto made = folder.createDirectory(); made.failed())
        return "its folder " + folder.getFullPathName() + " cannot be made (" + made.getErrorMessage() + ")";
    if (! io::writeTextReplacing(file, {}))
        return folder.hasWriteAccess() ? juce::String("it cannot be written")
                                       : "no permission to write in " + folder.getFullPathName();
    return {};
}

} // namespace

AiDryRun::AiDryRun(juce::File libraryFolder) : library(std::move(libraryFolder)) {}

AiDryRun::~AiDryRun()
{
    *alive = nullptr;
    // The model hook prints and reads the request: the producer's threads end before they go.
    producer.shutDown();
}

void AiDryRun::print(const juce::String& text)
{
    const juce::ScopedLock hold(reportLock);
    if (toConsole)
    {
        const std::string bytes = text.toStdString();
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        return;
    }
    juce::FileOutputStream out(reportFile, 16384);
    if (! out.openedOk())
        return;
    const std::string bytes = io::toCrlf(std::string_view(text.toStdString()));
    out.write(bytes.data(), bytes.size());
}

bool AiDryRun::start(const juce::String& newBrief, const juce::String& dryValue, std::function<void()> done)
{
    toConsole = dryValue == "1";
    if (! toConsole)
    {
        reportFile = juce::File::getCurrentWorkingDirectory().getChildFile(dryValue);
        if (const auto why = emptyReport(reportFile); why.isNotEmpty())
        {
            problem = "CORVEL_AI_DRY: cannot write the report " + reportFile.getFullPathName() + ": " + why;
            return false;
        }
    }

    library.load();
    brief = newBrief;
    target = library::parseTarget(brief.toStdString(), library.vocab);
    if (! target.root)
        target.root = "F";
    if (! target.scale)
        target.scale = "minor";
    if (! target.bpm)
        target.bpm = 120;

    print(juce::String::fromUTF8("CORVEL_AI_DRY — the AI producer v2 against a fake model. Brief: \"") + brief
          + "\". Library: " + juce::String(int(library.index().count())) + " rows. No network call is made.\n");

    AiProducer::Request request;
    const juce::String songValue = environment("CORVEL_CREATE_SONG");
    if (songValue.isNotEmpty())
    {
        CreateSettings& create = request.create;
        readSongHooks(create, songValue, environment("CORVEL_SONG_ENERGY"));
        songAsk.sections = create.sections;
        songAsk.energies = create.energies;
    }
    else
        songAsk = {};

    fakeRequest = std::make_unique<FakeRequest>(FakeRequest{ brief, target, songAsk });
    producer.fakeModel
        = [this](const juce::String& label, const juce::String& system, const juce::String& user, juce::String& reply,
                 juce::String& error) { return fakeCall(label, system, user, reply, error); };
    AiProducer::Callbacks callbacks = makeCallbacks(std::move(done));

    AiSettings settings;
    crateSeed = 20260916;
    servedRing = settings.avoidRepeats ? &library.served : nullptr;
    print("avoid repeating samples: " + juce::String(servedRing != nullptr ? "ON" : "off") + dot() + "the ring holds "
          + juce::String(int(library.served.size())) + " paths" + dot() + "crate seed 20260916\n");

    const std::vector<std::string> folders = library.folderList();
    const std::vector<std::string> words = library::briefWords(brief.toStdString(), target);
    const auto shown = library::libraryFolders(library.index().rows, folders, kFolderLines, words);
    const auto all = library::libraryFolders(library.index().rows, folders, std::numeric_limits<int32_t>::max(), words);
    const auto matching = [](const std::vector<library::LibraryFolder>& list) {
        return int(std::count_if(list.begin(), list.end(), [](const auto& e) { return e.matches > 0; }));
    };
    juce::StringArray wordTexts;
    for (const std::string& word : words)
        wordTexts.add(corvel::io::decodeUtf8(word));
    print("YOUR FOLDERS: " + juce::String(int(shown.size())) + " shown of " + juce::String(int(all.size())) + " ("
          + juce::String(int(folders.size())) + (folders.size() == 1 ? " root fed, " : " roots fed, ")
          + juce::String(int(all.size()) - int(folders.size())) + " packs one level down)" + dot() + "at most 60 lines"
          + dot() + "brief words [" + wordTexts.joinIntoString(" ") + "] name " + juce::String(matching(all))
          + " packs, " + juce::String(matching(shown)) + " of them listed first\n");

    if (! producer.start(brief, library, settings, target, request, library.vocab, library.folderList(), callbacks))
        print("could not start\n");
    return true;
}

AiProducer::Callbacks AiDryRun::makeCallbacks(std::function<void()> done)
{
    const std::weak_ptr<AiDryRun*> weak = alive;
    const auto run = [weak](auto body) {
        return [weak, body](const auto&... args) {
            if (const auto held = weak.lock(); held != nullptr && *held != nullptr)
                body(**held, args...);
        };
    };
    AiProducer::Callbacks c;
    c.plan = run([](AiDryRun& dry, const AiProducer::Sheet& plan) {
        dry.sheet = plan;
        dry.print("\n===== the sheet, as parsed =====\n" + dry.sheetText());
    });
    c.section = run([](AiDryRun& dry, const SectionResult& result) {
        dry.print("\n===== " + juce::String(AiProducer::roleName(result.role)) + " wave " + juce::String(result.wave)
                  + ", as parsed =====\n" + dry.sectionText(result) + dry.crateText(result));
    });
    c.song = run([](AiDryRun& dry, const SongResult& result) {
        dry.songResults.push_back(result);
        dry.print("\n===== " + juce::String(AiProducer::roleName(result.role))
                  + " wave 3 (the arranger), as parsed =====\n" + dry.arrangerText(result));
    });
    c.fills = run([](AiDryRun& dry, const FillsResult& result) {
        dry.print("\n===== the fill crate, as parsed =====\n" + dry.fillsText(result));
    });
    c.transitions = run([](AiDryRun& dry, const TransResult& result) {
        dry.print("\n===== the transitions, as parsed =====\n" + dry.transitionsText(result));
    });
    c.failed
        = run([](AiDryRun& dry, const juce::String& text) { dry.print("\n===== FALLBACK: " + text + " =====\n"); });
    c.done = [weak, done] {
        const auto held = weak.lock();
        if (held == nullptr || *held == nullptr)
            return;
        (*held)->print((*held)->rowText());
        (*held)->print("\n===== done =====\n");
        if (done)
            done();
    };
    return c;
}
} // namespace corvel::ui
