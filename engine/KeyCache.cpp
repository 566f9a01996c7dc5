/*
 * Answers key look-ups from a map and fills that map on a background thread. A look-up first tries
 * a recently checked entry, then compares the file's size and date with the stored ones, and
 * otherwise queues the path and wakes the thread. The thread takes one path at a time, analyses
 * it, stores the result and posts a notification to the message thread. Analysis and file access
 * run outside the lock, so a look-up waits only for short work on shared state. Nothing is written
 * by saveIfDirty() until setCacheFile() has named a file.
 */
#include "KeyCache.h"

#include "BoundedXmlReader.h"
#include "CheckedCopy.h"
#include "ExactXmlAttribute.h"
#include "KeyDetector.h"
#include "MissingFolders.h"
#include "PathBytes.h"
#include "WrittenXmlSize.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// An entry checked less than this long ago is answered without touching the file: checked at
// 10000, it still answers at 11999, while at 12000 the file is compared again.
constexpr juce::uint32 trustMs = 2000;
constexpr juce::uint32 notifyIntervalMs = 150;
// Spaces out saves while the queue is busy; an emptied queue saves without waiting for it.
constexpr juce::uint32 saveIntervalMs = 10000;
const char* const rootTag = "ZUBKeyCache";
const char* const entryTag = "KEY";
const juce::Identifier pathAttribute{"path"};
const juce::Identifier sizeAttribute{"size"};
const juce::Identifier modifiedAttribute{"modified"};
const juce::Identifier validAttribute{"valid"};
const juce::Identifier hzAttribute{"hz"};
const juce::Identifier noteAttribute{"note"};
const juce::Identifier centsAttribute{"cents"};
const juce::Identifier glideAttribute{"glide"};
const juce::Identifier settledAttribute{"settled"};
const juce::Identifier approxAttribute{"approx"};

using SavedEntry = std::pair<juce::String, orv::KeyCache::Entry>;

// What decides whether a stored result still belongs to the file: both values must match, or the
// file is analysed again.
struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 modified = 0;
};

FileStamp stampOf(const juce::File& file)
{
    return {file.getSize(), file.getLastModificationTime().toMilliseconds()};
}

// The caller owns the returned element. The 64-bit size and time go out as doubles, which hold
// whole numbers exactly up to 2^53. checkedAt is not written, as a millisecond counter means
// nothing to a later run.
juce::XmlElement* makeElement(const SavedEntry& saved)
{
    const auto& [path, entry] = saved;
    auto* e = new juce::XmlElement(entryTag);
    ExactXmlAttribute::set(*e, pathAttribute, path);
    e->setAttribute(sizeAttribute, static_cast<double>(entry.size));
    e->setAttribute(modifiedAttribute, static_cast<double>(entry.modified));
    e->setAttribute(validAttribute, entry.result.valid ? 1 : 0);
    e->setAttribute(hzAttribute, entry.result.hz);
    e->setAttribute(noteAttribute, entry.result.note);
    e->setAttribute(centsAttribute, static_cast<double>(entry.result.cents));
    e->setAttribute(glideAttribute, static_cast<double>(entry.result.glide));
    e->setAttribute(settledAttribute, static_cast<double>(entry.result.settled));
    e->setAttribute(approxAttribute, entry.result.approx ? 1 : 0);
    return e;
}

// load() leaves checkedAt at 0; only a look-up that matched the file or a finished analysis sets
// it.
bool isInUse(const SavedEntry& saved)
{
    return saved.second.checkedAt != 0;
}

// The elements of the entries the file keeps, in map order: all of them when the file holds them
// within the per-user reader's limit, else those in use, then the others, each in map order, up
// to the first that does not fit. Each is measured as the writer lays it out.
std::vector<std::unique_ptr<juce::XmlElement>> elementsWithinCap(const std::vector<SavedEntry>& all)
{
    std::vector<std::unique_ptr<juce::XmlElement>> elements;
    std::vector<size_t> sizes;
    elements.reserve(all.size());
    sizes.reserve(all.size());
    const auto frame = WrittenXmlSize::ofFrame(rootTag);
    size_t total = frame;
    for (const auto& entry : all)
    {
        elements.emplace_back(makeElement(entry));
        sizes.push_back(WrittenXmlSize::ofChild(*elements.back()));
        total += sizes.back();
    }

    const auto cap = BoundedXmlReader::perUserFile.maxBytes;
    if (total <= cap)
        return elements;

    std::vector<bool> keep(all.size());
    size_t room = cap - frame;
    // Stops at the first entry that does not fit instead of trying smaller ones behind it: with
    // room for 100 and sizes 60, 50 and 30, it keeps the 60 and stops at the 50, though the 30
    // would fit.
    const auto fill = [&](bool inUse)
    {
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (isInUse(all[i]) != inUse)
                continue;
            if (sizes[i] > room)
                return false;
            room -= sizes[i];
            keep[i] = true;
        }
        return true;
    };
    // The others get room only when every entry in use has fitted.
    if (fill(true))
        fill(false);

    // Going through the flags restores map order across the two passes; elements not moved out are
    // freed on return.
    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    for (size_t i = 0; i < all.size(); ++i)
        if (keep[i])
            kept.push_back(std::move(elements[i]));
    return kept;
}
} // namespace

