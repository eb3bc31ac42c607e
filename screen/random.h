#pragma once
// The programs' one random generator (xoshiro256**). reseed mixes every bit of its
// argument, so close clock values give unrelated sequences.
#include <cstdint>

namespace screen {

class Random {
public:
    explicit Random(double seed = 0.0) { reseed(seed); }
    // Restarts the sequence from `seed`; the same seed gives the same sequence.
    void reseed(double seed);
    // Uniform in [0, 1).
    double unit();

private:
    std::uint64_t s_[4]{};
};

}  // namespace screen
