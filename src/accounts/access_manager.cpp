#include "accounts/access_manager.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "common/clock.h"
#include "common/errors.h"
#include "common/file_lock.h"
#include "common/random.h"
#include "common/text.h"
#include "common/unicode.h"

namespace bv {

namespace {

namespace fs = std::filesystem;
using namespace access_manager;

constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;

std::atomic<int>& hash_iterations() {
    static std::atomic<int> iterations{PASSWORD_HASH_ITERATIONS};
    return iterations;
}

std::string timestamp() {
    return local_iso_timestamp();
}

Json default_settings() {
    Json settings = Json::object();
    settings["login_required"] = true;
    settings["mode"] = "desktop-access";
    settings["workspace_name"] = "Ballvane Desktop";
    return settings;
}

// Containers of the wrong kind are replaced by empty ones (settings then get their
// defaults); the replacement reaches the disk only when the operation writes anyway.
Json coerce_payload(Json payload) {
    if (!payload.is_object())
        payload = Json::object();
    auto ensure = [&](const char* key, bool (Json::*is_kind)() const noexcept, Json empty) {
        auto it = payload.find(key);
        if (it == payload.end() || !((*it).*is_kind)())
            payload[key] = std::move(empty);
    };
    ensure("accounts", &Json::is_array, Json::array());
    ensure("session", &Json::is_object, Json::object());
    ensure("settings", &Json::is_object, Json::object());
    auto& settings = payload["settings"];
    const Json defaults = default_settings();
    for (const auto& [key, value] : defaults.items()) {
        if (!settings.contains(key))
            settings[key] = value;
    }
    return payload;
}

Json load_payload(const fs::path& path) {
    auto document = read_json_document(path);
    return coerce_payload(document ? std::move(*document) : Json::object());
}

void save_payload(const fs::path& path, const Json& payload) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    write_json_document(path, payload);
}

std::string normalize_email(std::string_view email) {
    return lower_unicode(strip_unicode_whitespace(email));
}

AccountView sanitize_account(const Json& record) {
    AccountView view;
    view.id = json_string(record, "id");
    view.display_name = json_string(record, "display_name");
    view.email = json_string(record, "email");
    view.role = json_string(record, "role", "member");
    view.plan = json_string(record, "plan", "Desktop Pro");
    view.created_at = json_string(record, "created_at");
    view.last_signed_in_at = json_string(record, "last_signed_in_at");
    return view;
}

Json* find_account(Json& payload, std::string_view account_id) {
    for (auto& record : payload["accounts"]) {
        if (record.is_object() && json_string(record, "id") == account_id)
            return &record;
    }
    return nullptr;
}

Json* find_account_by_email(Json& payload, std::string_view email) {
    const std::string wanted = normalize_email(email);
    for (auto& record : payload["accounts"]) {
        if (record.is_object() && json_string(record, "email") == wanted)
            return &record;
    }
    return nullptr;
}

std::string session_account_id(const Json& payload) {
    return json_string(payload["session"], "account_id");
}

bool holds_accounts(const Json& payload) {
    const auto& accounts = payload["accounts"];
    return std::any_of(accounts.begin(), accounts.end(),
                       [](const Json& record) { return record.is_object(); });
}

struct Identity {
    std::string display_name;
    std::string email;
};

Identity validate_identity(std::string_view display_name, std::string_view email) {
    Identity identity{strip_unicode_whitespace(display_name), normalize_email(email)};
    if (identity.display_name.empty())
        throw ValueError("Display name is required.");
    auto at = identity.email.rfind('@');
    if (at == std::string::npos || identity.email.find('.', at + 1) == std::string::npos) {
        throw ValueError("Enter a valid email address.");
    }
    return identity;
}

void validate_password(std::string_view password) {
    if (utf8_length(password) < static_cast<std::size_t>(MIN_PASSWORD_LENGTH)) {
        throw ValueError("Password must be at least " + std::to_string(MIN_PASSWORD_LENGTH) +
                         " characters long.");
    }
}

void ensure_email_free(Json& payload, const std::string& email) {
    if (find_account_by_email(payload, email))
        throw ValueError("That email is already in use.");
}

Json new_account_record(const Identity& identity, std::string_view password, std::string_view role,
                        std::string_view plan) {
    auto hashed = detail::hash_password(password, detail::password_hash_iterations());
    Json record = Json::object();
    record["id"] = new_record_id();
    record["display_name"] = identity.display_name;
    record["email"] = identity.email;
    record["role"] = role.empty() ? std::string("member") : std::string(role);
    record["plan"] = plan.empty() ? std::string("Desktop Pro") : std::string(plan);
    record["created_at"] = timestamp();
    record["last_signed_in_at"] = "";
    record["password_salt"] = hashed.salt_hex;
    record["password_hash"] = hashed.hash_hex;
    return record;
}

void record_sign_in(Json& payload, Json& record) {
    const std::string now = timestamp();
    record["last_signed_in_at"] = now;
    Json session = Json::object();
    session["account_id"] = json_string(record, "id");
    session["signed_in_at"] = now;
    payload["session"] = std::move(session);
}

}  // namespace

