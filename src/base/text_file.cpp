#include "base/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t LargestFile = 64 << 20;

/// More links than this in a chain are a loop.
constexpr int LongestLinkChain = 40;

/// Drafts of "ring.lat" are ".ring.lat.draft-" and six letters.
constexpr std::string_view DraftMark = ".draft-";
constexpr std::size_t DraftLetters = 6;

/// The folder that holds `path`; "." for a bare name.
fs::path FolderOf(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path{"."};
}

/// What `error` means to the user, for an operation on `path`.
IoResult Cause(int error, const fs::path& path, IoResult otherwise)
{
    switch (error) {
        case ENOENT: {
            std::error_code ignored;
            return fs::is_directory(FolderOf(path), ignored) ? IoResult::NotFound : IoResult::MissingFolder;
        }
        case ENOTDIR: return IoResult::MissingFolder;
        case EACCES:
        case EPERM: return IoResult::NoAccess;
        case EISDIR: return IoResult::IsFolder;
        case EROFS: return IoResult::WriteProtected;
        case ENOSPC:
        case EDQUOT: return IoResult::DiskFull;
        case ENXIO: return IoResult::NotRegularFile;
        case ELOOP: return IoResult::LinkLoop;
        case ENAMETOOLONG: return IoResult::NameTooLong;
        default: return otherwise;
    }
}

/// A folder or anything else that is not a regular file, by its status.
IoResult KindFault(const struct stat& status)
{
    if (S_ISDIR(status.st_mode)) return IoResult::IsFolder;
    return S_ISREG(status.st_mode) ? IoResult::Ok : IoResult::NotRegularFile;
}

IoResult WriteAndClose(int file, std::string_view bytes, bool sync, const fs::path& path)
{
    int error = 0;
    while (error == 0 && !bytes.empty()) {
        const ssize_t count = write(file, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(count);
        } else if (count == 0 || errno != EINTR) {
            error = count == 0 ? EIO : errno;
        }
    }
    if (error == 0 && sync && fsync(file) != 0) error = errno;
    if (close(file) != 0 && error == 0) error = errno;
    return error == 0 ? IoResult::Ok : Cause(error, path, IoResult::WriteError);
}

mode_t NewFilePermissions()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// Removes the drafts of `target` that a run which ended before its rename left behind.
void RemoveOldDrafts(const fs::path& target)
{
    const std::string prefix = "." + target.filename().string() + std::string{DraftMark};
    std::error_code failure;
    for (fs::directory_iterator entry{FolderOf(target), failure}, end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == prefix.size() + DraftLetters && name.starts_with(prefix)) {
            std::error_code ignored;
            if (entry->is_regular_file(ignored)) fs::remove(entry->path(), ignored);
        }
    }
}

/// Writes the file itself, for a folder where no draft can be made. The room for the new contents is taken before
/// a byte of the old ones changes, so a full disk leaves them whole; an interruption may still leave the file cut
/// short.
IoResult WriteInPlace(const fs::path& target, std::string_view bytes)
{
    const int file = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, NewFilePermissions());
    if (file < 0) return Cause(errno, target, IoResult::WriteError);
    const off_t size = static_cast<off_t>(bytes.size());
    // A file system that cannot set room aside is written as it comes.
    const int reserved = size > 0 ? posix_fallocate(file, 0, size) : 0;
    int error = reserved == EOPNOTSUPP || reserved == EINVAL ? 0 : reserved;
    if (error == 0 && ftruncate(file, size) != 0) error = errno;
    if (error != 0) {
        close(file);
        return Cause(error, target, IoResult::WriteError);
    }
    return WriteAndClose(file, bytes, true, target);
}

}  // namespace

fs::path LinkTarget(const fs::path& path)
{
    fs::path target = path;
    for (int links = 0; links < LongestLinkChain; ++links) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(target, failure))) return target;
        const fs::path next = fs::read_symlink(target, failure);
        if (failure) return target;
        target = next.is_absolute() ? next : FolderOf(target) / next;
    }
    return target;
}

/// The cause of a failed read: no access there means that the file cannot be read, whatever its permission to write.
IoResult ReadCause(int error, const fs::path& path)
{
    const IoResult cause = Cause(error, path, IoResult::ReadError);
    return cause == IoResult::NoAccess ? IoResult::CannotRead : cause;
}

FileContents ReadWholeFile(const fs::path& path)
{
    // Looked at before it is opened, and opened without waiting: a named pipe with no writer would block for good.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {ReadCause(errno, path)};
    if (const IoResult kind = KindFault(status); kind != IoResult::Ok) return {kind};

    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) return {ReadCause(errno, path)};
    // What was opened may not be what was looked at.
    if (fstat(file, &status) != 0 || KindFault(status) != IoResult::Ok) {
        close(file);
        return {IoResult::NotRegularFile};
    }

    FileContents contents;
    char buffer[1 << 16];
    while (const ssize_t count = read(file, buffer, sizeof buffer)) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 || contents.Bytes.size() > LargestFile) {
            contents = {count < 0 ? ReadCause(errno, path) : IoResult::TooLarge};
            break;
        }
        contents.Bytes.append(buffer, count);
    }
    close(file);
    return contents;
}

IoResult WriteWholeFile(const fs::path& path, std::string_view bytes)
{
    const fs::path target = LinkTarget(path);

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Cause(errno, target, IoResult::WriteError);
    if (exists) {
        if (const IoResult kind = KindFault(old); kind != IoResult::Ok) return kind;
        if (access(target.c_str(), W_OK) != 0) return Cause(errno, target, IoResult::NoAccess);
    } else {
        std::error_code failure;
        if (!fs::is_directory(FolderOf(target), failure)) return IoResult::MissingFolder;
    }

    RemoveOldDrafts(target);
    std::string draft =
        (FolderOf(target) / ("." + target.filename().string() + std::string{DraftMark} + "XXXXXX")).string();
    const int file = mkostemp(draft.data(), O_CLOEXEC);
    if (file < 0) {
        // A folder that the user may not add to, or a name with no room for the mark: the file itself is written.
        // On a full disk it is left alone.
        const int error = errno;
        if (error == EACCES || error == EPERM || error == ENAMETOOLONG) return WriteInPlace(target, bytes);
        return Cause(error, target, IoResult::WriteError);
    }
    fchmod(file, exists ? old.st_mode & 0777 : NewFilePermissions());  // not every file system has permissions

    IoResult result = WriteAndClose(file, bytes, true, target);
    if (result == IoResult::Ok && rename(draft.c_str(), target.c_str()) != 0) {
        result = Cause(errno, target, IoResult::WriteError);
    }
    if (result != IoResult::Ok) unlink(draft.c_str());
    return result;
}

}  // namespace kesta