namespace orv
{
KeyCache::KeyCache() : juce::Thread("ZUB key detect")
{
    // Must come before the thread starts, since run() uses formatManager without the lock.
    formatManager.registerBasicFormats();
    startThread(juce::Thread::Priority::low);
}

KeyCache::~KeyCache()
{
    // No time-out: a thread ended by force would go on touching the members freed under it. It
    // stops within one analysis and one save, each bounded.
    stopThread(-1);
    // A callback still waiting in the message queue now finds a null reference and leaves the
    // cache alone.
    masterReference.clear();
}

bool KeyCache::lookup(const juce::String& path, KeyResult& out)
{
    const auto now = juce::Time::getMillisecondCounter();
    {
        const juce::ScopedLock sl(lock);
        const auto found = entries.find(path);
        // The unsigned difference survives a wrap of the counter: checked at 4294967000 and asked
        // at 500, the age comes out as 796 ms.
        if (found != entries.end() && now - found->second.checkedAt < trustMs)
        {
            out = found->second.result;
            return true;
        }
    }

    const auto file = PathBytes::fileAt(path);
    if (!file.existsAsFile())
    {
        const juce::ScopedLock sl(lock);
        entries.erase(path);
        return false;
    }

    const auto stamp = stampOf(file);
    {
        const juce::ScopedLock sl(lock);
        // Searched anew because the lock was released for the file access, and the thread may have
        // stored a result meanwhile.
        const auto found = entries.find(path);
        if (found != entries.end() && found->second.size == stamp.size &&
            found->second.modified == stamp.modified)
        {
            // Starts a new trusted span and marks the entry as in use for a save that must leave
            // some out.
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
                // Set under the same lock as the removal, so a look-up never sees the path in
                // neither place and queues it twice.
                analysing = path;
            }
        }

        if (path.isEmpty())
        {
            saveIfDirty();
            // A notify() that comes between the look at the queue and this wait is not lost: the
            // event stays signalled and the wait returns at once.
            wait(-1);
            continue;
        }

        const auto file = PathBytes::fileAt(path);
        // Taken before the analysis: if the file changes meanwhile, the stored stamp is the old
        // one and a later comparison queues the file again.
        const auto stamp = stampOf(file);
        const auto result = KeyDetector::analyseFile(file, formatManager);
        // An analysis cut short by the stop request is not a result.
        if (threadShouldExit())
            break;

        size_t remaining = 0;
        {
            const juce::ScopedLock sl(lock);
            // Invalid results are stored too, so a file without a detectable key is not analysed
            // again until it changes.
            entries[path] = {stamp.size, stamp.modified, juce::Time::getMillisecondCounter(), result};
            analysing.clear();
            dirty = true;
            remaining = queue.size();
        }

        const auto now = juce::Time::getMillisecondCounter();
        // The last result of a queue is announced at once. Before that, results arriving 40 ms
        // apart lead to a post at every fourth, after 160 ms.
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
    // At most one callback is under way; results stored before it runs are covered by it.
    if (!notifyPending.compare_exchange_strong(expected, true))
        return;

    juce::WeakReference<KeyCache> weak(this);
    juce::MessageManager::callAsync(
        [weak]
        {
            if (auto* cache = weak.get())
            {
                // Cleared before onChange runs, so a result arriving during the callback posts
                // another one.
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
        // Cleared before the entries are copied: a result stored during the save sets it again and
        // is written next time. Clearing it afterwards would lose that result.
        dirty = false;
    }
    lastSave = juce::Time::getMillisecondCounter();
    save(target);
}

void KeyCache::save(const juce::File& file)
{
    // Only the copy is made under the lock, so look-ups never wait for the document; even the
    // allocation for it is made before, as a large one takes far longer than the copying.
    size_t count = 0;
    {
        const juce::ScopedLock sl(lock);
        count = entries.size();
    }
    std::vector<SavedEntry> copy;
    copy.reserve(count);
    {
        const juce::ScopedLock sl(lock);
        // If the map grew since it was counted, this allocates again under the lock, but no entry
        // is missed.
        copy.assign(entries.begin(), entries.end());
    }
    auto kept = elementsWithinCap(copy);

    // Appending a child walks the whole child list; prepending from the back keeps this linear.
    juce::XmlElement root(rootTag);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        root.prependChildElement(it->release());

    MissingFolders::create(PathBytes::parent(file));
    CheckedCopy::replaceWithXml(file, root, BoundedXmlReader::perUserFile);
}

// Merges into the map: a path already there is overwritten, other entries stay. An unreadable file
// or another root tag changes nothing, and missing attributes read as 0 or false.
void KeyCache::load(const juce::File& file)
{
    const auto root = BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile);
    if (root == nullptr || !root->hasTagName(rootTag))
        return;

    const juce::ScopedLock sl(lock);
    for (const auto* e : root->getChildWithTagNameIterator(entryTag))
    {
        const auto path = ExactXmlAttribute::get(*e, pathAttribute);
        if (path.isEmpty())
            continue;

        Entry entry;
        entry.size = static_cast<juce::int64>(e->getDoubleAttribute(sizeAttribute));
        entry.modified = static_cast<juce::int64>(e->getDoubleAttribute(modifiedAttribute));
        entry.result.valid = e->getBoolAttribute(validAttribute);
        entry.result.hz = e->getDoubleAttribute(hzAttribute);
        entry.result.note = e->getIntAttribute(noteAttribute);
        entry.result.cents = static_cast<float>(e->getDoubleAttribute(centsAttribute));
        entry.result.glide = static_cast<float>(e->getDoubleAttribute(glideAttribute));
        entry.result.settled = static_cast<float>(e->getDoubleAttribute(settledAttribute));
        entry.result.approx = e->getBoolAttribute(approxAttribute);
        entries[path] = entry;
    }
}

void KeyCache::setCacheFile(const juce::File& file)
{
    // Loaded before cacheFile is set, so the thread cannot write over this file before it has been
    // read.
    load(file);
    const juce::ScopedLock sl(lock);
    cacheFile = file;
    dirty = false;
}
} // namespace orv
