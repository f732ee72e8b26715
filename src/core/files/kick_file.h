// The file of one horizontal and one vertical kick or error for each unit.
#pragma once

#include <filesystem>
#include <functional>

#include "core/files/value_lines.h"
#include "core/model/model.h"

namespace kesta {

/// Why a readable file does not suit the lattice in memory.
enum class KickMismatch { None, UnitCount, KickKind };

struct KickReadResult {
    IoResult Result = IoResult::Ok;
    bool NewerVersion = false;  ///< the user is to be warned, before any mismatch is reported
    KickMismatch Mismatch = KickMismatch::None;

    bool Accepted() const { return Result == IoResult::Ok && Mismatch == KickMismatch::None; }
};

/// Reads kicks of the kind in force. An accepted file also replaces the lattice's date, name, machine kind and title;
/// any other changes nothing. `accepted`, if given, runs once the whole file has been read and found to suit the
/// lattice, before the model changes: there a caller clears what the file replaces.
[[nodiscard]] KickReadResult ReadKickFile(Model& model, const std::filesystem::path& path,
                                          const std::function<void()>& accepted = {});

/// The same from the bytes of a file.
[[nodiscard]] KickReadResult ReadKicks(Model& model, std::string_view bytes,
                                       const std::function<void()>& accepted = {});

/// Writes the kicks as the kind in force, or as dipole kicks if none is. A failure leaves the old file whole.
[[nodiscard]] IoResult WriteKickFile(const Model& model, const std::filesystem::path& path);

}  // namespace kesta
