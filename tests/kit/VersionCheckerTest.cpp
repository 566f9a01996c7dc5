/*
 * Checks the update checker in three ways: its static rules for versions and addresses, the state
 * it keeps through applyUpdateInfo, and whole checks against an HTTP server inside the test
 * process. Network tests build a server from a handler, point a checker at its address and pump
 * the message loop until the callback has filled a Result. Callbacks and change messages arrive
 * only while messages are pumped, and some tests use this to hold them back. The last test also
 * limits the address space of the process and restores it straight after the call.
 */
#include "kit/VersionChecker.h"

#include "LoopbackHttpServer.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <optional>

namespace
{
using orv::VersionChecker;

const juce::StringArray testPrefixes{"https://downloads.example.test/", "https://example.test/zub/"};
const juce::String goodReply =
    R"({"latestVersion": "1.4.0", "updateUrl": "https://downloads.example.test/zub/1.4.0"})";

struct Result
{
    VersionChecker::UpdateInfo info;
    bool reachedService = false;
};

struct Listener : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// Tests the condition before each pump and once more after the loop, so one that comes true during
// the last pump still counts.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        TestKicks::pumpMessages(5);
    return done();
}

// The default deadline of 4000 ms lies below the 8000 ms that checkOnce waits, so a check that
// runs into its deadline still has time to report failure before the test gives up.
std::unique_ptr<VersionChecker> makeChecker(const juce::String& address, int deadlineMs = 4000)
{
    return std::make_unique<VersionChecker>(VersionChecker::Service{address, testPrefixes, deadlineMs});
}

// Runs one check and waits for its callback on the message thread.
std::optional<Result> checkOnce(VersionChecker& checker, int timeoutMs = 8000)
{
    std::optional<Result> result;
    checker.checkForUpdates(
        [&](VersionChecker::UpdateInfo info, bool reached) {
            result = Result{info, reached};
        });
    pumpUntil([&] { return result.has_value(); }, timeoutMs);
    return result;
}

LoopbackHttpServer::Handler answer(const juce::String& text)
{
    return [text](LoopbackHttpServer&, juce::StreamingSocket& client, const juce::String&)
    { LoopbackHttpServer::send(client, text); };
}

// Linux lists one directory per thread of the process here, so the number is useful only as a
// before and after comparison.
int countThreads()
{
    return juce::File("/proc/self/task").getNumberOfChildFiles(juce::File::findDirectories);
}
} // namespace

TEST(VersionChecker, ComparesVersionsPartByPartAsNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool newer;
    };
    // Parts compare as numbers, so 1.10 beats 1.9 although text order says otherwise, and a
    // trailing .0 adds nothing. An empty version on either side gives false. The suffix in
    // 2.0-beta is tolerated, while v2.0, an empty part and a negative part are not newer. The last
    // row exceeds a 64-bit integer and must still win.
    const Case cases[] = {
        {"1.3.2", "1.3.1", true},    {"1.4", "1.3.1", true},        {"1.3", "1.3.1", false},
        {"1.3.1.0", "1.3.1", false}, {"  1.3.1  ", "1.3.1", false}, {"", "1.3.1", false},
        {"1.3.1", "", false},        {"   ", "1.3.1", false},       {"2.0-beta", "1.3.1", true},
        {"1.10", "1.9", true},       {"1.9", "1.10", false},        {"v2.0", "1.3.1", false},
        {"1..4", "1.3.1", false},    {"1.3.-1", "1.3", false},      {"99999999999999999999999", "1", true},
    };

    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::isNewerVersion(c.a, c.b), c.newer) << c.a << " against " << c.b;

    // Tests below offer 1.3.5 and 1.4.0 as updates, which works only while the built version is
    // lower; raising it means revisiting those values.
    EXPECT_EQ(VersionChecker::getCurrentVersion(), "1.3.1");
    EXPECT_EQ(VersionChecker::splitVersion(" 1..3 "), juce::StringArray({"1", "", "3"}));
    EXPECT_TRUE(VersionChecker::splitVersion("").isEmpty());
}

