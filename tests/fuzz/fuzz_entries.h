// What the fuzzers check on every input: the readers never fail on their own account, a refused file changes
// nothing in memory, and whatever is accepted is written back, read again and written to the same bytes. Lattices
// and kicks are also taken through the file-level readers and writers that Open and Save use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesta::fuzz {

int CheckLatticeReader(const std::uint8_t* data, std::size_t size);
int CheckKickReader(const std::uint8_t* data, std::size_t size);
int CheckMeasuredOrbitReader(const std::uint8_t* data, std::size_t size);
/// The particle-file and map-file readers: a refused file changes nothing, the counts are those of the particles
/// read, and what is accepted is written and read back to the same text.
int CheckParticleReaders(const std::uint8_t* data, std::size_t size);
int CheckScattererDesignReader(const std::uint8_t* data, std::size_t size);

}  // namespace kesta::fuzz
