/*
 * Creates a folder by first creating its parent in the same way, because mkdir makes one level at
 * a time.
 */
#include "MissingFolders.h"

#include "PathBytes.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr mode_t anyFolder = 0777;
} // namespace

namespace MissingFolders
{
juce::Result create(const juce::File& folder)
{
    if (folder.isDirectory())
        return juce::Result::ok();

    // The top folder is its own parent; without this check the recursion would not end there.
    const auto parent = PathBytes::parent(folder);
    if (PathBytes::same(parent, folder))
        return juce::Result::fail("No folder above it");
    if (const auto above = create(parent); above.failed())
        return above;

    if (::mkdir(folder.getFullPathName().toRawUTF8(), anyFolder) == 0)
        return juce::Result::ok();
    // Saved at once, as the isDirectory call below may overwrite errno.
    const int error = errno;
    // Another process may have made it meanwhile.
    return folder.isDirectory() ? juce::Result::ok() : juce::Result::fail(std::strerror(error));
}
} // namespace MissingFolders
