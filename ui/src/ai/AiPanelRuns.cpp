// Analysis runs: ANALYZE starts the tagger on the chosen folder, what it delivers goes into the
// library as it comes, and the run's progress and summary stand on the status line.
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/ai/KeyChecks.h"
#include "corvel/io/Paths.h"

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kBlue = 0xFF559EF1, kGreen = 0xFF5AE3AE, kAmber = 0xFFF3AC49, kRed = 0xFFED5A6D,
                       kLabel = 0xFF938AAD;

const juce::String& dot()
{
    static const juce::String text = juce::String::fromUTF8(" · ");
    return text;
}

bool isFolder(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

juce::String firstLine(const juce::String& text)
{
    return text.upToFirstOccurrenceOf("\n", false, false).upToFirstOccurrenceOf("\r", false, false).trim();
}

void enablePill(Pill& pill, bool on)
{
    if (pill.enabled == on)
        return;
    pill.enabled = on;
    pill.repaint();
}
} // namespace

juce::String AiPanel::percentText(int count, int total)
{
    if (total <= 0)
        return "0%";
    return juce::String((int64_t(count) * 100 + total / 2) / total) + "%";
}

juce::String AiPanel::progressText(const AiTagger::Progress& p)
{
    juce::String text = "model: " + juce::String(p.answered) + " of " + juce::String(p.total);
    if (p.kept > 0)
        text << " (" << p.kept << " already answered, kept)";
    text << dot() << p.inFlight << " in flight";
    if (p.waitingOutLimit > 0)
        text << dot() << p.waitingOutLimit << " waiting out the rate limit";
    if (p.batchesDone > 0 && p.batchesDone < p.batchesTotal && p.elapsedSeconds > 0)
    {
        const double remaining = (p.batchesTotal - p.batchesDone) * p.elapsedSeconds / p.batchesDone;
        if (remaining < 90)
            text << dot() << "~" << int(remaining + 0.5) << " s left";
        else
            text << dot() << "~" << int(remaining / 60 + 0.5) << " min left";
    }
    else if (p.batchesTotal > 0 && p.batchesDone == 0)
    {
        text << dot() << "first batch out";
    }
    return text;
}

AiPanel::Summary AiPanel::finishSummary(const AiTagger::Result& r)
{
    const int n = int(r.rows.size());
    int g = 0, s = 0;
    for (const auto& row : r.rows)
    {
        g += row.genre.value.has_value();
        s += row.style.value.has_value() && ! row.style.value->empty();
    }
    juce::String text = juce::String(n) + " tagged";
    // Without a key the names alone were read: say that genres and style words are missing
    // only when the names gave none, not when they read "house" or "dusty".
    if (! r.usedModel)
        return { text + dot()
                     + (g == 0 && s == 0 ? "no key: name parser only, no genre or style" : "no key: name parser only"),
                 juce::Colour(kAmber) };
    if (r.asked == 0)
        return { text + dot() + "every row already has the model's word" + dot()
                     + "hold Alt and press ANALYZE to send them again",
                 juce::Colour(kGreen) };
    if (r.accountRefused && r.answered == 0)
        return { firstLine(r.lastError), juce::Colour(kRed) };
    if (r.batchesFailed > 0 || r.cancelled || r.gaveUp || r.answered == 0)
    {
        text = "answered " + juce::String(r.answered) + " of " + juce::String(r.asked) + " by the model";
        if (r.batchesFailed > 0)
            text << dot() << r.batchesFailed << (r.batchesFailed == 1 ? " batch failed: " : " batches failed: ")
                 << firstLine(r.lastError);
        if (r.cancelled)
            text << dot() << "cancelled at " << r.stoppedAt << dot() << "press ANALYZE to continue with the rest";
        else if (r.gaveUp)
            text << dot() << "gave up at " << r.stoppedAt << " after " << 3 << " failures in a row";
        return { text, juce::Colour(r.answered > 0 ? kAmber : kRed) };
    }
    text = "PACK ANALYZED SUCCESSFULLY";
    text << dot() << n << " tagged in " << int(r.seconds + 0.5) << " s" << dot() << "genre " << percentText(g, n)
         << dot() << "style " << percentText(s, n);
    if (r.answered < r.asked)
        text << dot() << (r.asked - r.answered) << " needed nothing";
    if (r.keptFromBefore > 0)
        text << dot() << r.keptFromBefore << " kept from before";
    return { text, juce::Colour(kGreen) };
}

bool AiPanel::isRunning() const { return tagger->isThreadRunning(); }

