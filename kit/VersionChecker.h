#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace orv
{
// Knows whether a version newer than the built-in one has been announced and where to download it.
// Each check asks the update service on a thread of its own and reports back on the message thread.
class VersionChecker : public juce::ChangeBroadcaster
{
public:
    struct UpdateInfo
    {
        bool updateAvailable = false;
        juce::String latestVersion;
        juce::String updateUrl;
    };

    using UpdateCallback = std::function<void(UpdateInfo info, bool reachedService)>;

    struct ServiceReply
    {
        bool reachedService = false;
        juce::String latestVersion;
        juce::String updateUrl;
    };

    // Where the reply is fetched (one GET answered by a JSON object with the string fields
    // "latestVersion" and "updateUrl") and which download pages may be offered.
    struct Service
    {
        juce::String address;
        juce::StringArray trustedPrefixes;
        int deadlineMs = 8000;
    };

    explicit VersionChecker(Service serviceToUse);
    ~VersionChecker() override;

    UpdateInfo getUpdateInfo() const;

    // Starts one check and returns at once; the callback comes later on the message thread,
    // unless this checker is destroyed first.
    void checkForUpdates(UpdateCallback callback);

    // Stores an answered reply; returns whether the stored values changed.
    bool applyUpdateInfo(const ServiceReply& reply);

    static bool isNewerVersion(const juce::String& a, const juce::String& b);
    static juce::StringArray splitVersion(const juce::String& s);
    static juce::String getCurrentVersion();

    // True for an address under one of the prefixes (each the root of an https address ending in "/")
    // that holds nothing but URL characters.
    static bool isTrustedUpdateUrl(const juce::String& url, const juce::StringArray& trustedPrefixes);

    // The service is spoken to over https only; plain http is accepted for the loopback host alone.
    static bool isAllowedServiceAddress(const juce::String& address);

    static constexpr int maxReplyBytes = 16 * 1024;
    static constexpr int maxVersionLength = 32;

private:
    struct Lifeline
    {
        juce::CriticalSection lock;
        VersionChecker* owner = nullptr;
    };

    class CheckThread;

    static void runVersionCheck(CheckThread& check);
    static void postResult(std::shared_ptr<Lifeline> lifeline, UpdateCallback callback, UpdateInfo info,
                           bool reachedService);
    void removeFinishedChecks();

    std::shared_ptr<Lifeline> lifeline;
    juce::CriticalSection lock;
    juce::String latestVersion;
    juce::String updateUrl;
    Service service;

    // Message thread only.
    std::vector<std::unique_ptr<CheckThread>> checks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VersionChecker)
};
} // namespace orv
