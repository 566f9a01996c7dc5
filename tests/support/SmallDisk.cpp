/*
 * Provides tests with a small memory-backed disk that can be filled up or made read-only. Mounting
 * needs root and must not touch the machine's own folders, so a test first asks whether it runs in
 * private mounts. In the parent process that call reruns the test in a child with its own mount
 * namespace and returns false; in the child it returns true and the test body goes on. The disk is
 * unmounted when its object is destroyed.
 */
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* insideVariable = "ZUB_TEST_IN_PRIVATE_MOUNTS";
constexpr int childTimeoutMs = 100000;
constexpr size_t fillerBlockBytes = 65536;

juce::String ownMountNamespace()
{
    // readlink adds no terminator, so the returned length bounds the string. Failure gives an
    // empty string.
    char target[64] = {};
    const auto length = ::readlink("/proc/self/ns/mnt", target, sizeof(target) - 1);
    return length > 0 ? juce::String(target, static_cast<size_t>(length)) : juce::String();
}

// The skip macro returns from its function without a value, so it needs a void helper rather than
// the bool caller.
void skipOutsideCi()
{
    GTEST_SKIP() << "needs root for a private mount namespace";
}

// Runs the current test again in a child of its own mount namespace.
void runInChild()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String(test->test_suite_name()) + "." + test->name();
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    // The child inherits this variable and compares it with its own namespace. It is removed from
    // the parent straight after the start.
    setenv(insideVariable, ownMountNamespace().toRawUTF8(), 1);
    juce::ChildProcess child;
    const bool started = child.start(juce::StringArray{"unshare", "--mount", "--propagation", "private", self,
                                                       "--gtest_filter=" + filter});
    unsetenv(insideVariable);
    ASSERT_TRUE(started) << "cannot start unshare";

    // Output is drained before waiting, so the child cannot block on a full pipe.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(childTimeoutMs));
    // The exit code alone is not enough: a skipped test or a filter that matches nothing also
    // exits with 0.
    EXPECT_TRUE(child.getExitCode() == 0 && output.contains("[  PASSED  ] 1 test.")) << output;
}
} // namespace

SmallDisk::SmallDisk(juce::File mountPoint, size_t bytes, int mode) : folder(std::move(mountPoint))
{
    folder.createDirectory();
    // The mode option is read as octal, so 0755, which is 493 in decimal, must be written as 755.
    const auto options = "size=" + juce::String(static_cast<juce::int64>(bytes)) +
                         ",mode=" + juce::String::formatted("%o", mode);
    mounted = ::mount("zub-small-disk", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.toRawUTF8()) == 0;
}

SmallDisk::~SmallDisk()
{
    // A detached unmount succeeds even while files on the disk are still open.
    if (mounted)
        ::umount2(folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool SmallDisk::runsInPrivateMounts()
{
    // The child is told its parent's namespace, so that it never mounts over the machine's folders.
    if (const char* parentNamespace = std::getenv(insideVariable))
    {
        const bool own = ownMountNamespace() != juce::String(parentNamespace);
        EXPECT_TRUE(own) << "not in a mount namespace of its own";
        return own;
    }

    if (::geteuid() == 0)
        runInChild();
    else if (std::getenv("CI") != nullptr)
        ADD_FAILURE() << "CI runs the tests as root, so that this one runs in a mount namespace of its own";
    else
        skipOutsideCi();
    // False tells the caller to leave the test body, since the child has already run it or it
    // cannot run here.
    return false;
}

bool SmallDisk::fillLeaving(size_t freeBytesWanted) const
{
    const auto filler = folder.getChildFile(".filler").getFullPathName();
    const int fd = ::open(filler.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    const std::vector<char> block(fillerBlockBytes, 1);
    off_t size = 0;
    ssize_t written = 0;
    // Writes until one fails, adding up what each call really wrote, as the last one may be
    // partial.
    while ((written = ::write(fd, block.data(), block.size())) > 0)
        size += written;
    // errno is read at once, before later calls can change it. Any failure other than a full disk
    // makes the result false.
    const bool full = errno == ENOSPC;
    // Shrinking the filler frees the space: with 1048576 bytes written and 4096 wanted, 1044480
    // are kept. Wanting more than was written empties it.
    const auto keep = std::max<off_t>(0, size - static_cast<off_t>(freeBytesWanted));
    const bool freed = ::ftruncate(fd, keep) == 0;
    return ::close(fd) == 0 && full && freed;
}

size_t SmallDisk::freeBytes() const
{
    struct statvfs info;
    if (::statvfs(folder.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    // Available blocks are counted in fragment-size units, so that is the factor. A failed query
    // reports 0.
    return static_cast<size_t>(info.f_bavail) * info.f_frsize;
}

bool SmallDisk::makeReadOnly() const
{
    // A remount changes the flags of the existing mount, so source and type are not needed and the
    // files stay.
    return ::mount(nullptr, folder.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
           0;
}
