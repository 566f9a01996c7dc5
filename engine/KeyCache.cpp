#include "KeyCache.h"

#include "BoundedXmlReader.h"
#include "KeyDetector.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
constexpr int stopTimeoutMs = 2000;
constexpr juce::uint32 trustMs = 2000;
constexpr juce::uint32 notifyIntervalMs = 150;
constexpr juce::uint32 saveIntervalMs = 10000;
const char* const rootTag = "ZUBKeyCache";
const char* const entryTag = "KEY";

struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 modified = 0;
};

FileStamp stampOf(const juce::File& file)
{
    return {file.getSize(), file.getLastModificationTime().toMilliseconds()};
}
} // namespace

namespace orv
{
KeyCache::KeyCache() : juce::Thread("ZUB key detect")
{
    formatManager.registerBasicFormats();
    startThread(juce::Thread::Priority::low);
}

KeyCache::~KeyCache()
{
    stopThread(stopTimeoutMs);
    masterReference.clear();
}

bool KeyCache::lookup(const juce::String& path, KeyResult& out)
{
    const auto now = juce::Time::getMillisecondCounter();
    {
        const juce::ScopedLock sl(lock);
        const auto found = entries.find(path);
        if (found != entries.end() && now - found->second.checkedAt < trustMs)
        {
            out = found->second.result;
            return true;
        }
    }

    const juce::File file(path.isNotEmpty() && juce::File::isAbsolutePath(path) ? juce::File(path)
                                                                                : juce::File());
    if (!file.existsAsFile())
    {
        const juce::ScopedLock sl(lock);
        entries.erase(path);
        return false;
    }

    const auto stamp = stampOf(file);
    {
        const juce::ScopedLock sl(lock);
        const auto found = entries.find(path);
        if (found != entries.end() && found->second.size == stamp.size &&
            found->second.modified == stamp.modified)
        {
            found->second.checkedAt = now;
            out = found->second.result;
            return true;
        }

        const bool queued = analysing.equalsIgnoreCase(path) ||
                            std::any_of(queue.begin(), queue.end(),
                                        [&path](const juce::String& p) { return p.equalsIgnoreCase(path); });
        if (!queued)
            queue.push_back(path);
    }
    notify();
    return false;
}

void KeyCache::run()
{
    while (!threadShouldExit())
    {
        juce::String path;
        {
            const juce::ScopedLock sl(lock);
            if (!queue.empty())
            {
                path = queue.front();
                queue.pop_front();
                analysing = path;
            }
        }

        if (path.isEmpty())
        {
            saveIfDirty();
            wait(-1);
            continue;
        }

        const juce::File file(path);
        const auto stamp = stampOf(file);
        const auto result = KeyDetector::analyseFile(file, formatManager);
        // An analysis cut short by the stop request is not a result.
        if (threadShouldExit())
            break;

        size_t remaining = 0;
        {
            const juce::ScopedLock sl(lock);
            entries[path] = {stamp.size, stamp.modified, juce::Time::getMillisecondCounter(), result};
            analysing.clear();
            dirty = true;
            remaining = queue.size();
        }

        const auto now = juce::Time::getMillisecondCounter();
        if (remaining == 0 || now - lastNotify >= notifyIntervalMs)
        {
            lastNotify = now;
            postNotification();
        }
        if (now - lastSave >= saveIntervalMs)
            saveIfDirty();
    }
    saveIfDirty();
}

void KeyCache::postNotification()
{
    bool expected = false;
    if (!notifyPending.compare_exchange_strong(expected, true))
        return;

    juce::WeakReference<KeyCache> weak(this);
    juce::MessageManager::callAsync(
        [weak]
        {
            if (auto* cache = weak.get())
            {
                cache->notifyPending = false;
                if (cache->onChange)
                    cache->onChange();
            }
        });
}

void KeyCache::saveIfDirty()
{
    juce::File target;
    {
        const juce::ScopedLock sl(lock);
        if (!dirty || cacheFile == juce::File())
            return;
        target = cacheFile;
        dirty = false;
    }
    lastSave = juce::Time::getMillisecondCounter();
    save(target);
}

void KeyCache::save(const juce::File& file)
{
    juce::XmlElement root(rootTag);
    {
        const juce::ScopedLock sl(lock);
        for (const auto& [path, entry] : entries)
        {
            auto* e = root.createNewChildElement(entryTag);
            e->setAttribute("path", path);
            e->setAttribute("size", static_cast<double>(entry.size));
            e->setAttribute("modified", static_cast<double>(entry.modified));
            e->setAttribute("valid", entry.result.valid ? 1 : 0);
            e->setAttribute("hz", entry.result.hz);
            e->setAttribute("note", entry.result.note);
            e->setAttribute("cents", static_cast<double>(entry.result.cents));
            e->setAttribute("glide", static_cast<double>(entry.result.glide));
            e->setAttribute("settled", static_cast<double>(entry.result.settled));
            e->setAttribute("approx", entry.result.approx ? 1 : 0);
        }
    }
    file.getParentDirectory().createDirectory();
    root.writeTo(file);
}

void KeyCache::load(const juce::File& file)
{
    const auto root = BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile);
    if (root == nullptr || !root->hasTagName(rootTag))
        return;

    const juce::ScopedLock sl(lock);
    for (const auto* e : root->getChildWithTagNameIterator(entryTag))
    {
        const auto path = e->getStringAttribute("path");
        if (path.isEmpty())
            continue;

        Entry entry;
        entry.size = static_cast<juce::int64>(e->getDoubleAttribute("size"));
        entry.modified = static_cast<juce::int64>(e->getDoubleAttribute("modified"));
        entry.result.valid = e->getBoolAttribute("valid");
        entry.result.hz = e->getDoubleAttribute("hz");
        entry.result.note = e->getIntAttribute("note");
        entry.result.cents = static_cast<float>(e->getDoubleAttribute("cents"));
        entry.result.glide = static_cast<float>(e->getDoubleAttribute("glide"));
        entry.result.settled = static_cast<float>(e->getDoubleAttribute("settled"));
        entry.result.approx = e->getBoolAttribute("approx");
        entries[path] = entry;
    }
}

void KeyCache::setCacheFile(const juce::File& file)
{
    load(file);
    const juce::ScopedLock sl(lock);
    cacheFile = file;
    dirty = false;
}
} // namespace orv
