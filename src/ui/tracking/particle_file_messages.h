// What a read of a particle or map file tells the user: why it was refused, or that particles were left out. Each
// box names the file, as those of the lattice and kick files do.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/tracking/particle_files.h"
#include "ui/common/messages.h"

namespace kesta::ui {

/// The box of a read, if it needs one; a full store has a box of its own. `map` says which kind of file was read.
std::optional<MessageText> ParticleFileMessage(const ParticleFileRead& read, bool map, std::string_view fileName);

/// Shows the box of the read, and the memory limitation when the store filled up.
void ShowParticleFileRead(platform::Owner owner, const ParticleFileRead& read, bool map,
                          const std::filesystem::path& path);

}  // namespace kesta::ui
