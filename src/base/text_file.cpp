#include "base/text_file.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta {
namespace {

constexpr std::size_t LargestFile = 64 << 20;

/// What `errno` means to the user.
IoResult LastError(IoResult otherwise)
{
    switch (errno) {
        case ENOENT:
        case ENOTDIR: return IoResult::NotFound;
        case EACCES:
        case EPERM:
        case EISDIR: return IoResult::NoAccess;
        case EROFS: return IoResult::WriteProtected;
        default: return otherwise;
    }
}

IoResult WriteAndClose(int file, std::string_view bytes, bool sync)
{
    bool written = true;
    while (written && !bytes.empty()) {
        const ssize_t count = write(file, bytes.data(), bytes.size());
        if (count > 0) bytes.remove_prefix(count);
        written = count > 0 || (count < 0 && errno == EINTR);
    }
    written = written && (!sync || fsync(file) == 0);
    return close(file) == 0 && written ? IoResult::Ok : IoResult::WriteError;
}

mode_t NewFilePermissions()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FileContents ReadWholeFile(const std::filesystem::path& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {LastError(IoResult::ReadError)};

    FileContents contents;
    char buffer[1 << 16];
    while (const ssize_t count = read(file, buffer, sizeof buffer)) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 || contents.Bytes.size() > LargestFile) {
            contents = {count < 0 ? LastError(IoResult::ReadError) : IoResult::ReadError};
            break;
        }
        contents.Bytes.append(buffer, count);
    }
    close(file);
    return contents;
}

IoResult WriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code unresolved;
    std::filesystem::path target = std::filesystem::canonical(path, unresolved);
    if (unresolved) target = path;

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {  // a device or a pipe must not be renamed over
        const int device = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        return device < 0 ? LastError(IoResult::WriteError) : WriteAndClose(device, bytes, false);
    }
    if (exists && access(target.c_str(), W_OK) != 0) return LastError(IoResult::NoAccess);

    std::string draft = target.parent_path() / ".kesta-XXXXXX";
    const int file = mkostemp(draft.data(), O_CLOEXEC);
    if (file < 0) return LastError(IoResult::WriteError);
    fchmod(file, exists ? old.st_mode & 0777 : NewFilePermissions());  // not every file system has permissions

    IoResult result = WriteAndClose(file, bytes, true);
    if (result == IoResult::Ok && rename(draft.c_str(), target.c_str()) != 0) result = LastError(IoResult::WriteError);
    if (result != IoResult::Ok) unlink(draft.c_str());
    return result;
}

}  // namespace kesta
