#include "FakeModelServer.h"
#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/settings/UpdateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace corvel::ui;
using corvel::test::FakeModelServer;
using corvel::test::pumpUntil;
using corvel::test::RecordedRequest;
using corvel::test::ScriptedReply;

namespace
{
class UpdateCheckTest : public ::testing::Test
{
protected:
    UpdateCheckTest() { UpdateCheck::resetStartupCheckForTests(); }
    ~UpdateCheckTest() override { unsetenv("CORVEL_UPDATE_URL"); }

    void pointAt(const juce::String& address) { setenv("CORVEL_UPDATE_URL", address.toRawUTF8(), 1); }

    /** Writes `json` as the update document and points the check at it. */
    void serveFile(const juce::String& json)
    {
        const auto file = dir.home().getChildFile("latest.json");
        file.getParentDirectory().createDirectory();
        file.replaceWithText(json);
        pointAt(file.getFullPathName());
    }

    /** checkNow, pumped until its answer is in; true when `done` ran. */
    bool checkNowAndWait()
    {
        std::atomic<bool> done{ false };
        const auto before = system.boxes.size();
        UpdateCheck::checkNow([&] {
            done = true;
            system.events.push_back("done");
        });
        return pumpUntil([&] { return done && system.boxes.size() > before; });
    }

    /** Once no check runs any more, what they posted has been delivered. */
    static bool settled()
    {
        return pumpUntil([] { return UpdateCheck::runningChecks() == 0; }) && corvel::test::drainMessages();
    }

    const corvel::test::RecordedBox& lastBox() const { return system.boxes.back(); }

    /** A server that never answers, with the check pointed at it. */
    FakeModelServer& silentServer()
    {
        silent = std::make_unique<FakeModelServer>([](const RecordedRequest&, int) {
            ScriptedReply r;
            r.silent = true;
            return r;
        });
        pointAt(silent->baseAddress() + "/latest.json");
        return *silent;
    }

    corvel::test::TempAppData dir;
    corvel::test::RecordingSystem system;
    ScopedSystem seam{ system };
    std::unique_ptr<FakeModelServer> silent;
};

ScriptedReply redirectTo(const juce::String& where)
{
    ScriptedReply r;
    r.status = 302;
    r.headers.add("Location: " + where);
    return r;
}

ScriptedReply document(const juce::String& version)
{
    ScriptedReply r;
    r.headers.add("Content-Type: application/json");
    r.body = R"({"version":")" + version + R"("})";
    return r;
}
} // namespace

TEST(UpdateVersions, VersionTextsBecomeOrderedNumbers)
{
    const struct
    {
        const char* text;
        juce::int64 number;
    } cases[] = {
        { "0.1.17", 1000000LL + 17 },
        { "1.2", 1000000000000LL + 2000000LL },
        { " 0.1.18 ", 1000000LL + 18 },
        { "1.2.3.4", 1000000000000LL + 2000000LL + 3 },
        { "x2.0.0", 0 },
        { "0.0.1234567", 999999 },
        { "2rc1.-3.+4", 2000000000000LL + 4 },
        { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck::versionNumber(c.text), c.number) << c.text;
}

TEST(UpdateVersions, BoxResultsBecomeButtonIndexes)
{
    // Download, Later, Skip this version: the boxes answer 1, 2, 3, and 0 when closed otherwise.
    const int cases[][2] = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 0, -1 }, { 4, -1 }, { -1, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(buttonIndexFromBoxResult(c[0], 3), c[1]) << c[0];
}

TEST(UpdateVersions, OnlyHttpsOrLoopbackHttpIsFetched)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        { "https://updates.example/latest.json", true },
        { "HTTPS://Updates.Example/latest.json", true },
        { "http://127.0.0.1:8080/latest.json", true },
        { "http://updates.example/latest.json", false },
        { "http://localhost/latest.json", false },
        { "http://127.0.0.1@updates.example/latest.json", false },
        { "file:///etc/passwd", false },
        { "ftp://updates.example/latest.json", false },
        { "https://", false },
        { "/latest.json", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck::mayFetch(c.url), c.allowed) << c.url;
}

