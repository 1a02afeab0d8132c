#include "common/random.h"

#include <openssl/rand.h>

#include "common/errors.h"
#include "common/text.h"

namespace bv {

RandomEngine& random_engine() {
    static RandomEngine engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return RandomEngine(seed);
    }();
    return engine;
}

RandomEngine seeded_engine(std::uint64_t seed) {
    // Spread through a seed sequence, so that neighbouring seeds give unrelated streams.
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    return RandomEngine(sequence);
}

std::uint64_t system_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

std::string secure_random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw Error("The secure random source failed.");
    }
    return bytes;
}

std::string new_record_id() {
    // A version-4 UUID's first 12 hex digits are all random bits (the version
    // nibble comes later), so 6 random bytes give exactly that text.
    return hex_encode(secure_random_bytes(6));
}

}  // namespace bv
