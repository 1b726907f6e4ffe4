#include "corvel/ui/settings/UpdateCheck.h"

#include "corvel/ai/Http.h"
#include "corvel/io/AppData.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonReader.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#ifndef CORVEL_UPDATE_ADDRESS
#define CORVEL_UPDATE_ADDRESS ""
#endif
#ifndef CORVEL_HOME_PAGE
#define CORVEL_HOME_PAGE ""
#endif
#ifndef CORVEL_SUPPORT_ADDRESS
#define CORVEL_SUPPORT_ADDRESS ""
#endif

namespace corvel::ui
{
namespace
{
constexpr const char* kVersion = CORVEL_VERSION_TEXT;
constexpr int kMaxRedirects = 5;
constexpr int kRequestMs = 4000;
// The document is a few lines; anything much bigger is not one.
constexpr juce::int64 kMaxDocumentBytes = 256 * 1024;
constexpr juce::int64 kMaxSkipBytes = 4096;

std::atomic<bool> startupCheckStarted{ false };

/** The checks' threads: counted so that the program can wait for them as it goes. */
struct RunningChecks
{
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    bool finishing = false;
    AiCancel cancel;
};

RunningChecks& checks()
{
    // Never destroyed: a thread may still count itself out while the program's statics go.
    static auto* shared = new RunningChecks();
    return *shared;
}

/** Runs `work` on a thread of its own unless the program is finishing. */
void launchCheck(std::function<void()> work)
{
    auto& c = checks();
    {
        const std::lock_guard<std::mutex> held(c.lock);
        if (c.finishing)
            return;
        ++c.running;
    }
    juce::Thread::launch([work = std::move(work)] {
        work();
        auto& shared = checks();
        const std::lock_guard<std::mutex> held(shared.lock);
        --shared.running;
        shared.ended.notify_all();
    });
}

bool finishing()
{
    auto& c = checks();
    const std::lock_guard<std::mutex> held(c.lock);
    return c.finishing;
}

juce::int64 readPiece(const juce::String& piece)
{
    auto p = piece.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = std::min<juce::int64>(value * 10 + (*p - '0'), 999999);
        ++p;
    }
    return negative ? 0 : value;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttpsWithHost(const juce::String& url)
{
    juce::String scheme, host;
    return urlSchemeAndHost(url, scheme, host) && scheme == "https" && host.isNotEmpty();
}

juce::String cannotRead(const juce::String& path) { return "Corvel could not read the update document " + path + "."; }

/** What the musician is told when `address` gave no version. */
juce::String cannotReach(const juce::String& address)
{
    if (address.startsWith("/"))
        return cannotRead(address);
    juce::String scheme, host;
    urlSchemeAndHost(address, scheme, host);
    return "Corvel could not reach " + (host.isNotEmpty() ? host : address)
           + ". Check the internet connection and try again.";
}

UpdateCheck::Fetched readLocalDocument(const juce::String& path)
{
    const juce::File file(path);
    const auto failure = cannotRead(path);
    const auto bytes = io::readBytesWithin(file, kMaxDocumentBytes);
    if (! bytes || bytes->empty())
        return { {}, failure };
    return { io::decodeUtf8(bytes->data(), bytes->size()), {} };
}

UpdateCheck::Fetched fetchOverNetwork(const juce::String& address, AiCancel* cancel)
{
    const UpdateCheck::Fetched failed{ {}, cannotReach(address) };
    AiCallLimits limits;
    limits.timeoutMs = kRequestMs;
    limits.maxAnswerBytes = kMaxDocumentBytes;
    juce::String url = address;
    for (int redirects = 0;; ++redirects)
    {
        if (! UpdateCheck::mayFetch(url))
            return failed;
        const auto answer = httpGet(url, { "Accept: application/json" }, limits, cancel);
        if (answer.end != HttpEnd::answered)
            return failed;
        if (isRedirect(answer.status) && answer.redirectUrl.isNotEmpty())
        {
            if (redirects == kMaxRedirects)
                return failed;
            url = answer.redirectUrl;
            continue;
        }
        if (answer.status < 200 || answer.status > 299 || answer.body.empty())
            return failed;
        return { io::decodeUtf8(answer.body.data(), answer.body.size()), {} };
    }
}

/** The first member named `key` as text: a string as it is, and a number as its text when `numbers`. */
juce::String memberText(const library::JsonValue& object, const char* key, bool numbers = false)
{
    for (const auto& [name, value] : object.members)
        if (name == key)
        {
            if (value.kind == library::JsonKind::string)
                return corvel::io::decodeUtf8(value.text);
            if (numbers && value.kind == library::JsonKind::number)
                return juce::String(value.number);
            return {};
        }
    return {};
}

juce::String skippedVersion()
{
    const auto bytes = io::readBytesWithin(UpdateCheck::skipFile(), kMaxSkipBytes);
    return bytes ? io::decodeUtf8(bytes->data(), bytes->size()).trim() : juce::String();
}

void showInfo(const juce::String& title, const juce::String& message)
{
    systemSeam().showMessage(juce::MessageBoxIconType::InfoIcon, title, message, {}, nullptr);
}

UpdateCheck::Fetched fetchFor(AiCancel* cancel)
{
    const auto address = UpdateCheck::updateAddress();
    if (address.isEmpty())
        return { {}, "This build has no update address." };
    if (address.startsWith("/"))
        return readLocalDocument(address);
    return fetchOverNetwork(address, cancel);
}

void startupCheck(UpdateCheck::Purpose purpose)
{
    const auto fetched = fetchFor(&checks().cancel);
    if (fetched.text.isEmpty() || purpose == UpdateCheck::Purpose::plugin || finishing())
        return;
    const auto release = UpdateCheck::readRelease(fetched.text);
    const auto offered = UpdateCheck::versionNumber(release.version);
    if (UpdateCheck::versionNumber(kVersion) >= offered || UpdateCheck::versionNumber(skippedVersion()) >= offered)
        return;
    juce::MessageManager::callAsync([release] {
        if (systemSeam().isStandaloneApp())
            UpdateCheck::showUpdateDialog(release);
    });
}

void answerMusician(const std::function<void()>& done, const UpdateCheck::Release& release, const juce::String& failure)
{
    if (done)
        done();
    if (! systemSeam().isStandaloneApp())
        return;
    if (release.version.isEmpty())
        showInfo("Could not check for updates", failure);
    else if (UpdateCheck::versionNumber(kVersion) < UpdateCheck::versionNumber(release.version))
        UpdateCheck::showUpdateDialog(release);
    else
        showInfo("You're up to date", juce::String("Corvel ") + kVersion + " is the newest version.");
}
} // namespace

juce::int64 UpdateCheck::versionNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    juce::int64 pieces[3] = { 0, 0, 0 };
    int start = 0;
    for (int i = 0; i < 3 && start <= trimmed.length(); ++i)
    {
        const int dot = trimmed.indexOfChar(start, '.');
        const int end = dot < 0 ? trimmed.length() : dot;
        pieces[i] = readPiece(trimmed.substring(start, end));
        if (dot < 0)
            break;
        start = dot + 1;
    }
    return pieces[0] * 1000000000000LL + pieces[1] * 1000000LL + pieces[2];
}