TEST(VersionChecker, TrustsOnlyUrlCharactersUnderASecurePrefix)
{
    struct Case
    {
        const char* url;
        bool trusted;
    };
    // A URL must continue a prefix exactly, letter case included. The host
    // downloads.example.test.evil.test fails because a dot stands where the prefix has its slash.
    // The rows with quotes, backslash, backtick, $( or white space do start with a good prefix, so
    // their characters alone get them refused.
    const Case cases[] = {
        {"https://downloads.example.test/zub/1.4.0", true},
        {"https://downloads.example.test/", true},
        {"https://example.test/zub/get?v=1.4.0&os=linux#top", true},
        {"https://example.test/zub/a%20b", true},
        {"HTTPS://downloads.example.test/zub", false},
        {"https://Downloads.example.test/zub", false},
        {"https://downloads.example.test.evil.test/zub", false},
        {"https://downloads.example.test", false},
        {"https://example.test/zubx/1.4.0", false},
        {"http://downloads.example.test/zub", false},
        {"https://downloads.example.test/$(touch /tmp/pwned)", false},
        {"https://downloads.example.test/`id`", false},
        {"https://downloads.example.test/\"; id; \"", false},
        {"https://downloads.example.test/'x'", false},
        {"https://downloads.example.test/a\\b", false},
        {"https://downloads.example.test/a b", false},
        {"https://downloads.example.test/a\tb", false},
        {"https://downloads.example.test/a\nb", false},
        {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::isTrustedUpdateUrl(c.url, testPrefixes), c.trusted) << c.url;

    EXPECT_FALSE(VersionChecker::isTrustedUpdateUrl(
        juce::CharPointer_UTF8("https://downloads.example.test/\xc3\xa9"), testPrefixes));

    // Prefixes that are not the root of an https address trust nothing.
    const juce::StringArray unusable{"", "https://", "https:///", "https://example.test",
                                     "http://example.test/"};
    // Each of these begins with at least one entry of the list, so a bare starts-with test would
    // accept them.
    for (const auto& url : {"https://example.test/zub", "http://example.test/zub", "https://"})
        EXPECT_FALSE(VersionChecker::isTrustedUpdateUrl(url, unusable)) << url;
}

TEST(VersionChecker, SpeaksHttpsOnlyExceptToTheLoopbackHost)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://updates.example.test/zub/latest.json", true},
        {"http://127.0.0.1:8080/latest.json", true},
        {"http://localhost/latest.json", true},
        {"http://updates.example.test/zub/latest.json", false},
        {"http://127.0.0.1.example.test/latest.json", false},
        {"ftp://updates.example.test/latest.json", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::isAllowedServiceAddress(c.address), c.allowed) << c.address;
}

// Nothing here touches the network: replies go straight into applyUpdateInfo, whose return value
// says whether the stored info changed. The steps build on one another, so their order matters.
TEST(VersionChecker, StoresAnsweredRepliesAndKeepsWhatWasKnownOnFailure)
{
    VersionChecker checker({"https://updates.example.test/latest.json", testPrefixes});
    EXPECT_FALSE(checker.getUpdateInfo().updateAvailable);

    EXPECT_FALSE(checker.applyUpdateInfo({false, "9.9.9", "https://downloads.example.test/x"}));
    EXPECT_TRUE(checker.getUpdateInfo().latestVersion.isEmpty());

    EXPECT_TRUE(checker.applyUpdateInfo({true, " 1.4.0 ", "  https://downloads.example.test/zub/1.4.0 \n"}));
    auto info = checker.getUpdateInfo();
    EXPECT_TRUE(info.updateAvailable);
    EXPECT_EQ(info.latestVersion, "1.4.0");
    EXPECT_EQ(info.updateUrl, "https://downloads.example.test/zub/1.4.0");

    EXPECT_FALSE(checker.applyUpdateInfo({true, "1.4.0", "https://downloads.example.test/zub/1.4.0"}));

    // Control characters make the version unusable: the reply is refused and nothing changes.
    EXPECT_FALSE(checker.applyUpdateInfo({true, "1.5\x1b[2J", "https://downloads.example.test/zub/1.5"}));
    // 0x85 is a control code above the ASCII range, so a check that looked only below 0x20 would
    // let it through.
    EXPECT_FALSE(checker.applyUpdateInfo({true, juce::String("1.5") + juce::String::charToString(0x85), ""}));
    EXPECT_EQ(checker.getUpdateInfo().latestVersion, "1.4.0");

    // An untrusted address is dropped, the version is still announced.
    EXPECT_TRUE(checker.applyUpdateInfo({true, "1.5.0", "https://evil.test/zub"}));
    info = checker.getUpdateInfo();
    EXPECT_TRUE(info.updateAvailable);
    EXPECT_EQ(info.latestVersion, "1.5.0");
    EXPECT_TRUE(info.updateUrl.isEmpty());

    // An overlong version is cut, not refused: 100 sevens go in and 32 are stored.
    EXPECT_TRUE(checker.applyUpdateInfo({true, juce::String::repeatedString("7", 100), ""}));
    EXPECT_EQ(checker.getUpdateInfo().latestVersion, juce::String::repeatedString("7", 32));

    // An answered reply without a version withdraws the offer.
    EXPECT_TRUE(checker.applyUpdateInfo({true, "", ""}));
    EXPECT_FALSE(checker.getUpdateInfo().updateAvailable);
}

