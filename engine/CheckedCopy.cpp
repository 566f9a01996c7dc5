#include "CheckedCopy.h"

#include "ChildFile.h"
#include "PathBytes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr mode_t newFileMode = 0644;

// Processes started together can seed their generators alike and so draw the same names.
constexpr int temporaryNameAttempts = 16;

// A file this object created, deleted again unless it was finished whole.
class NewFile
{
public:
    explicit NewFile(const juce::File& file)
        : path(file.getFullPathName()),
          fd(::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode)),
          created(fd >= 0), openError(created ? 0 : errno)
    {
    }

    ~NewFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (created && !kept)
            ::unlink(path.toRawUTF8());
    }

    bool isOpen() const { return fd >= 0; }

    bool wasTaken() const { return openError == EEXIST; }

    bool append(const char* data, size_t size)
    {
        if (!CheckedCopy::writeAll(fd, data, size))
            return false;
        bytesWritten += static_cast<off_t>(size);
        return true;
    }

    // Some file systems report a failed write only when the file is closed, or synced.
    bool finish(bool syncToDisk)
    {
        struct stat info;
        const bool synced = !syncToDisk || ::fsync(fd) == 0;
        const bool whole = synced && ::fstat(fd, &info) == 0 && info.st_size == bytesWritten;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        kept = whole && closed;
        return kept;
    }

    off_t size() const { return bytesWritten; }

private:
    juce::String path;
    int fd;
    bool created;
    int openError;
    bool kept = false;
    off_t bytesWritten = 0;
};

class SourceFile
{
public:
    // Non-blocking, so that a named pipe posing as a kick cannot hang the open.
    explicit SourceFile(const juce::File& file)
        : fd(::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }

    ~SourceFile()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool isRegularFile() const
    {
        struct stat info;
        return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    }

    off_t size() const
    {
        struct stat info;
        return ::fstat(fd, &info) == 0 ? info.st_size : -1;
    }

    // Bytes read, 0 at the end, -1 on failure.
    ssize_t read(char* buffer, size_t size) const
    {
        for (;;)
        {
            const auto got = ::read(fd, buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd;
};

bool exists(const char* path)
{
    struct stat info;
    return ::lstat(path, &info) == 0;
}

bool renameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;

    // A file system without the flag: the check and the rename are two steps there.
    if (exists(to))
    {
        errno = EEXIST;
        return false;
    }
    return ::rename(from, to) == 0;
}

// The text of a document as the framework's writer makes it. The writer hands it over mostly a
// byte at a time, which is appended here far quicker than the framework's memory stream copies it.
class XmlText final : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return static_cast<juce::int64>(text.size()); }

    bool write(const void* data, size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
        return true;
    }

    bool writeByte(char byte) override
    {
        text.push_back(byte);
        return true;
    }

    std::string text;
};

bool copyFile(const juce::File& source, const juce::File& target, bool syncToDisk)
{
    const SourceFile in(source);
    if (!in.isRegularFile())
        return false;

    NewFile out(target);
    if (!out.isOpen())
        return false;

    std::vector<char> block(CheckedCopy::blockBytes);
    for (;;)
    {
        const auto got = in.read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.append(block.data(), static_cast<size_t>(got)))
            return false;
    }
    return in.size() == out.size() && out.finish(syncToDisk);
}
} // namespace

bool CheckedCopy::copy(const juce::File& source, const juce::File& target)
{
    return copyFile(source, target, false);
}

bool CheckedCopy::writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CheckedCopy::write(const juce::File& target, const void* data, size_t size)
{
    NewFile out(target);
    return out.isOpen() && out.append(static_cast<const char*>(data), size) && out.finish(false);
}

bool CheckedCopy::replace(const juce::File& target, const void* data, size_t size)
{
    // The framework's shared generator is not safe across threads; one seeded afresh here is.
    juce::Random names;
    return replace(target, data, size, names);
}

bool CheckedCopy::replace(const juce::File& target, const void* data, size_t size, juce::Random& names)
{
    // A name of its own beside the target, so that the rename stays on one file system; joined by
    // its bytes, as the framework would decode a name that is not UTF-8.
    const auto folder = PathBytes::parent(target);
    const auto prefix = PathBytes::fileName(target) + ".new-";
    juce::File temporary;
    for (int attempt = 1;; ++attempt)
    {
        temporary = ChildFile::named(folder, prefix + juce::String::toHexString(names.nextInt64()));
        NewFile out(temporary);
        if (out.isOpen())
        {
            if (!out.append(static_cast<const char*>(data), size) || !out.finish(true))
                return false;
            break;
        }
        if (!out.wasTaken() || attempt == temporaryNameAttempts)
            return false;
    }
    if (::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    ::unlink(temporary.getFullPathName().toRawUTF8());
    return false;
}

bool CheckedCopy::replaceWithXml(const juce::File& target, const juce::XmlElement& xml,
                                 const BoundedXmlReader::Limits& readerLimits)
{
    XmlText out;
    xml.writeTo(out);
    const auto& text = out.text;
    return BoundedXmlReader::accepts(text.data(), text.size(), readerLimits) &&
           replace(target, text.data(), text.size());
}

bool CheckedCopy::move(const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName();
    const auto to = target.getFullPathName();
    if (renameWithoutReplacing(from.toRawUTF8(), to.toRawUTF8()))
        return true;
    // The original goes only once its copy is on the disk.
    if (errno != EXDEV || !copyFile(source, target, true))
        return false;
    if (::unlink(from.toRawUTF8()) == 0)
        return true;
    ::unlink(to.toRawUTF8());
    return false;
}