juce::String UpdateCheck::updateAddress()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("CORVEL_UPDATE_URL", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String(CORVEL_UPDATE_ADDRESS);
}

juce::String UpdateCheck::homePage() { return CORVEL_HOME_PAGE; }

juce::String UpdateCheck::supportAddress() { return CORVEL_SUPPORT_ADDRESS; }

bool UpdateCheck::mayFetch(const juce::String& url)
{
    juce::String scheme, host;
    if (! urlSchemeAndHost(url, scheme, host) || host.isEmpty())
        return false;
    return scheme == "https" || (scheme == "http" && host == "127.0.0.1");
}

UpdateCheck::Fetched UpdateCheck::fetch() { return fetchFor(nullptr); }

UpdateCheck::Release UpdateCheck::readRelease(const juce::String& text)
{
    Release release;
    const std::string bytes = text.toStdString();
    library::JsonReader reader(bytes);
    library::JsonValue document;
    if (reader.parseValue(document) && document.kind == library::JsonKind::object)
    {
        release.version = memberText(document, "version", true).trim();
        release.url = memberText(document, "url");
        release.notes = memberText(document, "notes");
    }
    if (release.url.isEmpty())
        release.url = homePage();
    return release;
}

juce::File UpdateCheck::skipFile()
{
    const auto folder = appDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile("update.skip");
}

void UpdateCheck::showUpdateDialog(const Release& release)
{
    auto message = "Corvel " + release.version + juce::String::fromUTF8(" is out — you have ") + kVersion + ".";
    if (release.notes.isNotEmpty())
        message << "\n\n" << release.notes;
    systemSeam().showMessage(juce::MessageBoxIconType::InfoIcon, "Update available", message,
                             { "Download", "Later", "Skip this version" }, [release](int button) {
                                 if (button == 0)
                                     openDownloadPage(release.url);
                                 else if (button == 2 && skipFile() != juce::File())
                                     io::writeTextReplacing(skipFile(), io::toCrlf(release.version));
                             });
}

void UpdateCheck::openDownloadPage(const juce::String& url)
{
    if (isHttpsWithHost(url))
        systemSeam().openInBrowser(juce::URL(url));
    else if (isHttpsWithHost(homePage()))
        systemSeam().openInBrowser(juce::URL(homePage()));
}

void UpdateCheck::checkSoon(Purpose purpose)
{
    if (startupCheckStarted.exchange(true))
        return;
    juce::Timer::callAfterDelay(3000, [purpose] { launchCheck([purpose] { startupCheck(purpose); }); });
}

void UpdateCheck::checkNow(std::function<void()> done)
{
    launchCheck([done = std::move(done)] {
        const auto fetched = fetchFor(&checks().cancel);
        if (finishing())
            return;
        const auto release = readRelease(fetched.text);
        const auto failure = fetched.failure.isNotEmpty() ? fetched.failure : cannotReach(updateAddress());
        juce::MessageManager::callAsync([done, release, failure] {
            if (! finishing())
                answerMusician(done, release, failure);
        });
    });
}

void UpdateCheck::finishChecks()
{
    auto& c = checks();
    std::unique_lock<std::mutex> held(c.lock);
    c.finishing = true;
    c.cancel.cancel();
    // The cancel cuts a request short at once; its own time-out bounds the wait in any case.
    c.ended.wait_for(held, std::chrono::milliseconds(2 * kRequestMs), [&c] { return c.running == 0; });
}

int UpdateCheck::runningChecks()
{
    auto& c = checks();
    const std::lock_guard<std::mutex> held(c.lock);
    return c.running;
}

void UpdateCheck::resetStartupCheckForTests()
{
    startupCheckStarted = false;
    auto& c = checks();
    const std::lock_guard<std::mutex> held(c.lock);
    c.finishing = false;
    c.cancel.reset();
}
} // namespace corvel::ui