Json to_json(const AccountView& view) {
    Json object = Json::object();
    object["id"] = view.id;
    object["display_name"] = view.display_name;
    object["email"] = view.email;
    object["role"] = view.role;
    object["plan"] = view.plan;
    object["created_at"] = view.created_at;
    object["last_signed_in_at"] = view.last_signed_in_at;
    if (view.is_current)
        object["is_current"] = *view.is_current;
    return object;
}

Json to_json(const AccessSnapshot& snapshot) {
    Json object = Json::object();
    object["has_accounts"] = snapshot.has_accounts;
    object["current_account"] =
        snapshot.current_account ? to_json(*snapshot.current_account) : Json::object();
    object["accounts"] = Json::array();
    for (const auto& view : snapshot.accounts)
        object["accounts"].push_back(to_json(view));
    object["total_accounts"] = snapshot.total_accounts;
    object["owner_count"] = snapshot.owner_count;
    object["mode"] = snapshot.mode;
    object["login_required"] = snapshot.login_required;
    object["workspace_name"] = snapshot.workspace_name;
    return object;
}

namespace detail {

std::string pbkdf2_sha256(std::string_view password, std::string_view salt, int iterations,
                          std::size_t length) {
    if (iterations < 1)
        throw std::invalid_argument("PBKDF2 needs at least one iteration");
    std::string derived(length, '\0');
    const std::string salt_copy(salt);
    int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt_copy.data()),
                               static_cast<int>(salt_copy.size()), iterations, EVP_sha256(),
                               static_cast<int>(length), reinterpret_cast<unsigned char*>(derived.data()));
    if (ok != 1)
        throw Error("The password could not be hashed.");
    return derived;
}

PasswordHash hash_password(std::string_view password, int iterations) {
    std::string salt = secure_random_bytes(SALT_BYTES);
    return {hex_encode(salt), hex_encode(pbkdf2_sha256(password, salt, iterations, HASH_BYTES))};
}

bool password_matches(std::string_view password, std::string_view salt_hex, std::string_view hash_hex,
                      int iterations) {
    auto salt = hex_decode(salt_hex);
    // A damaged salt still pays the derivation, so it cannot be told apart by time.
    std::string derived =
        hex_encode(pbkdf2_sha256(password, salt ? *salt : std::string(), iterations, HASH_BYTES));
    return salt && derived.size() == hash_hex.size() &&
           CRYPTO_memcmp(derived.data(), hash_hex.data(), derived.size()) == 0;
}

int password_hash_iterations() {
    return hash_iterations().load();
}

ScopedPasswordHashIterations::ScopedPasswordHashIterations(int iterations)
    : previous_(hash_iterations().exchange(iterations)) {}

ScopedPasswordHashIterations::~ScopedPasswordHashIterations() {
    hash_iterations().store(previous_);
}

}  // namespace detail

bool has_accounts(const fs::path& file_path) {
    return holds_accounts(load_payload(file_path));
}

namespace {

// The store's lock is held by the caller from its read of `payload` to this save.
AccountView add_plain_account(Json& payload, std::string_view display_name, std::string_view email,
                              std::string_view password, const fs::path& file_path, std::string_view role,
                              std::string_view plan) {
    auto identity = validate_identity(display_name, email);
    validate_password(password);
    ensure_email_free(payload, identity.email);
    Json record = new_account_record(identity, password, role, plan);
    payload["accounts"].push_back(record);
    save_payload(file_path, payload);
    return sanitize_account(record);
}

AccountView add_owner_of_empty_store(Json& payload, std::string_view display_name, std::string_view email,
                                     std::string_view password, const fs::path& file_path) {
    auto identity = validate_identity(display_name, email);
    validate_password(password);
    ensure_email_free(payload, identity.email);
    // The password was just hashed with these very words, so the sign-in that follows
    // the creation is recorded directly instead of deriving the hash a second time.
    Json record = new_account_record(identity, password, "owner", "Studio Owner");
    record_sign_in(payload, record);
    payload["accounts"].push_back(record);
    save_payload(file_path, payload);
    return sanitize_account(record);
}

}  // namespace