void AiPanel::startRun(bool resendAll)
{
    if (isRunning() || ! isFolder(chosenFolder))
        return;
    if (! unlocked)
    {
        requestUnlock();
        if (! unlocked)
            return;
    }
    activate();
    if (const int p = commitKey(); p != int(aiSettings.provider))
        selectProvider(p);
    const bool tagModelTaken = commitModel(Job::tagger);
    const bool aiModelTaken = commitModel(Job::producer);
    if (! tagModelTaken || ! aiModelTaken)
        return; // a key typed as a model: the line says where it goes, and no run starts on a guess
    progressDone = progressTotal = batchesMerged = 0;
    runSummary.clear();
    setStatus(juce::String::fromUTF8("reading the folder…"), juce::Colour(kBlue), false);

    const juce::String folder = chosenFolder;
    // The tagger's posts may still be queued when the panel closes mid-run (its destructor takes
    // the answers in hand itself): each reaches the panel only while it is there.
    const juce::Component::SafePointer<AiPanel> safe(this);
    const bool started = tagger->start(
        folder, aiSettings, library.vocab, library, resendAll,
        [safe, folder](std::vector<library::SampleTags> rows, AiTagger::Progress p) {
            if (safe != nullptr)
                safe->takeParsedRows(folder, std::move(rows), p);
        },
        [safe](std::vector<library::SampleTags> rows, AiTagger::Progress p) {
            if (safe != nullptr)
                safe->takeBatch(std::move(rows), p);
        },
        [safe](AiTagger::Progress p) {
            if (safe != nullptr)
                safe->takeProgress(p);
        },
        [safe](AiTagger::Result result) {
            if (safe != nullptr)
                safe->takeResult(std::move(result));
        });
    resultDue = started;
    if (started)
        updateRunState();
    else
        setStatus("a run is already going", juce::Colour(kAmber), false);
}

void AiPanel::cancelRun() { tagger->cancel(); }

void AiPanel::showRunProgress(const AiTagger::Progress& p)
{
    progressDone = p.answered;
    progressTotal = p.total;
    setStatus(progressText(p), juce::Colour(kBlue), false);
}

void AiPanel::takeParsedRows(const juce::String& folder, std::vector<library::SampleTags> rows, AiTagger::Progress p)
{
    library.upsert(rows);
    library.saveTags();
    if (folder.isNotEmpty())
        library.addFolder(juce::File(folder)); // once: the library's folder rule
    folderFilter = folder;
    rebuildChips();
    refreshRows();
    progressDone = p.answered;
    progressTotal = p.total;
    if (p.total > 0)
        showRunProgress(p);
}

void AiPanel::takeBatch(std::vector<library::SampleTags> rows, AiTagger::Progress p)
{
    library.upsert(rows);
    batchesUnsaved = ++batchesMerged % 4 != 0;
    if (! batchesUnsaved)
        library.saveTags();
    refreshRows();
    showRunProgress(p);
}

void AiPanel::takeProgress(AiTagger::Progress p) { showRunProgress(p); }

void AiPanel::takeResult(AiTagger::Result result)
{
    resultDue = batchesUnsaved = false;
    library.upsert(result.rows);
    const bool saved = library.saveTags();
    refreshRows();
    auto summary = finishSummary(result);
    // A finish that could not keep its rows says so: they are gone at the next start.
    if (! saved)
    {
        summary.text << dot() << "could not write tags.csv";
        summary.colour = juce::Colour(kRed);
    }
    runSummary = summary.text;
    runSummaryColour = summary.colour;
    // The result is the thread's last act: it ends straight after posting it.
    tagger->waitForThreadToExit(2000);
    updateRunState();
}

void AiPanel::updateRunState()
{
    const bool running = isRunning();
    const bool folderThere = isFolder(chosenFolder);
    enablePill(*analyzeButton, ! running && folderThere);
    enablePill(*cancelButton, running);
    enablePill(*forgetButton, chosenFolder.isNotEmpty());
    enablePill(*pageForgetButton, folderFilter.isNotEmpty() || chosenFolder.isNotEmpty());
    if (! running)
    {
        if (runSummary.isNotEmpty())
            setStatus(runSummary, runSummaryColour, false);
        else if (const auto advice
                 = keyLoaded ? keyProblem(aiSettings.provider, aiSettings.key(aiSettings.provider)) : juce::String();
                 advice.isNotEmpty())
            setStatus(advice, juce::Colour(kRed), true);
        else if (! folderThere)
            setStatus("choose a folder of samples", juce::Colour(kLabel), true);
        else if (! keyLoaded)
            setStatus({}, juce::Colour(kLabel), true);
        else if (aiSettings.hasKey())
            setStatus("ready", juce::Colour(kGreen), true);
        else
            setStatus("no key: the name parser will run on its own", juce::Colour(kAmber), true);
    }
    repaintAll();
}
} // namespace corvel::ui
