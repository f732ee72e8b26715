#pragma once

#include <cstdint>

namespace kesta {

/// The program's 32-bit linear congruential generator. A given seed gives the same numbers on every machine.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 0) : state_{seed} {}

    /// The next number, uniform in [0, 1).
    double Uniform()
    {
        state_ = state_ * 134775813U + 1U;
        return state_ / 4294967296.0;
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_;
};

}  // namespace kesta
