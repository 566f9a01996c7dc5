#pragma once

#include "BoundedXmlReader.h"

#include <juce_core/juce_core.h>

// Every copy of a user's file, and every file we write, goes through here, because the
// framework's copies and streams report a cut-off file on a full disk as a success. Every file is
// created exclusively, so an existing one is never written over; every write is checked, the file
// is closed with its result checked and its size compared, and on any failure it is deleted again.
class CheckedCopy
{
public:
    static constexpr size_t blockBytes = 65536;

    // Copies a regular file to a target that does not exist yet; true only for a whole copy.
    static bool copy(const juce::File& source, const juce::File& target);

    // Writes the bytes as a new file; true only when every one of them was written.
    static bool write(const juce::File& target, const void* data, size_t size);

    // Replaces the target's contents as one step: the bytes go whole into a new file beside it,
    // which is then renamed over it, so a failed write leaves the old file as it was.
    static bool replace(const juce::File& target, const void* data, size_t size);

    // The same, drawing the new file's name from the given generator. A name that another
    // process or thread holds already is no failure: another one is drawn, a few times over.
    static bool replace(const juce::File& target, const void* data, size_t size, juce::Random& names);

    // The same for a document, laid out as the framework's XML writer lays it out. A document
    // that the reader would refuse under the given limits is not written: the old file stays.
    static bool replaceWithXml(const juce::File& target, const juce::XmlElement& xml,
                               const BoundedXmlReader::Limits& readerLimits);

    // Writes every byte to an open file, following up short writes until the disk refuses.
    static bool writeAll(int fd, const void* data, size_t size);

    // Renames the file, never over an existing target; across file systems a checked copy, synced
    // to the disk, and then the deletion of the original. False, with the original in place, on
    // any failure.
    static bool move(const juce::File& source, const juce::File& target);
};
