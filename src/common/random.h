#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace bv {

// The one process-wide pseudo-random generator, seeded from the system at first use.
// GUI-thread only: worker threads never draw numbers.
std::mt19937_64& random_engine();

// A uniform whole number from low to high inclusive.
int random_int(int low, int high);

// Bytes from the operating system's secure random source (OpenSSL RAND_bytes).
std::string secure_random_bytes(std::size_t count);

// The first 12 lowercase hex digits of a random version-4 UUID.
std::string new_record_id();

}  // namespace bv