TEST(UpdateVersions, TheDocumentIsReadLeniently)
{
    const auto release = UpdateCheck::readRelease(R"({"version":" 0.2 ","notes":"Faster.","url":7,"other":[1]})");
    EXPECT_EQ(release.version, "0.2");
    EXPECT_EQ(release.notes, "Faster.");
    EXPECT_EQ(release.url, UpdateCheck::homePage()); // a url that is no text counts as missing
    EXPECT_EQ(UpdateCheck::readRelease(R"({"version":0.2})").version, "0.2");
    for (const char* text : { "", "[\"0.2\"]", "{\"version\":", "not json", "\"0.2\"" })
        EXPECT_TRUE(UpdateCheck::readRelease(text).version.isEmpty()) << text;
    // Nesting past the reader's bound is refused, not followed down.
    const auto deep = "{\"version\":\"9.0\",\"x\":" + juce::String::repeatedString("[", 100000) + "}";
    EXPECT_TRUE(UpdateCheck::readRelease(deep).version.isEmpty());
}

TEST_F(UpdateCheckTest, AMusiciansCheckAlwaysAnswersAfterItsDoneCall)
{
    serveFile(R"({"version":"0.1.17"})");
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "You're up to date");
    EXPECT_EQ(lastBox().message, "Corvel 0.1.17 is the newest version.");
    EXPECT_EQ(system.events.front(), "done");

    serveFile(R"({"version":" 0.1.18 ","notes":"Two new genres.","url":"https://downloads.example/corvel"})");
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Update available");
    EXPECT_EQ(lastBox().message, juce::String::fromUTF8("Corvel 0.1.18 is out — you have 0.1.17.\n\nTwo new genres."));
    EXPECT_EQ(lastBox().buttons, juce::StringArray({ "Download", "Later", "Skip this version" }));
    system.answer(0);
    EXPECT_EQ(system.opened, juce::StringArray({ "https://downloads.example/corvel" }));

    serveFile(R"({"version":)");
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Could not check for updates");
    EXPECT_TRUE(lastBox().message.contains(dir.home().getChildFile("latest.json").getFullPathName()))
        << lastBox().message;

    pointAt(dir.home().getChildFile("missing.json").getFullPathName());
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Could not check for updates");
    EXPECT_TRUE(lastBox().message.contains("missing.json"));

    const juce::StringArray expected{ "done", "box: You're up to date",
                                      "done", "box: Update available",
                                      "done", "box: Could not check for updates",
                                      "done", "box: Could not check for updates" };
    EXPECT_EQ(juce::StringArray(system.events.data(), (int) system.events.size()), expected);
}

TEST_F(UpdateCheckTest, ALocalDocumentIsReadNoFurtherThanItsLimit)
{
    // A device behind the path says its length is 0: read on trust, /dev/zero never ends.
    const auto link = dir.home().getChildFile("zero.json");
    link.getParentDirectory().createDirectory();
    ASSERT_EQ(::symlink("/dev/zero", link.getFullPathName().toRawUTF8()), 0);
    const auto big = dir.home().getChildFile("big.json");
    ASSERT_TRUE(big.replaceWithText("{\"version\":\"0.1.18\",\"notes\":\""
                                    + juce::String::repeatedString("x", 300 * 1024) + "\"}"));
    for (const auto& file : { link, big })
    {
        pointAt(file.getFullPathName());
        const auto fetched = UpdateCheck::fetch();
        EXPECT_TRUE(fetched.text.isEmpty()) << file.getFileName();
        EXPECT_EQ(fetched.failure, "Corvel could not read the update document " + file.getFullPathName() + ".");
    }
}

