#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_document.h"

namespace bv {

namespace access_manager {
inline constexpr int PASSWORD_HASH_ITERATIONS = 200000;
inline constexpr int MIN_PASSWORD_LENGTH = 8;
}  // namespace access_manager

// The public view of an account; never the salt or the hash. is_current is set only
// in account lists (list_accounts, the snapshot's accounts).
struct AccountView {
    std::string id;
    std::string display_name;
    std::string email;
    std::string role = "member";
    std::string plan = "Desktop Pro";
    std::string created_at;
    std::string last_signed_in_at;
    std::optional<bool> is_current;

    bool is_owner() const { return role == "owner"; }
    bool operator==(const AccountView&) const = default;
};

// The seven keys in stored order, then is_current when set.
Json to_json(const AccountView& view);

struct AccessSnapshot {
    bool has_accounts = false;
    std::optional<AccountView> current_account;  // nullopt: nobody is signed in
    std::vector<AccountView> accounts;           // listing order, with is_current
    int total_accounts = 0;
    int owner_count = 0;
    std::string mode = "desktop-access";
    bool login_required = true;
    std::string workspace_name = "Ballvane Desktop";
};

// current_account is {} when nobody is signed in.
Json to_json(const AccessSnapshot& snapshot);

// Every refusal is a ValueError whose message is shown to the user unchanged.

bool has_accounts(const std::filesystem::path& file_path);

// Creates an account (not signed in). An empty role reads "member", an empty plan "Desktop Pro".
AccountView create_account(std::string_view display_name, std::string_view email, std::string_view password,
                           const std::filesystem::path& file_path, std::string_view role = "member",
                           std::string_view plan = "Desktop Pro");

// Checks the password, records the sign-in and replaces the session.
AccountView sign_in(std::string_view email, std::string_view password,
                    const std::filesystem::path& file_path);

void sign_out(const std::filesystem::path& file_path);

// nullopt when the session is empty or names an account that no longer exists.
std::optional<AccountView> get_current_account(const std::filesystem::path& file_path);

// Owners first, then by display name lower-cased; equal keys keep creation order.
std::vector<AccountView> list_accounts(const std::filesystem::path& file_path);

// False (and nothing written) when no account has the id; refuses to remove the last owner.
bool delete_account(std::string_view account_id, const std::filesystem::path& file_path);

// An account added where the caller cannot know whether the store is empty (the command
// line): the first account of an empty store is its owner setup, any later one a plain
// account of `role`. Decided under the store's lock, so adds that race on an empty store
// give one owner and plain accounts after it.
struct AddedAccount {
    AccountView view;
    bool owner_setup = false;
};
AddedAccount add_account(std::string_view display_name, std::string_view email, std::string_view password,
                         const std::filesystem::path& file_path, std::string_view role = "member");

// Creates the first owner of an empty store ("Studio Owner") and signs it in.
AccountView bootstrap_owner_account(std::string_view display_name, std::string_view email,
                                    std::string_view password, const std::filesystem::path& file_path);

AccessSnapshot get_access_snapshot(const std::filesystem::path& file_path);

namespace detail {

struct PasswordHash {
    std::string salt_hex;  // 32 lowercase hex digits
    std::string hash_hex;  // 64 lowercase hex digits
};

// PBKDF2-HMAC-SHA-256 of the UTF-8 password; the raw derived bytes.
std::string pbkdf2_sha256(std::string_view password, std::string_view salt, int iterations,
                          std::size_t length = 32);
// A new random salt and the password's hash under it.
PasswordHash hash_password(std::string_view password, int iterations);
// Derives once and compares in constant time; false for a salt that is not hex text.
bool password_matches(std::string_view password, std::string_view salt_hex, std::string_view hash_hex,
                      int iterations);

// The round count the store's operations use. Tests lower it for the scope of one
// object so that only the test of the real count pays 200000 rounds.
int password_hash_iterations();
class ScopedPasswordHashIterations {
public:
    explicit ScopedPasswordHashIterations(int iterations);
    ~ScopedPasswordHashIterations();
    ScopedPasswordHashIterations(const ScopedPasswordHashIterations&) = delete;
    ScopedPasswordHashIterations& operator=(const ScopedPasswordHashIterations&) = delete;

private:
    int previous_;
};

}  // namespace detail

}  // namespace bv