TEST(VersionChecker, TakesAGoodReplyFromTheService)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::response(200, goodReply)));
    auto checker = makeChecker(server.address());
    Listener listener;
    checker->addChangeListener(&listener);

    const auto result = checkOnce(*checker);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->reachedService);
    EXPECT_TRUE(result->info.updateAvailable);
    EXPECT_EQ(result->info.latestVersion, "1.4.0");
    EXPECT_EQ(result->info.updateUrl, "https://downloads.example.test/zub/1.4.0");
    EXPECT_TRUE(pumpUntil([&] { return listener.changes == 1; }, 2000));

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].startsWith("GET /zub/latest.json HTTP/1.1\r\n")) << requests[0];

    // The same reply again: called back, but nothing changed, so no change message.
    const auto again = checkOnce(*checker);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->reachedService);
    TestKicks::pumpMessages(100);
    EXPECT_EQ(listener.changes, 1);
    // The listener was declared after the checker and is destroyed first, so it has to be
    // deregistered before the scope ends.
    checker->removeChangeListener(&listener);
}

TEST(VersionChecker, ReplyFieldsThatAreNotStringsAreNotTaken)
{
    struct Case
    {
        const char* body;
        bool reached;
        const char* version;
        const char* url;
    };
    // A JSON object counts as an answer even if its fields are unusable: the number 1.4 and the
    // array are treated as absent. An array at the top level, plain text and an empty body are no
    // answer at all.
    const Case cases[] = {
        {R"({"latestVersion": 1.4, "updateUrl": ["https://downloads.example.test/x"]})", true, "", ""},
        {R"({"latestVersion": "1.4.0", "updateUrl": "https://evil.test/zub/1.4.0"})", true, "1.4.0", ""},
        {R"(["1.4.0", "https://downloads.example.test/x"])", false, "", ""},
        {"not json at all", false, "", ""},
        {"", false, "", ""},
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server(answer(LoopbackHttpServer::response(200, c.body)));
        auto checker = makeChecker(server.address());
        const auto result = checkOnce(*checker);
        ASSERT_TRUE(result.has_value()) << c.body;
        EXPECT_EQ(result->reachedService, c.reached) << c.body;
        EXPECT_EQ(result->info.latestVersion, c.version) << c.body;
        EXPECT_EQ(result->info.updateUrl, c.url) << c.body;
    }
}

TEST(VersionChecker, FailedExchangesCountAsNotReachedAndStoreNothing)
{
    // The padding alone is maxReplyBytes long, so the other fields push the reply over the limit.
    // Everything else in it is valid, which leaves the size as the only ground for refusal.
    const juce::String big =
        R"({"latestVersion": "1.4.0", "updateUrl": "https://downloads.example.test/x", "pad": ")" +
        juce::String::repeatedString("x", VersionChecker::maxReplyBytes) + "\"}";

    struct Case
    {
        const char* name;
        LoopbackHttpServer::Handler handler;
        int expectedRequests;
    };
    // The error and redirect rows carry a good body, so the status alone must sink them. A
    // followed redirect or a retry would show up as a second request. The cut row loses ten
    // characters and gets two back, which leaves the JSON unfinished.
    const Case cases[] = {
        {"server error", answer(LoopbackHttpServer::response(500, goodReply)), 1},
        {"not found", answer(LoopbackHttpServer::response(404, goodReply)), 1},
        {"redirect", answer(LoopbackHttpServer::response(302, goodReply, "Location: /zub/other.json\r\n")),
         1},
        {"oversized with length", answer(LoopbackHttpServer::response(200, big)), 1},
        {"oversized without length", answer(LoopbackHttpServer::response(200, big, {}, false)), 1},
        {"cut short", answer(LoopbackHttpServer::response(200, goodReply).dropLastCharacters(10) + "\r\n"),
         1},
        {"hang up", [](LoopbackHttpServer&, juce::StreamingSocket&, const juce::String&) {}, 1},
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server(c.handler);
        auto checker = makeChecker(server.address());
        // Version 1.3.5 differs from the 1.4.0 in the replies, so the checks below can tell kept
        // info from info wrongly taken.
        checker->applyUpdateInfo({true, "1.3.5", "https://downloads.example.test/zub/1.3.5"});

        const auto result = checkOnce(*checker);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_FALSE(result->reachedService) << c.name;
        EXPECT_EQ(result->info.latestVersion, "1.3.5") << c.name;
        EXPECT_EQ(result->info.updateUrl, "https://downloads.example.test/zub/1.3.5") << c.name;
        EXPECT_EQ(server.getRequests().size(), c.expectedRequests) << c.name;
    }
}

TEST(VersionChecker, RefusedConnectionAndPlainHttpElsewhereAreNotReached)
{
    // Port 0 lets the system pick a free port. Closing the listener afterwards leaves a port on
    // which nobody answers, so the connection is refused.
    juce::StreamingSocket closed;
    ASSERT_TRUE(closed.createListener(0, "127.0.0.1"));
    const auto port = closed.getBoundPort();
    closed.close();

    // The first address passes the address rule and fails at the connection; the second breaks the
    // rule, as plain http to another host. Both must still call back.
    for (const auto& address : {"http://127.0.0.1:" + juce::String(port) + "/latest.json",
                                juce::String("http://updates.example.test/latest.json")})
    {
        auto checker = makeChecker(address);
        const auto result = checkOnce(*checker);
        ASSERT_TRUE(result.has_value()) << address;
        EXPECT_FALSE(result->reachedService) << address;
        EXPECT_FALSE(result->info.updateAvailable) << address;
    }
}

TEST(VersionChecker, ASlowTrickleEndsAtTheDeadline)
{
    // Fast enough that the framework's stall detection never fires, but the body never ends.
    LoopbackHttpServer server(
        [](LoopbackHttpServer& self, juce::StreamingSocket& client, const juce::String&)
        {
            // No Content-Length is sent, so the client can learn the end of the body only from the
            // connection closing.
            LoopbackHttpServer::send(client,
                                     "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Connection: close\r\n\r\n{\"latestVersion\": \"1.4.0\", \"pad\": \"");
            // Each round waits 50 ms and then sends 100 bytes, until the test releases the server
            // or the client hangs up.
            while (!self.holdUntilReleased(client, 50) && !self.clientHungUp.wait(0))
                LoopbackHttpServer::send(client, juce::String::repeatedString("x", 100));
        });

    auto checker = makeChecker(server.address(), 1000);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = checkOnce(*checker, 10000);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->reachedService);
    EXPECT_FALSE(result->info.updateAvailable);
    // The lower bound rules out an early failure for some other reason; it sits 100 ms under the
    // deadline to allow for timer differences.
    EXPECT_GE(elapsed, 900.0);
    EXPECT_LT(elapsed, 3000.0);
}

TEST(VersionChecker, DestroyingTheCheckerDuringACheckCancelsAndJoinsIt)
{
    LoopbackHttpServer server(
        [](LoopbackHttpServer& self, juce::StreamingSocket& client, const juce::String&)
        {
            if (self.holdUntilReleased(client, 20000))
                LoopbackHttpServer::send(client, LoopbackHttpServer::response(200, goodReply));
        });

    const auto threadsBefore = countThreads();
    auto checker = makeChecker(server.address(), 20000);
    Listener listener;
    checker->addChangeListener(&listener);

    bool called = false;
    checker->checkForUpdates([&](VersionChecker::UpdateInfo, bool) { called = true; });
    // Destruction must hit a check in mid-exchange, so the test goes on only after the request has
    // reached the server.
    ASSERT_TRUE(pumpUntil([&] { return server.getRequests().size() == 1; }, 5000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker->removeChangeListener(&listener);
    checker.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // Server and deadline would both hold for 20000 ms, so finishing within a second means the
    // check was cancelled, not waited out.
    EXPECT_LT(elapsed, 1000.0);
    EXPECT_TRUE(server.clientHungUp.wait(2000));
    EXPECT_TRUE(pumpUntil([&] { return countThreads() == threadsBefore; }, 2000))
        << countThreads() << " threads, " << threadsBefore << " before";

    server.released.signal();
    TestKicks::pumpMessages(200);
    EXPECT_FALSE(called);
    EXPECT_EQ(listener.changes, 0);
}

TEST(VersionChecker, AResultPostedBeforeDestructionIsNotDelivered)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::response(200, goodReply)));
    auto checker = makeChecker(server.address());

    bool called = false;
    checker->checkForUpdates([&](VersionChecker::UpdateInfo, bool) { called = true; });

    // Wait for the check to finish without delivering its post, then destroy the checker.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000;
    // pumpUntil would deliver the posted result and spoil the test, so this loop sleeps instead.
    while (checker->getUpdateInfo().latestVersion.isEmpty() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep(5);
    ASSERT_EQ(checker->getUpdateInfo().latestVersion, "1.4.0");
    // The version can become visible before the thread has posted its result; the pause gives it
    // time to do so.
    juce::Thread::sleep(50);

    checker.reset();
    TestKicks::pumpMessages(100);
    EXPECT_FALSE(called);
}

TEST(VersionChecker, AThreadThatCannotStartStillCallsBack)
{
    // A check that did start would wait here far longer than this test does.
    LoopbackHttpServer server([](LoopbackHttpServer& self, juce::StreamingSocket& client, const juce::String&)
                              { self.holdUntilReleased(client, 20000); });
    auto checker = makeChecker(server.address(), 20000);
    checker->applyUpdateInfo({true, "1.4.0", ""});

    // With 2 MiB of address space to spare, the heap still grows but no thread stack can be mapped.
    // This needs a process in which no thread has ended yet (the C library reuses their stacks), as
    // ctest gives every case.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    const auto threadsBefore = countThreads();
    // The first number in statm is the size of the process's address space in pages, and
    // getLargeIntValue stops at the blank after it.
    const auto pagesInUse = juce::File("/proc/self/statm").loadFileAsString().getLargeIntValue();
    ASSERT_GT(pagesInUse, 0);
    rlimit tight = saved;
    // With 50000 pages of 4096 bytes in use the limit becomes 204800000 + 2097152 = 206897152
    // bytes. Only the soft limit is lowered, so an unprivileged process may raise it again.
    tight.rlim_cur = (rlim_t)pagesInUse * (rlim_t)sysconf(_SC_PAGESIZE) + 2 * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);

    std::optional<Result> result;
    checker->checkForUpdates(
        [&](VersionChecker::UpdateInfo info, bool reached) {
            result = Result{info, reached};
        });
    // Restored before any expectation runs, since everything after this may need memory.
    setrlimit(RLIMIT_AS, &saved);

    EXPECT_EQ(countThreads(), threadsBefore);
    // The failure is reported through the message loop as well, not from within checkForUpdates,
    // so callers see the same calling order as after a real check.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }, 2000));
    EXPECT_FALSE(result->reachedService);
    EXPECT_EQ(result->info.latestVersion, "1.4.0");
}