AccountView create_account(std::string_view display_name, std::string_view email, std::string_view password,
                           const fs::path& file_path, std::string_view role, std::string_view plan) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    return add_plain_account(payload, display_name, email, password, file_path, role, plan);
}

AddedAccount add_account(std::string_view display_name, std::string_view email, std::string_view password,
                         const fs::path& file_path, std::string_view role) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    if (!holds_accounts(payload))
        return {add_owner_of_empty_store(payload, display_name, email, password, file_path), true};
    return {add_plain_account(payload, display_name, email, password, file_path, role, {}), false};
}

AccountView sign_in(std::string_view email, std::string_view password, const fs::path& file_path) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    Json* record = find_account_by_email(payload, email);
    // An unknown address pays the same single derivation as a wrong password.
    const Json none = Json::object();
    const Json& stored = record ? *record : none;
    bool matches =
        detail::password_matches(password, json_string(stored, "password_salt"),
                                 json_string(stored, "password_hash"), detail::password_hash_iterations());
    if (!record || !matches)
        throw ValueError("Incorrect email or password.");
    record_sign_in(payload, *record);
    save_payload(file_path, payload);
    return sanitize_account(*record);
}

void sign_out(const fs::path& file_path) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    payload["session"] = Json::object();
    save_payload(file_path, payload);
}

std::optional<AccountView> get_current_account(const fs::path& file_path) {
    Json payload = load_payload(file_path);
    const std::string id = session_account_id(payload);
    if (id.empty())
        return std::nullopt;
    const Json* record = find_account(payload, id);
    if (!record)
        return std::nullopt;
    return sanitize_account(*record);
}

namespace {

std::vector<AccountView> listing(Json& payload) {
    const std::string current_id = session_account_id(payload);
    std::vector<AccountView> views;
    for (const auto& record : payload["accounts"]) {
        if (!record.is_object())
            continue;
        views.push_back(sanitize_account(record));
        views.back().is_current = !current_id.empty() && views.back().id == current_id;
    }
    std::stable_sort(views.begin(), views.end(), [](const AccountView& a, const AccountView& b) {
        if (a.is_owner() != b.is_owner())
            return a.is_owner();
        return lower_unicode(a.display_name) < lower_unicode(b.display_name);
    });
    return views;
}

}  // namespace

std::vector<AccountView> list_accounts(const fs::path& file_path) {
    Json payload = load_payload(file_path);
    return listing(payload);
}

bool delete_account(std::string_view account_id, const fs::path& file_path) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    const Json* record = find_account(payload, account_id);
    if (!record)
        return false;
    auto& accounts = payload["accounts"];
    auto owners = std::count_if(accounts.begin(), accounts.end(), [](const Json& entry) {
        return entry.is_object() && sanitize_account(entry).is_owner();
    });
    if (sanitize_account(*record).is_owner() && owners <= 1) {
        throw ValueError("Ballvane must keep at least one owner account.");
    }
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&](const Json& entry) {
                                      return entry.is_object() && json_string(entry, "id") == account_id;
                                  }),
                   accounts.end());
    if (session_account_id(payload) == account_id)
        payload["session"] = Json::object();
    save_payload(file_path, payload);
    return true;
}

AccountView bootstrap_owner_account(std::string_view display_name, std::string_view email,
                                    std::string_view password, const fs::path& file_path) {
    DocumentLock lock(file_path);
    Json payload = load_payload(file_path);
    if (holds_accounts(payload))
        throw ValueError("Owner setup has already been completed.");
    return add_owner_of_empty_store(payload, display_name, email, password, file_path);
}

AccessSnapshot get_access_snapshot(const fs::path& file_path) {
    Json payload = load_payload(file_path);
    AccessSnapshot snapshot;
    snapshot.accounts = listing(payload);
    snapshot.has_accounts = !snapshot.accounts.empty();
    snapshot.total_accounts = static_cast<int>(snapshot.accounts.size());
    snapshot.owner_count =
        static_cast<int>(std::count_if(snapshot.accounts.begin(), snapshot.accounts.end(),
                                       [](const AccountView& view) { return view.is_owner(); }));
    const std::string current_id = session_account_id(payload);
    if (const Json* record = current_id.empty() ? nullptr : find_account(payload, current_id)) {
        snapshot.current_account = sanitize_account(*record);
    }
    const auto& settings = payload["settings"];
    snapshot.mode = json_string(settings, "mode", "desktop-access");
    snapshot.login_required = !settings.contains("login_required") || json_truthy(settings["login_required"]);
    snapshot.workspace_name = json_string(settings, "workspace_name", "Ballvane Desktop");
    return snapshot;
}

}  // namespace bv
