#pragma once

#include "KeyResult.h"
#include "PathBytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>

namespace orv
{
// The last key analysis of every listed kick. Look-ups answer at once on the message thread;
// files not analysed yet, or changed since, are analysed on the thread "ZUB key detect", and
// the whole cache is kept per user in keycache.xml.
class KeyCache final : public juce::Thread
{
public:
    struct Entry
    {
        juce::int64 size = 0;
        juce::int64 modified = 0;
        juce::uint32 checkedAt = 0;
        KeyResult result;
    };

    KeyCache();
    ~KeyCache() override;

    // Message thread. True with out set when a trusted entry exists; otherwise the file is
    // queued for analysis when it exists.
    bool lookup(const juce::String& path, KeyResult& out);

    void load(const juce::File& file);
    // Writes the whole cache, or when its file would be larger than the per-user reader takes,
    // first those looked up or analysed since it was made, then the others, each in order, as
    // many as fit.
    void save(const juce::File& file);
    void saveIfDirty();
    void setCacheFile(const juce::File& file);

    void run() override;

    // Called on the message thread after new results arrived.
    std::function<void()> onChange;

private:
    void postNotification();

    // Guards entries, queue, analysing, dirty and cacheFile; formatManager, lastNotify and lastSave belong
    // to the cache's thread alone.
    juce::CriticalSection lock;
    std::map<juce::String, Entry, PathBytes::ByteOrder> entries;
    std::deque<juce::String> queue;
    // The path taken out of the queue and not stored yet counts as queued.
    juce::String analysing;
    juce::AudioFormatManager formatManager;
    std::atomic<bool> notifyPending{false};
    juce::File cacheFile;
    bool dirty = false;
    juce::uint32 lastNotify = 0;
    juce::uint32 lastSave = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(KeyCache)
    JUCE_DECLARE_NON_COPYABLE(KeyCache)
};
} // namespace orv
