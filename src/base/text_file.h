// Whole files in and out. Readers parse from memory and writers compose in memory, so a failure has one place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kesta {

/// How a file operation ended. The values below 200 are the codes of the message reporter; the others are causes
/// that it has no code for, each shown with a text of its own.
enum class [[nodiscard]] IoResult{
    Ok = 0,
    NotFound = 2,
    MissingFolder = 3,  ///< the folder that is to hold the file does not exist
    NoAccess = 5,
    ReadError = 100,
    WriteError = 101,
    InvalidNumber = 106,
    WriteProtected = 150,
    IsFolder = 200,
    NotRegularFile = 201,  ///< a device, a named pipe or a socket: never read or written, as it may never end
    DiskFull = 202,
    TooLarge = 203,             ///< larger than any of the program's files can be
    CannotRead = 204,           ///< the user may not read the file, or the folder that holds it
    EndsEarly = 205,            ///< the file was read whole, but it ends before the last of its values
    UnitCountOutOfRange = 206,  ///< the number of units that a file gives is negative, or more than a lattice holds
    CarriageReturnLines = 207,  ///< lines that end with a carriage return alone, which the file's layout does not know
    LinkLoop = 208,             ///< symbolic links that lead round in a loop, to no file
    NameTooLong = 209,          ///< a name in the path is longer than the file system allows
};

struct FileContents {
    IoResult Result = IoResult::Ok;
    std::string Bytes;
};

/// The bytes of a regular file. One too large to be any of the program's files is refused as `TooLarge`, one that the
/// user may not read as `CannotRead`.
[[nodiscard]] FileContents ReadWholeFile(const std::filesystem::path& path);

/// Writes `bytes` beside the target and renames them over it once they are on the disk, so a failure leaves the old
/// file whole; drafts that an ended run left beside the target go. A symbolic link keeps pointing at its target,
/// which is created if it is missing, and the target keeps its permissions. Where no draft can be made beside it,
/// the target itself is written. Only a regular file is written.
[[nodiscard]] IoResult WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

/// The file that `path` names once its symbolic links are followed, whether or not that file exists yet.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

}  // namespace kesta
