// One sign-in at the store's real round count, next to the bare derivation it is
// meant to consist of; the two should differ only by the document's read and write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "accounts/access_manager.h"
#include "common/errors.h"

namespace {

namespace fs = std::filesystem;

class StoreFolder {
public:
    StoreFolder()
        : path_(fs::temp_directory_path() / ("bv-bench-accounts-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~StoreFolder() { fs::remove_all(path_); }
    fs::path store() const { return path_ / "account_access.json"; }

private:
    fs::path path_;
};

void BM_Pbkdf2Sha256(benchmark::State& state) {
    const std::string salt(16, 's');
    for (auto _ : state) {
        benchmark::DoNotOptimize(bv::detail::pbkdf2_sha256("a long passphrase", salt, 200000));
    }
}
BENCHMARK(BM_Pbkdf2Sha256)->Unit(benchmark::kMillisecond);

void BM_SignIn(benchmark::State& state) {
    StoreFolder folder;
    bv::bootstrap_owner_account("Owner", "owner@example.com", "a long passphrase", folder.store());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bv::sign_in("owner@example.com", "a long passphrase", folder.store()));
    }
}
BENCHMARK(BM_SignIn)->Unit(benchmark::kMillisecond);

void BM_SignInWithUnknownAddress(benchmark::State& state) {
    StoreFolder folder;
    bv::bootstrap_owner_account("Owner", "owner@example.com", "a long passphrase", folder.store());
    for (auto _ : state) {
        try {
            bv::sign_in("nobody@example.com", "a long passphrase", folder.store());
        } catch (const bv::ValueError&) {
        }
    }
}
BENCHMARK(BM_SignInWithUnknownAddress)->Unit(benchmark::kMillisecond);

}  // namespace
