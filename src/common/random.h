#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace bv {

using RandomEngine = std::mt19937_64;

// The one process-wide pseudo-random generator, seeded from the system at first use.
// GUI-thread only: work on other threads draws from an engine of its own.
RandomEngine& random_engine();

// A generator of its own for work that must repeat exactly (a seeded backtest) or that
// runs off the GUI thread.
RandomEngine seeded_engine(std::uint64_t seed);

// A seed from the system's entropy source, for a run that is to be repeatable afterwards.
std::uint64_t system_seed();

// Bytes from the operating system's secure random source (OpenSSL RAND_bytes).
std::string secure_random_bytes(std::size_t count);

// The first 12 lowercase hex digits of a random version-4 UUID.
std::string new_record_id();

}  // namespace bv
