#pragma once

#include <juce_core/juce_core.h>

// A small file system of a test's own: a tmpfs mounted at a folder for the life of the object.
// Mounting needs root and a private mount namespace, so a test that uses one starts with
//     if (!SmallDisk::runsInPrivateMounts()) return;
// Outside the namespace that runs this same test again in a child under `unshare --mount` and
// takes over the child's result; only where the child cannot run (not root, not in CI) is the
// test skipped.
class SmallDisk
{
public:
    static constexpr size_t defaultBytes = 2 * 1024 * 1024;

    // Mode of the file system's top folder: 0755, or 01777 for a shared folder such as /var/tmp.
    explicit SmallDisk(juce::File mountPoint, size_t bytes = defaultBytes, int mode = 0755);
    ~SmallDisk();

    static bool runsInPrivateMounts();

    bool isMounted() const { return mounted; }

    // Writes a filler file until the disk is full, then frees about the given number of bytes.
    bool fillLeaving(size_t freeBytes) const;
    size_t freeBytes() const;
    bool makeReadOnly() const;

    const juce::File folder;

private:
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE(SmallDisk)
};
