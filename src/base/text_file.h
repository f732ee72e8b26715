// Whole files in and out. Readers parse from memory and writers compose in memory, so a failure has one place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kesta {

/// How a file operation ended. The values are the codes of the message reporter.
enum class IoResult {
    Ok = 0,
    NotFound = 2,
    NoAccess = 5,
    ReadError = 100,
    WriteError = 101,
    InvalidNumber = 106,
    WriteProtected = 150,
};

struct FileContents {
    IoResult Result = IoResult::Ok;
    std::string Bytes;
};

/// The bytes of a file. One too large to be any of the program's files is a read error.
[[nodiscard]] FileContents ReadWholeFile(const std::filesystem::path& path);

/// Writes `bytes` beside the target and renames them over it once they are on the disk, so a failure leaves the old
/// file whole. The target keeps its permissions, and a symbolic link keeps pointing at it.
[[nodiscard]] IoResult WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kesta
