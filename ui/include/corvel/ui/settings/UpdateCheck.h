#pragma once
// Asks for the small JSON document that names the newest released Corvel and, when it is newer
// than this build, offers it: download it, ask again later, or skip that version for good.
// The document is unsigned and comes unasked at start-up, so only https is fetched (plain http
// only on 127.0.0.1, where the tests serve it) or a local file, and every redirect is checked
// before it is followed. This build names no server: the address is a build setting, empty by
// default, and CORVEL_UPDATE_URL overrides it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class UpdateCheck
{
public:
    enum class Purpose
    {
        app = 0,    // the standalone application
        plugin = 1, // inside a plug-in host: the start-up check fetches but never offers
    };

    struct Release
    {
        juce::String version, url, notes;
    };

    /** The document's text and, when it is empty, what the musician is told. */
    struct Fetched
    {
        juce::String text;
        juce::String failure;
    };

    /** The quiet start-up check: the first call in the process fetches 3000 ms later on a
        background thread and offers only a newer version that was not skipped; later calls do
        nothing. Returns at once. */
    static void checkSoon(Purpose purpose);

    /** The musician's check: fetches on a background thread, then on the message thread calls
        `done` first and always answers with the offer, "You're up to date" or "Could not check
        for updates". Returns at once. */
    static void checkNow(std::function<void()> done);

    /** major × 10^12 + minor × 10^6 + patch, each piece read as atol reads it and held to 0..999999. */
    static juce::int64 versionNumber(const juce::String& text);

    /** CORVEL_UPDATE_URL when set and not empty, else the build's update address (maybe empty). */
    static juce::String updateAddress();
    /** The build's home page, offered when the document names no usable download page; maybe empty. */
    static juce::String homePage();
    /** The build's support e-mail address; maybe empty. */
    static juce::String supportAddress();

    /** Background thread. A path starting with "/" is read as a file; anything else is fetched
        with at most 5 redirects, each address checked alike, 4000 ms for each request. */
    static Fetched fetch();

    /** The document's "version" (trimmed; a number as its text), "url" (the home page when
        missing) and "notes"; a text that is no JSON object counts as one without keys. */
    static Release readRelease(const juce::String& text);

    /** "update.skip" in the app-data folder. */
    static juce::File skipFile();

    /** Message thread: the offer with "Download", "Later" and "Skip this version". */
    static void showUpdateDialog(const Release& release);

    /** Opens `url` when it is https with a host, else an https home page, else nothing. */
    static void openDownloadPage(const juce::String& url);

    /** True for an address the check may fetch: https with a host, or http on 127.0.0.1. */
    static bool mayFetch(const juce::String& url);

    /** Message thread, as the program goes: cuts every running check's request short and waits
        for its thread; later checks start none and answer nothing. So no check thread is left
        running while the program's statics and libraries are torn down. */
    static void finishChecks();
    /** The checks whose threads run now. */
    static int runningChecks();

    /** Lets a test run the start-up check again in the same process (and check after finishChecks). */
    static void resetStartupCheckForTests();
};
} // namespace corvel::ui
