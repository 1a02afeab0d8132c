#include "common/random.h"

#include <openssl/rand.h>

#include "common/errors.h"
#include "common/text.h"

namespace bv {

std::mt19937_64& random_engine() {
    static std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

int random_int(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_engine());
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
