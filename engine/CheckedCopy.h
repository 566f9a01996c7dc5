#pragma once

#include <juce_core/juce_core.h>

// Every copy of a user's file, and every kick file we write, goes through here, because the
// framework's copies and streams report a cut-off file on a full disk as a success. A target is
// created exclusively, so an existing file is never replaced; every write is checked, the file is
// closed with its result checked and its size compared, and on any failure the target is deleted
// again.
class CheckedCopy
{
public:
    static constexpr size_t blockBytes = 65536;

    // Copies a regular file to a target that does not exist yet; true only for a whole copy.
    static bool copy(const juce::File& source, const juce::File& target);

    // Writes the bytes as a new file; true only when every one of them was written.
    static bool write(const juce::File& target, const void* data, size_t size);

    // Renames the file, never over an existing target; across file systems a checked copy, synced
    // to the disk, and then the deletion of the original. False, with the original in place, on
    // any failure.
    static bool move(const juce::File& source, const juce::File& target);
};
