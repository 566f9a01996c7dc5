#include "FreedesktopTrash.h"

#include "ChildFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t ownerOnly = 0700;
constexpr mode_t ownerReadWrite = 0600;
constexpr int maxNameAttempts = 10000;
const juce::String infoSuffix{".trashinfo"};

bool makeOwnerOnlyFolder(const juce::File& folder)
{
    return ::mkdir(folder.getFullPathName().toRawUTF8(), ownerOnly) == 0 || errno == EEXIST
               ? folder.isDirectory()
               : false;
}

bool exists(const juce::File& file)
{
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

// "Kick.wav", then "Kick.2.wav", "Kick.3.wav" and so on.
juce::String candidateName(const juce::File& file, int attempt)
{
    if (attempt == 1)
        return file.getFileName();
    return file.getFileNameWithoutExtension() + "." + juce::String(attempt) + file.getFileExtension();
}

bool writeAll(int fd, const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    while (remaining > 0)
    {
        const auto written = ::write(fd, data, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        remaining -= static_cast<size_t>(written);
    }
    return true;
}
// A kick on another file system than the trash is copied over, then removed.
bool moveInto(const juce::File& file, const juce::File& target)
{
    if (::rename(file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV || !file.existsAsFile() || !file.copyFileTo(target))
        return false;
    if (file.deleteFile())
        return true;
    target.deleteFile();
    return false;
}
} // namespace

FreedesktopTrash::FreedesktopTrash(juce::File trashFolder) : folder(std::move(trashFolder)) {}

juce::File FreedesktopTrash::homeTrashFolder()
{
    const juce::String dataHome = juce::String::fromUTF8(std::getenv("XDG_DATA_HOME"));
    if (dataHome.startsWithChar('/'))
        return juce::File(dataHome).getChildFile("Trash");
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/Trash");
}

bool FreedesktopTrash::moveToTrash(const juce::File& file) const
{
    if (!exists(file) || !createFolders())
        return false;

    const auto files = folder.getChildFile("files");
    const auto info = folder.getChildFile("info");
    const auto deletion = juce::Time::getCurrentTime().formatted("%Y-%m-%dT%H:%M:%S");
    const auto text =
        "[Trash Info]\nPath=" + encodePath(file.getFullPathName()) + "\nDeletionDate=" + deletion + "\n";

    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt)
    {
        const auto name = candidateName(file, attempt);
        const auto infoFile = ChildFile::named(info, name + infoSuffix);
        // Creating the info file exclusively reserves the name against other programs.
        const int fd =
            ::open(infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, ownerReadWrite);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }

        const auto target = ChildFile::named(files, name);
        const bool nameFree = !exists(target);
        const bool written = nameFree && writeAll(fd, text);
        ::close(fd);
        if (written && moveInto(file, target))
            return true;

        ::unlink(infoFile.getFullPathName().toRawUTF8());
        if (nameFree)
            return false;
    }
    return false;
}

juce::String FreedesktopTrash::encodePath(const juce::String& path)
{
    static const char* hex = "0123456789ABCDEF";
    juce::String encoded;
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved)
            encoded << static_cast<char>(c);
        else
            encoded << '%' << hex[c >> 4] << hex[c & 0x0f];
    }
    return encoded;
}

bool FreedesktopTrash::createFolders() const
{
    folder.getParentDirectory().createDirectory();
    return makeOwnerOnlyFolder(folder) && makeOwnerOnlyFolder(folder.getChildFile("files")) &&
           makeOwnerOnlyFolder(folder.getChildFile("info"));
}