TEST_F(UpdateCheckTest, WithoutAnAddressNothingIsAskedAndTheMusicianIsTold)
{
    if (UpdateCheck::updateAddress().isNotEmpty())
        GTEST_SKIP() << "this build names an update address";
    pointAt("");
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Could not check for updates");
    EXPECT_EQ(lastBox().message, "This build has no update address.");
}

TEST_F(UpdateCheckTest, OutsideTheApplicationOnlyTheDoneCallRuns)
{
    system.standalone = false;
    serveFile(R"({"version":"0.1.18"})");
    std::atomic<bool> done{ false };
    UpdateCheck::checkNow([&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(system.boxes.empty());
}

TEST_F(UpdateCheckTest, DownloadOpensOnlyAnHttpsPageWithAHost)
{
    for (const char* url : { "https://downloads.example/corvel", "http://downloads.example/corvel",
                             "file:///home/me/corvel", "/home/me/corvel", "https://", "" })
    {
        system.opened.clear();
        UpdateCheck::openDownloadPage(url);
        const bool https = juce::String(url) == "https://downloads.example/corvel";
        // This build names no home page to fall back on, so nothing else opens.
        if (https || UpdateCheck::homePage().isEmpty())
        {
            EXPECT_EQ(system.opened.size(), https ? 1 : 0) << url;
        }
    }
}

TEST_F(UpdateCheckTest, ASkippedVersionSilencesOnlyTheStartupCheck)
{
    serveFile(R"({"version":"0.1.18"})");
    ASSERT_TRUE(checkNowAndWait());
    system.answer(1); // Later: nothing
    EXPECT_FALSE(UpdateCheck::skipFile().exists());
    system.answer(-1); // closed: nothing
    EXPECT_FALSE(UpdateCheck::skipFile().exists());
    system.answer(2);
    ASSERT_TRUE(UpdateCheck::skipFile().existsAsFile());
    EXPECT_EQ(UpdateCheck::skipFile().loadFileAsString(), "0.1.18");
    EXPECT_TRUE(system.opened.isEmpty());
    // Written through a hidden temporary that is gone again.
    EXPECT_EQ(UpdateCheck::skipFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.tmp"), 0);

    // The start-up check over the loopback server, so the test sees when it has fetched.
    std::atomic<int> served{ 0 };
    juce::String offered = "0.1.18";
    FakeModelServer server([&](const RecordedRequest&, int) {
        ++served;
        return document(offered);
    });
    pointAt(server.baseAddress() + "/latest.json");
    const auto before = system.boxes.size();
    UpdateCheck::checkSoon(UpdateCheck::Purpose::app);
    ASSERT_TRUE(pumpUntil([&] { return served.load() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(system.boxes.size(), before);

    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Update available");

    UpdateCheck::resetStartupCheckForTests();
    offered = "0.1.19";
    const auto shown = system.boxes.size();
    UpdateCheck::checkSoon(UpdateCheck::Purpose::app);
    ASSERT_TRUE(pumpUntil([&] { return system.boxes.size() > shown; }));
    EXPECT_TRUE(lastBox().message.startsWith("Corvel 0.1.19 is out"));
}

TEST_F(UpdateCheckTest, TheStartupCheckWaitsThreeSecondsAndRunsOncePerProcess)
{
    std::atomic<int> served{ 0 };
    FakeModelServer server([&](const RecordedRequest&, int) {
        ++served;
        return document("0.1.19");
    });
    pointAt(server.baseAddress() + "/latest.json");
    const auto start = juce::Time::getMillisecondCounter();
    UpdateCheck::checkSoon(UpdateCheck::Purpose::app);
    UpdateCheck::checkSoon(UpdateCheck::Purpose::plugin);
    pumpUntil([&] { return served.load() > 0; }, 2900);
    if (juce::Time::getMillisecondCounter() - start < 2950)
    {
        EXPECT_EQ(served.load(), 0);
    }
    ASSERT_TRUE(pumpUntil([&] { return ! system.boxes.empty(); }));
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 2900u); // the timer's clock is coarser
    EXPECT_EQ(lastBox().title, "Update available");
    // Asked again, it fetches nothing, then or once the start-up delay would have passed.
    const auto again = juce::Time::getMillisecondCounter();
    UpdateCheck::checkSoon(UpdateCheck::Purpose::app);
    pumpUntil([&] { return juce::Time::getMillisecondCounter() - again > 3500; });
    ASSERT_TRUE(settled());
    EXPECT_EQ(served.load(), 1);
    EXPECT_EQ(system.boxes.size(), 1u);
}

TEST_F(UpdateCheckTest, InAPlugInTheStartupCheckFetchesButNeverOffers)
{
    std::atomic<int> served{ 0 };
    FakeModelServer server([&](const RecordedRequest&, int) {
        ++served;
        return document("0.1.19");
    });
    pointAt(server.baseAddress() + "/latest.json");
    UpdateCheck::checkSoon(UpdateCheck::Purpose::plugin);
    ASSERT_TRUE(pumpUntil([&] { return served.load() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(system.boxes.empty());
}

TEST_F(UpdateCheckTest, RedirectsAreFollowedByHandAndEachIsChecked)
{
    struct Case
    {
        const char* what;
        int redirects;            // before the document
        juce::String finalTarget; // where the last redirect points instead, when not empty
        bool offered;
        int requests;
    };
    const Case cases[] = {
        { "two redirects", 2, {}, true, 3 },
        { "five redirects", 5, {}, true, 6 },
        { "a sixth is not followed", 6, {}, false, 6 },
        { "plain http elsewhere is refused", 1, "http://updates.example/latest.json", false, 1 },
        { "a file is refused", 1, "file:///etc/passwd", false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeModelServer server([&](const RecordedRequest&, int i) {
            if (i < c.redirects)
                return c.finalTarget.isNotEmpty()
                           ? redirectTo(c.finalTarget)
                           : redirectTo("/hop" + juce::String(i + 1)); // relative, as servers send
            return document("0.1.19");
        });
        pointAt(server.baseAddress() + "/latest.json");
        ASSERT_TRUE(checkNowAndWait());
        EXPECT_EQ(lastBox().title, c.offered ? "Update available" : "Could not check for updates");
        if (! c.offered)
        {
            EXPECT_EQ(lastBox().message,
                      "Corvel could not reach 127.0.0.1. Check the internet connection and try again.");
        }
        const auto requests = server.requests();
        ASSERT_EQ((int) requests.size(), c.requests);
        if (c.redirects == 2)
        {
            EXPECT_EQ(requests[2].path, "/hop2");
        }
        EXPECT_EQ(requests[0].method, "GET");
    }
}

TEST_F(UpdateCheckTest, ASilentServerEndsTheCheckAfterItsTimeOut)
{
    auto& server = silentServer();
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(checkNowAndWait());
    EXPECT_EQ(lastBox().title, "Could not check for updates");
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 3500u); // a busy machine only makes it longer
    // The check hung up at its time-out: the server did not give up on it first.
    EXPECT_TRUE(corvel::test::waitUntil([&] { return server.hangUps() == 1; }));
}

TEST_F(UpdateCheckTest, FinishingEndsARunningCheckAndStartsNoOtherBeforeTheProgramEnds)
{
    auto& server = silentServer();
    std::atomic<bool> answered{ false };
    UpdateCheck::checkNow([&] { answered = true; });
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(UpdateCheck::runningChecks(), 1);
    UpdateCheck::finishChecks();
    EXPECT_EQ(UpdateCheck::runningChecks(), 0) << "its thread has ended";
    UpdateCheck::checkNow([&] { answered = true; });
    EXPECT_EQ(UpdateCheck::runningChecks(), 0) << "a check asked for while quitting starts no thread";
    ASSERT_TRUE(corvel::test::drainMessages());
    EXPECT_FALSE(answered.load());
    EXPECT_TRUE(system.boxes.empty()) << "nothing is shown as the program goes";
}
