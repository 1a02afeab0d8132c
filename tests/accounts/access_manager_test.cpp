#include "accounts/access_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::write_text_file;

bool is_lower_hex(const Json& value, std::size_t digits) {
    if (!value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string refusal_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ValueError& error) {
        return error.what();
    }
    return "";
}

class AccountStore : public ::testing::Test {
protected:
    // One round keeps these tests fast; the real count is tested once on its own.
    detail::ScopedPasswordHashIterations fast_hashing{1};
    test::TempDir dir;
    fs::path store = dir / "workspace" / "account_access.json";

    Json stored() const { return *read_json_document(store); }
};

TEST_F(AccountStore, WithoutADocumentEverythingReadsAsDefaultsAndNothingIsWritten) {
    EXPECT_FALSE(has_accounts(store));
    EXPECT_FALSE(get_current_account(store).has_value());
    auto snapshot = get_access_snapshot(store);
    EXPECT_FALSE(snapshot.has_accounts);
    EXPECT_EQ(snapshot.total_accounts, 0);
    EXPECT_EQ(snapshot.owner_count, 0);
    EXPECT_EQ(snapshot.mode, "desktop-access");
    EXPECT_TRUE(snapshot.login_required);
    EXPECT_EQ(snapshot.workspace_name, "Ballvane Desktop");
    EXPECT_EQ(
        to_json(snapshot).dump(),
        R"({"has_accounts":false,"current_account":{},"accounts":[],"total_accounts":0,"owner_count":0,)"
        R"("mode":"desktop-access","login_required":true,"workspace_name":"Ballvane Desktop"})");
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(AccountStore, ANewDocumentHasItsKeysAndRecordInStoredOrder) {
    auto view = create_account("  Ann Lee ", "  Ann.Lee@Example.COM ", "password1", store);
    EXPECT_EQ(view.display_name, "Ann Lee");
    EXPECT_EQ(view.email, "ann.lee@example.com");
    EXPECT_EQ(view.role, "member");
    EXPECT_EQ(view.plan, "Desktop Pro");
    EXPECT_EQ(view.last_signed_in_at, "");
    EXPECT_EQ(view.id.size(), 12u);
    EXPECT_EQ(view.created_at.size(), 19u);
    EXPECT_EQ(view.created_at[10], 'T');

    Json document = stored();
    std::vector<std::string> top, settings, record;
    for (const auto& item : document.items())
        top.push_back(item.key());
    for (const auto& item : document["settings"].items())
        settings.push_back(item.key());
    for (const auto& item : document["accounts"][0].items())
        record.push_back(item.key());
    EXPECT_EQ(top, (std::vector<std::string>{"accounts", "session", "settings"}));
    EXPECT_EQ(settings, (std::vector<std::string>{"login_required", "mode", "workspace_name"}));
    EXPECT_EQ(record, (std::vector<std::string>{"id", "display_name", "email", "role", "plan", "created_at",
                                                "last_signed_in_at", "password_salt", "password_hash"}));
    EXPECT_EQ(document["session"], Json::object());
    EXPECT_FALSE(get_current_account(store).has_value()) << "creating does not sign in";
}

TEST_F(AccountStore, EveryAccountGetsItsOwnSaltAndAViewNeverShowsEither) {
    create_account("Ann", "ann@example.com", "same password", store, "owner", "");
    create_account("Bob", "bob@example.com", "same password", store);
    Json document = stored();
    const auto& ann = document["accounts"][0];
    const auto& bob = document["accounts"][1];
    for (const auto* account : {&ann, &bob}) {
        EXPECT_TRUE(is_lower_hex(account->at("password_salt"), 32));
        EXPECT_TRUE(is_lower_hex(account->at("password_hash"), 64));
    }
    EXPECT_NE(ann["password_salt"], bob["password_salt"]);
    EXPECT_NE(ann["password_hash"], bob["password_hash"]);
    EXPECT_EQ(ann["plan"], "Desktop Pro") << "an empty plan reads as the default";

    auto listed = to_json(get_access_snapshot(store)).dump();
    EXPECT_EQ(listed.find("password"), std::string::npos);
    EXPECT_EQ(listed.find(ann["password_salt"].get<std::string>()), std::string::npos);
}

struct ValidationCase {
    const char* name;
    const char* display_name;
    const char* email;
    const char* password;
    const char* expected;  // "" when the account is created
};

class NewAccountValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(NewAccountValidation, StopsAtTheFirstFailureInOrder) {
    detail::ScopedPasswordHashIterations fast_hashing{1};
    test::TempDir dir;
    const auto store = dir / "account_access.json";
    create_account("Existing", "taken@example.com", "password1", store);
    const std::string before = read_text_file(store);
    const auto& row = GetParam();
    auto refusal = refusal_of([&] { create_account(row.display_name, row.email, row.password, store); });
    EXPECT_EQ(refusal, row.expected);
    if (!std::string(row.expected).empty()) {
        EXPECT_EQ(read_text_file(store), before) << "a refusal writes nothing";
        EXPECT_EQ(refusal.find(row.password), std::string::npos) << "the password leaked into the message";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NewAccountValidation,
    ::testing::Values(
        ValidationCase{"a_blank_name_is_reported_before_a_bad_address", "   ", "no address", "short",
                       "Display name is required."},
        ValidationCase{"an_address_without_an_at_sign", "Ann", "ann.example.com", "password1",
                       "Enter a valid email address."},
        ValidationCase{"no_full_stop_after_the_last_at_sign", "Ann", "ann@example.com@host", "password1",
                       "Enter a valid email address."},
        ValidationCase{"a_bad_address_is_reported_before_a_short_password", "Ann", "ann", "short",
                       "Enter a valid email address."},
        ValidationCase{"several_at_signs_pass", "Ann", "a@b@example.com", "password1", ""},
        ValidationCase{"an_empty_local_part_passes", "Ann", "@example.com", "password1", ""},
        ValidationCase{"seven_characters_are_too_few", "Ann", "ann@example.com", "passwd7",
                       "Password must be at least 8 characters long."},
        ValidationCase{"a_leading_blank_counts_as_a_character", "Ann", "ann@example.com", " passwd8", ""},
        ValidationCase{"characters_are_code_points_not_bytes", "Ann", "ann@example.com",
                       "\xE5\xAF\x86\xE5\xAF\x86\xE5\xAF\x86\xE5\xAF\x86\xE5\xAF\x86\xE5\xAF\x86\xE5\xAF\x86",
                       "Password must be at least 8 characters long."},
        ValidationCase{"eight_non_ascii_characters_pass", "Ann", "ann@example.com",
                       "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
                       "12",
                       ""},
        ValidationCase{"a_short_password_is_reported_before_a_taken_address", "Ann", "taken@example.com",
                       "short", "Password must be at least 8 characters long."},
        ValidationCase{"a_taken_address_in_another_spelling", "Ann", "  TAKEN@Example.com ", "password1",
                       "That email is already in use."},
        ValidationCase{"a_name_of_no_break_and_em_spaces_is_blank", "\u00a0\u2003\u3000", "ann@example.com",
                       "password1", "Display name is required."},
        ValidationCase{"blanks_copied_from_a_page_around_the_address", "Ann", "\u00a0TAKEN@example.com\u2003",
                       "password1", "That email is already in use."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountStore, AddressesThatDifferOnlyInLetterCaseOfAnyScriptAreOneAccount) {
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {"\u1ea1nh@example.com", "\u1ea0NH@example.com"},
        {"\uff41\uff42\uff43@example.com", "\uff21\uff22\uff23@example.com"},
        {"\u03c3\u03c9@example.com", "\u03a3\u03a9@EXAMPLE.COM"}};
    for (const auto& [stored, typed] : spellings) {
        create_account("Ann", stored, "password1", store);
        EXPECT_EQ(refusal_of([&] { create_account("Other", typed, "password1", store); }),
                  "That email is already in use.")
            << typed;
        EXPECT_EQ(sign_in(typed, "password1", store).email, stored);
    }
}

TEST_F(AccountStore, SigningInFindsTheAddressInAnySpellingAndRecordsTheSession) {
    auto ann = create_account("Ann", "ann@example.com", " passwd8", store);
    auto bob = create_account("Bob", "bob@example.com", "password2", store);
    sign_in("bob@example.com", "password2", store);
    auto view = sign_in("  ANN@EXAMPLE.com", " passwd8", store);
    EXPECT_EQ(view.id, ann.id);
    EXPECT_EQ(refusal_of([&] { sign_in("ann@example.com", "passwd8", store); }),
              "Incorrect email or password.")
        << "the leading blank is part of the password";
    EXPECT_FALSE(view.last_signed_in_at.empty());
    Json document = stored();
    EXPECT_EQ(document["session"]["account_id"], ann.id) << "a sign-in replaces the earlier session";
    EXPECT_EQ(document["session"]["signed_in_at"], view.last_signed_in_at);
    EXPECT_EQ(document["accounts"][0]["last_signed_in_at"], view.last_signed_in_at);
    ASSERT_TRUE(get_current_account(store).has_value());
    EXPECT_EQ(get_current_account(store)->id, ann.id);
    EXPECT_FALSE(get_current_account(store)->is_current.has_value());
    EXPECT_NE(bob.id, ann.id);
}

TEST_F(AccountStore, AWrongPasswordAndAnUnknownAddressFailAlikeAndWriteNothing) {
    create_account("Ann", "ann@example.com", "password1", store);
    const std::string before = read_text_file(store);
    EXPECT_EQ(refusal_of([&] { sign_in("ann@example.com", "password2", store); }),
              "Incorrect email or password.");
    EXPECT_EQ(refusal_of([&] { sign_in("nobody@example.com", "password1", store); }),
              "Incorrect email or password.");
    EXPECT_EQ(refusal_of([&] { sign_in("ann@example.com", "passwd", store); }),
              "Incorrect email or password.")
        << "the sign-in checks no length";
    EXPECT_EQ(read_text_file(store), before);
}

TEST_F(AccountStore, SigningOutEmptiesTheSessionAlsoWhenNobodyIsSignedIn) {
    create_account("Ann", "ann@example.com", "password1", store);
    sign_in("ann@example.com", "password1", store);
    sign_out(store);
    EXPECT_EQ(stored()["session"], Json::object());
    EXPECT_NO_THROW(sign_out(store));
    EXPECT_FALSE(get_current_account(store).has_value());
}

TEST_F(AccountStore, OwnerSetupCreatesASignedInStudioOwnerOnce) {
    EXPECT_EQ(refusal_of([&] { bootstrap_owner_account("", "owner@example.com", "password1", store); }),
              "Display name is required.");
    EXPECT_FALSE(fs::exists(store));

    auto owner = bootstrap_owner_account("Olive", "Owner@Example.com", "password1", store);
    EXPECT_EQ(owner.role, "owner");
    EXPECT_EQ(owner.plan, "Studio Owner");
    EXPECT_FALSE(owner.last_signed_in_at.empty());
    Json document = stored();
    ASSERT_EQ(document["accounts"].size(), 1u);
    EXPECT_EQ(document["session"]["account_id"], owner.id);
    EXPECT_EQ(document["accounts"][0]["last_signed_in_at"], owner.last_signed_in_at);
    EXPECT_EQ(sign_in("owner@example.com", "password1", store).id, owner.id) << "the stored hash is usable";

    EXPECT_EQ(refusal_of([&] { bootstrap_owner_account("", "bad", "x", store); }),
              "Owner setup has already been completed.")
        << "the store is asked before the input is checked";
}

TEST_F(AccountStore, AccountsAreListedOwnersFirstThenByNameIgnoringCase) {
    create_account("bob", "bob@example.com", "password1", store, "member");
    create_account("Carol", "carol@example.com", "password1", store, "owner");
    create_account("alice", "alice@example.com", "password1", store, "member");
    auto al = create_account("Al", "al@example.com", "password1", store, "owner");
    create_account("\xC3\x89mile", "emile@example.com", "password1", store, "");
    create_account("zed", "zed@example.com", "password1", store, "member");
    create_account("ALICE", "alice2@example.com", "password1", store, "member");
    sign_in("al@example.com", "password1", store);

    std::vector<std::string> names;
    for (const auto& view : list_accounts(store)) {
        names.push_back(view.display_name);
        ASSERT_TRUE(view.is_current.has_value());
        EXPECT_EQ(*view.is_current, view.id == al.id);
    }
    // Lower-cased names compare by code point, so an accented capital sorts after z.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Al", "Carol", "alice", "ALICE", "bob", "zed", "\xC3\x89mile"}));
    auto snapshot = get_access_snapshot(store);
    EXPECT_EQ(snapshot.owner_count, 2);
    EXPECT_EQ(snapshot.total_accounts, 7);
    EXPECT_EQ(snapshot.current_account->id, al.id);
}

TEST_F(AccountStore, TheLastOwnerCannotBeRemoved) {
    auto first = create_account("First", "first@example.com", "password1", store, "owner");
    auto member = create_account("Member", "member@example.com", "password1", store);
    EXPECT_EQ(refusal_of([&] { delete_account(first.id, store); }),
              "Ballvane must keep at least one owner account.");
    EXPECT_EQ(get_access_snapshot(store).total_accounts, 2);

    auto second = create_account("Second", "second@example.com", "password1", store, "owner");
    EXPECT_TRUE(delete_account(first.id, store));
    EXPECT_EQ(get_access_snapshot(store).owner_count, 1);
    EXPECT_EQ(refusal_of([&] { delete_account(second.id, store); }),
              "Ballvane must keep at least one owner account.");
    EXPECT_TRUE(delete_account(member.id, store));
}

TEST_F(AccountStore, RemovingTheSignedInAccountEndsItsSession) {
    create_account("Owner", "owner@example.com", "password1", store, "owner");
    auto member = create_account("Member", "member@example.com", "password1", store);
    sign_in("member@example.com", "password1", store);
    EXPECT_TRUE(delete_account(member.id, store));
    EXPECT_EQ(stored()["session"], Json::object());
    EXPECT_FALSE(get_current_account(store).has_value());
}

TEST_F(AccountStore, RemovingAnUnknownIdGivesFalseAndLeavesTheFileUntouched) {
    create_account("Owner", "owner@example.com", "password1", store, "owner");
    const std::string before = read_text_file(store);
    EXPECT_FALSE(delete_account("ffffffffffff", store));
    EXPECT_EQ(read_text_file(store), before);
}

TEST_F(AccountStore, ASessionNamingARemovedAccountReadsAsNobodyButStays) {
    Json document = {{"accounts", Json::array()}, {"session", {{"account_id", "gone00000000"}}}};
    write_text_file(store, document.dump());
    EXPECT_FALSE(get_current_account(store).has_value());
    EXPECT_FALSE(get_access_snapshot(store).current_account.has_value());
    create_account("Ann", "ann@example.com", "password1", store);
    EXPECT_EQ(stored()["session"]["account_id"], "gone00000000");
}

TEST_F(AccountStore, AHandEditedDocumentWithValuesOfTheWrongKindNeverFails) {
    fs::create_directories(store.parent_path());
    fs::copy_file(test::fixture_path("accounts/hand_edited_wrong_kinds.json"), store);
    auto snapshot = get_access_snapshot(store);
    ASSERT_EQ(snapshot.total_accounts, 1);
    EXPECT_EQ(snapshot.accounts[0].role, "member") << "a missing role reads as member";
    EXPECT_EQ(snapshot.accounts[0].plan, "Desktop Pro");
    EXPECT_EQ(snapshot.workspace_name, "Ballvane Desktop");
    EXPECT_FALSE(snapshot.current_account.has_value());
    EXPECT_EQ(refusal_of([&] { sign_in("owner@example.com", "anything1", store); }),
              "Incorrect email or password.")
        << "a salt that is not hex text fails the sign-in";

    auto ann = create_account("Ann", "ann@example.com", "password1", store, "owner");
    sign_in("ann@example.com", "password1", store);
    Json document = stored();
    EXPECT_EQ(document["accounts"][0], "an account typed by hand");
    EXPECT_TRUE(document["accounts"][2].is_null());
    EXPECT_EQ(document["theme"], Json({{"accent", "gold"}}));
    EXPECT_EQ(document["settings"]["mode"], "desktop-access");
    EXPECT_EQ(document["session"]["account_id"], ann.id);
    EXPECT_TRUE(delete_account("0123456789ab", store));
}

TEST_F(AccountStore, SettingsAreReportedAsStored) {
    Json document = {{"settings", {{"login_required", 0}, {"mode", "kiosk"}, {"workspace_name", "Shop"}}}};
    write_text_file(store, document.dump());
    auto snapshot = get_access_snapshot(store);
    EXPECT_FALSE(snapshot.login_required);
    EXPECT_EQ(snapshot.mode, "kiosk");
    EXPECT_EQ(snapshot.workspace_name, "Shop");
    document["settings"]["login_required"] = "yes";
    write_text_file(store, document.dump());
    EXPECT_TRUE(get_access_snapshot(store).login_required);
}

struct UnusableDocumentCase {
    const char* name;
    const char* text;
    bool kept_aside;
};

class UnusableAccountDocument : public ::testing::TestWithParam<UnusableDocumentCase> {};

TEST_P(UnusableAccountDocument, ReadsAsDefaultsAndTheNextWriteReplacesIt) {
    detail::ScopedPasswordHashIterations fast_hashing{1};
    test::TempDir dir;
    const auto store = dir / "account_access.json";
    write_text_file(store, GetParam().text);
    EXPECT_FALSE(has_accounts(store));
    EXPECT_EQ(read_text_file(store), GetParam().text);
    create_account("Ann", "ann@example.com", "password1", store);
    Json document = *read_json_document(store);
    EXPECT_EQ(document["accounts"].size(), 1u);
    EXPECT_EQ(document["settings"]["workspace_name"], "Ballvane Desktop");
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind("account_access.json.corrupt-", 0) == 0) {
            EXPECT_EQ(read_text_file(entry.path()), GetParam().text);
            ++kept;
        }
    }
    EXPECT_EQ(kept, GetParam().kept_aside ? 1 : 0);
}

const std::string NESTED_UNDER_AN_UNKNOWN_KEY =
    R"({"accounts": [], "extra": )" + std::string(150000, '[') + std::string(150000, ']') + "}";

INSTANTIATE_TEST_SUITE_P(Documents, UnusableAccountDocument,
                         ::testing::Values(UnusableDocumentCase{"a_json_list", "[{\"id\": \"x\"}]", false},
                                           UnusableDocumentCase{"text_that_is_not_json", "{\"accounts\": [",
                                                                true},
                                           UnusableDocumentCase{"accounts_that_are_no_list",
                                                                R"({"accounts": {"id": "x"}})", false},
                                           UnusableDocumentCase{"nesting_beyond_the_limit",
                                                                NESTED_UNDER_AN_UNKNOWN_KEY.c_str(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
