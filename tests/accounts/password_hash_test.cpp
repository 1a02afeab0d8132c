#include <gtest/gtest.h>

#include <string>

#include "accounts/access_manager.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

std::string to_hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Python's hashlib, a derivation that shares no code with OpenSSL's PBKDF2 driver loop.
std::string python_pbkdf2(const std::string& password, const std::string& salt, int iterations) {
    std::string script =
        "import hashlib,sys; print(hashlib.pbkdf2_hmac('sha256', bytes.fromhex(sys.argv[1]), "
        "bytes.fromhex(sys.argv[2]), int(sys.argv[3]), 32).hex())";
    auto run =
        test::run_process(std::string(BV_PYTHON3) + " -c \"" + script + "\" " + to_hex(password) + " " +
                          (salt.empty() ? "''" : to_hex(salt)) + " " + std::to_string(iterations));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    while (!run.out.empty() && (run.out.back() == '\n' || run.out.back() == '\r'))
        run.out.pop_back();
    return run.out;
}

struct VectorCase {
    const char* name;
    const char* password;
    const char* salt;
    int iterations;
    std::size_t length;
    const char* expected_hex;
};

class PublishedVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(PublishedVector, IsReproduced) {
    const auto& row = GetParam();
    EXPECT_EQ(to_hex(detail::pbkdf2_sha256(row.password, row.salt, row.iterations, row.length)),
              row.expected_hex);
}

// The PBKDF2-HMAC-SHA-256 vectors published with the scrypt key derivation function.
INSTANTIATE_TEST_SUITE_P(
    Rfc7914, PublishedVector,
    ::testing::Values(VectorCase{"one_round", "passwd", "salt", 1, 64,
                                 "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                 "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
                      VectorCase{"eighty_thousand_rounds", "Password", "NaCl", 80000, 64,
                                 "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                 "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IndependentCase {
    const char* name;
    std::string password;
    std::string salt;
    int iterations;
};

class IndependentDerivation : public ::testing::TestWithParam<IndependentCase> {};

TEST_P(IndependentDerivation, AgreesWithPython) {
    const auto& row = GetParam();
    EXPECT_EQ(to_hex(detail::pbkdf2_sha256(row.password, row.salt, row.iterations)),
              python_pbkdf2(row.password, row.salt, row.iterations));
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, IndependentDerivation,
    ::testing::Values(
        IndependentCase{"plain_text", "correct horse", "0123456789abcdef", 2},
        IndependentCase{"non_ascii_text_as_utf8", "p\xC3\xA4ssw\xC3\xB6rd \xE5\xAF\x86", "salt", 1000},
        IndependentCase{"salt_with_zero_bytes", "password", std::string("\0\x01\xFF\0", 4), 3},
        IndependentCase{"empty_salt", "password", "", 1},
        IndependentCase{"password_longer_than_a_hash_block", std::string(100, 'x'), "pepper", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordHash, AStoredHashMatchesOnlyItsOwnPassword) {
    auto hashed = detail::hash_password("s3cret pass", 10);
    EXPECT_EQ(hashed.salt_hex.size(), 32u);
    EXPECT_EQ(hashed.hash_hex.size(), 64u);
    EXPECT_TRUE(detail::password_matches("s3cret pass", hashed.salt_hex, hashed.hash_hex, 10));
    EXPECT_FALSE(detail::password_matches("s3cret pasS", hashed.salt_hex, hashed.hash_hex, 10));
    EXPECT_FALSE(detail::password_matches("s3cret pass", hashed.salt_hex, hashed.hash_hex, 11));
    EXPECT_FALSE(detail::password_matches("s3cret pass", hashed.salt_hex, hashed.hash_hex.substr(0, 63), 10));
    EXPECT_FALSE(detail::password_matches("s3cret pass", "not hex at all", hashed.hash_hex, 10));
    EXPECT_FALSE(detail::password_matches("", "", "", 10))
        << "an account without salt and hash never matches";
}

TEST(PasswordHash, TheStoreUsesTwoHundredThousandRoundsForReal) {
    test::TempDir dir;
    const auto store = dir / "account_access.json";
    ASSERT_EQ(detail::password_hash_iterations(), 200000);
    bootstrap_owner_account("Owner", "owner@example.com", "a long passphrase", store);
    Json stored = *read_json_document(store);
    const std::string salt_hex = stored["accounts"][0]["password_salt"];
    std::string salt;
    for (std::size_t i = 0; i < salt_hex.size(); i += 2) {
        salt += static_cast<char>(std::stoi(salt_hex.substr(i, 2), nullptr, 16));
    }
    EXPECT_EQ(stored["accounts"][0]["password_hash"], python_pbkdf2("a long passphrase", salt, 200000));
    EXPECT_EQ(sign_in("OWNER@example.com", "a long passphrase", store).email, "owner@example.com");
}

}  // namespace
}  // namespace bv
