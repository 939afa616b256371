#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace tarvex::test {

// The generator of the tests that make their data from a fixed seed: the same seed gives the same data, so a
// mismatch it finds is found again.
class SeededRandom {
public:
    explicit SeededRandom(unsigned seed) : rng_(seed) {}
    // A whole number from lo to hi, both included.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // True about `percent` times in a hundred.
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <class T>
    const T& among(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
    }

private:
    std::mt19937 rng_;
};

}  // namespace tarvex::test
