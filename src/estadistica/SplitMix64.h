#pragma once
// SplitMix64: a 64-bit state advanced by the golden-ratio increment and
// mixed into each output. Cheap, fully specified and the same on every
// machine, so that a seed names a stream of numbers anyone can make again.
#include <cstdint>

namespace trvx {

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t estado) : estado_(estado) {}
    std::uint64_t Siguiente() {
        estado_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = estado_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A uniform number strictly inside (0, 1): the output's top 53 bits,
    // centred in their interval.
    double Uniforme() { return (static_cast<double>(Siguiente() >> 11) + 0.5) * 0x1p-53; }
    // The state: a generator made from Estado() + k * 0x9E3779B97F4A7C15
    // gives what this one gives after k more numbers.
    std::uint64_t Estado() const { return estado_; }

private:
    std::uint64_t estado_;
};

}  // namespace trvx
