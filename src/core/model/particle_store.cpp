/*
 * Appends particles to the store's parallel arrays and empties them.
 */
#include "core/model/particle_store.h"

namespace kesta {

void ParticleStore::Append(const Coordinate& h, const Coordinate& v, const ParticleState& state)
{
    // Counting first makes the count the new slot, as slots start at 1.
    ++ParticleCount;
    ParticlesH[ParticleCount] = h;
    ParticlesV[ParticleCount] = v;
    ParticleStates[ParticleCount] = state;
    if (!state.Lost()) ++LiveCount;
}

void ParticleStore::Reset()
{
    ParticlesH.Fill({});
    ParticlesV.Fill({});
    ParticleStates.Fill({});
    ParticleCount = LiveCount = 0;
}

}  // namespace kesta
