/*
 * Fetches a small JSON reply from the update service, filters it and compares the announced
 * version with the built-in one. Each check runs on its own CheckThread: runVersionCheck does the
 * network part without a lock, then holds the Lifeline's lock while it stores the reply and posts
 * the callback to the message thread. The checker, its threads and the posted callbacks share the
 * Lifeline, whose owner pointer, cleared first on destruction, tells them whether the checker
 * still exists. The stored strings have a second lock, taken inside the Lifeline's when both are
 * needed.
 */
#include "kit/VersionChecker.h"

#include <algorithm>
#include <limits>

namespace orv
{
namespace
{
constexpr int readChunkBytes = 256;
constexpr int httpOk = 200;

bool isUrlCharacter(juce::juce_wchar c)
{
    // Letters, digits and the URL punctuation, without quotes, "$", backticks, backslashes or blanks.
    static const juce::String punctuation("-._~:/?#[]@!&()*+,;=%");
    return (c < 128 && juce::CharacterFunctions::isLetterOrDigit(c)) || punctuation.containsChar(c);
}

// An empty text passes, so callers must rule that out themselves, as the prefix and length tests
// below do.
bool holdsOnlyUrlCharacters(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (!isUrlCharacter(*p))
            return false;
    return true;
}

bool holdsControlCharacters(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return true;
    }
    return false;
}

// The root of a secure web address: "https://", a host, and a closing "/".
bool isUsablePrefix(const juce::String& prefix)
{
    static const juce::String secure("https://");
    // The closing slash ends the host name; without it a plain startsWith would also accept a
    // longer host that merely begins with the same letters. The length test demands at least one
    // character between the scheme and that slash.
    return prefix.startsWith(secure) && prefix.endsWithChar('/') && prefix.length() > secure.length() + 1 &&
           prefix[secure.length()] != '/' && holdsOnlyUrlCharacters(prefix);
}

// The leading integer of a version part: blanks skipped, an optional sign, then digits; saturated.
juce::int64 leadingInteger(const juce::String& part)
{
    auto p = part.getCharPointer();
    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace(*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Low enough that one more digit cannot overflow: limit * 10 + 9 still lies below the 64-bit
    // maximum. Longer digit runs stay at the limit instead of wrapping round.
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 value = 0;
    for (; !p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
        value = std::min(limit, value * 10 + (*p - '0'));

    return negative ? -value : value;
}

// A missing field and one of another type, such as a number, both read as an empty string.
juce::String stringField(const juce::var& object, const juce::Identifier& name)
{
    const auto& value = object.getProperty(name, {});
    return value.isString() ? value.toString() : juce::String();
}

VersionChecker::ServiceReply parseReply(const juce::MemoryBlock& body)
{
    const auto json = juce::JSON::parse(body.toString());
    // An array, a bare value or broken JSON counts as not reached. An object without the two
    // fields counts as reached with empty strings, which clears an earlier announcement once
    // applied.
    if (json.getDynamicObject() == nullptr)
        return {};

    return {true, stringField(json, "latestVersion"), stringField(json, "updateUrl")};
}
} // namespace

// One check: a single GET with our own deadline, no redirects, a size cap, cancellable from the owner.
class VersionChecker::CheckThread : public juce::Thread
{
public:
    CheckThread(std::shared_ptr<Lifeline> lifelineToKeep, Service serviceToAsk, UpdateCallback callbackToCall)
        : juce::Thread("ZUB update check"), lifeline(std::move(lifelineToKeep)),
          service(std::move(serviceToAsk)), callback(std::move(callbackToCall))
    {
    }

    // The thread must have ended before the members it uses are destroyed.
    ~CheckThread() override { stop(); }

    void run() override { runVersionCheck(*this); }

    // Message thread: makes a running request give up at once.
    void cancelRequest()
    {
        // The flag is raised before the lock is taken, and exchange() tests it under the same lock
        // before creating the stream. So either the stream exists and is cancelled here, or the
        // thread sees the flag and never creates one.
        signalThreadShouldExit();
        const juce::ScopedLock sl(streamLock);
        if (stream != nullptr)
            stream->cancel();
    }

    // Waits with no time-out: a thread ended by force would unwind through this object after it
    // is freed. A cancelled request returns within one poll of the connection.
    void stop()
    {
        cancelRequest();
        stopThread(-1);
    }

    ServiceReply fetchReply()
    {
        // The stream is dropped under the lock so that cancelRequest() cannot reach it while it is
        // being freed.
        const auto reply = exchange();
        const juce::ScopedLock sl(streamLock);
        stream.reset();
        return reply;
    }

    const std::shared_ptr<Lifeline> lifeline;
    const Service service;
    const UpdateCallback callback;

private:
    ServiceReply exchange()
    {
        if (!isAllowedServiceAddress(service.address))
            return {};

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + service.deadlineMs;
        const auto pastDeadline = [deadline] { return juce::Time::getMillisecondCounterHiRes() > deadline; };

        {
            const juce::ScopedLock sl(streamLock);
            if (threadShouldExit())
                return {};
            stream = std::make_unique<juce::WebInputStream>(juce::URL(service.address), false);
        }

        // The framework's time-out bounds connecting and stalls; the deadline bounds the whole exchange.
        stream->withConnectionTimeout(service.deadlineMs).withNumRedirectsToFollow(0);

        // A redirect is not followed, so it ends here as a status other than 200. An unknown total
        // length is reported as -1 and passes, which is why the loop counts the bytes again.
        if (!stream->connect(nullptr) || stream->isError() || stream->getStatusCode() != httpOk ||
            stream->getTotalLength() > maxReplyBytes)
            return {};

        juce::MemoryBlock body;
        char chunk[readChunkBytes];

        while (!stream->isExhausted())
        {
            // Tested between small chunks, so a service that trickles its reply cannot outlast the
            // deadline by much.
            if (threadShouldExit() || pastDeadline())
                return {};

            const auto numRead = stream->read(chunk, readChunkBytes);
            if (numRead <= 0)
                break;

            body.append(chunk, (size_t)numRead);
            // Exactly 16384 bytes are accepted; one more refuses the whole reply.
            if (body.getSize() > (size_t)maxReplyBytes)
                return {};
        }

        // The loop also ends on a failed or cancelled read, so a body cut short must be refused
        // before it is parsed.
        if (stream->isError() || threadShouldExit() || pastDeadline())
            return {};

        return parseReply(body);
    }

    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
};

VersionChecker::VersionChecker(Service serviceToUse)
    : lifeline(std::make_shared<Lifeline>()), service(std::move(serviceToUse))
{
    lifeline->owner = this;
}

VersionChecker::~VersionChecker()
{
    {
        // Waits for a thread that is just storing its reply; later ones find no owner and leave.
        // The lock must be released before the checks are cleared, because clearing waits for
        // threads that may themselves be waiting for this lock.
        const juce::ScopedLock sl(lifeline->lock);
        lifeline->owner = nullptr;
    }

    // All are cancelled before the first is waited for, so they wind down side by side.
    for (auto& check : checks)
        check->cancelRequest();

    checks.clear();
}

VersionChecker::UpdateInfo VersionChecker::getUpdateInfo() const
{
    const juce::ScopedLock sl(lock);
    return {isNewerVersion(latestVersion, getCurrentVersion()), latestVersion, updateUrl};
}

void VersionChecker::checkForUpdates(UpdateCallback callback)
{
    // Finished threads stay in the list until the next check starts or the checker is destroyed.
    removeFinishedChecks();

    Service request;
    {
        const juce::ScopedLock sl(lock);
        request = service;
    }

    // The callback is copied here, not moved, because it is needed again below if the thread
    // cannot start.
    auto check = std::make_unique<CheckThread>(lifeline, std::move(request), callback);
    if (check->startThread())
    {
        checks.push_back(std::move(check));
        return;
    }

    // No thread, no answer: the caller still hears back, so its button never stays disabled.
    postResult(lifeline, std::move(callback), getUpdateInfo(), false);
}

bool VersionChecker::applyUpdateInfo(const ServiceReply& reply)
{
    // An unanswered check leaves the earlier announcement in place, and so does a version with
    // control characters in it.
    if (!reply.reachedService)
        return false;

    const auto version = reply.latestVersion.trim();
    if (holdsControlCharacters(version))
        return false;

    const auto cappedVersion = version.substring(0, maxVersionLength);

    // A refused address is dropped on its own; the version is still announced, with an empty
    // address.
    auto url = reply.updateUrl.trim();
    if (url.isNotEmpty() && !isTrustedUpdateUrl(url, service.trustedPrefixes))
        url = {};

    const juce::ScopedLock sl(lock);
    const bool changed = latestVersion != cappedVersion || updateUrl != url;
    latestVersion = cappedVersion;
    updateUrl = url;
    return changed;
}

void VersionChecker::runVersionCheck(CheckThread& check)
{
    const auto reply = check.fetchReply();

    // Held until the result is posted, so the owner cannot be destroyed between the test and its
    // last use.
    const juce::ScopedLock sl(check.lifeline->lock);
    auto* owner = check.lifeline->owner;
    if (owner == nullptr)
        return;

    const bool changed = owner->applyUpdateInfo(reply);
    const auto info = owner->getUpdateInfo();

    if (changed)
        owner->sendChangeMessage();

    postResult(check.lifeline, check.callback, info, reply.reachedService);
}

// The lambda keeps the Lifeline alive after the checker is gone. Reading owner without the lock
// relies on the checker being destroyed on the message thread.
void VersionChecker::postResult(std::shared_ptr<Lifeline> lifeline, UpdateCallback callback, UpdateInfo info,
                                bool reachedService)
{
    if (!callback)
        return;

    juce::MessageManager::callAsync(
        [lifeline = std::move(lifeline), callback = std::move(callback), info = std::move(info),
         reachedService]
        {
            // The owner is cleared on this thread, so a checker destroyed after posting is seen here.
            if (lifeline->owner != nullptr)
                callback(info, reachedService);
        });
}

void VersionChecker::removeFinishedChecks()
{
    checks.erase(std::remove_if(checks.begin(), checks.end(),
                                [](const auto& check) { return !check->isThreadRunning(); }),
                 checks.end());
}

// Compares part by part as integers, so 1.10 is newer than 1.9. A missing part reads as 0, which
// makes 1.3 and 1.3.0 equal, and "v2" also reads as 0 because it does not start with a digit.
bool VersionChecker::isNewerVersion(const juce::String& a, const juce::String& b)
{
    if (a.trim().isEmpty() || b.trim().isEmpty())
        return false;

    const auto pa = splitVersion(a);
    const auto pb = splitVersion(b);

    for (int i = 0; i < std::max(pa.size(), pb.size()); ++i)
    {
        const auto x = leadingInteger(pa[i]);
        const auto y = leadingInteger(pb[i]);
        if (x != y)
            return x > y;
    }

    return false;
}

juce::StringArray VersionChecker::splitVersion(const juce::String& s)
{
    juce::StringArray parts;
    parts.addTokens(s.trim(), ".", "");
    return parts;
}

juce::String VersionChecker::getCurrentVersion()
{
    // Must stay dotted numbers, since isNewerVersion reads each part from its leading digits.
    return "1.3.1";
}

bool VersionChecker::isTrustedUpdateUrl(const juce::String& url, const juce::StringArray& trustedPrefixes)
{
    for (const auto& prefix : trustedPrefixes)
        if (isUsablePrefix(prefix) && url.startsWith(prefix))
            return holdsOnlyUrlCharacters(url);

    return false;
}

// The comparison is case-sensitive, and an address that consists of nothing but one of the starts
// is refused.
bool VersionChecker::isAllowedServiceAddress(const juce::String& address)
{
    static const juce::StringArray allowedStarts{"https://", "http://127.0.0.1:", "http://127.0.0.1/",
                                                 "http://localhost:", "http://localhost/"};

    if (!holdsOnlyUrlCharacters(address))
        return false;

    for (const auto& start : allowedStarts)
        if (address.startsWith(start) && address.length() > start.length())
            return true;

    return false;
}
} // namespace orv
