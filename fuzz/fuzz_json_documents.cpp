// Every workspace document as a restore or a hand edit could leave it: the first byte
// picks the document, the rest is its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "accounts/access_manager.h"
#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "common/json_quick_reader.h"
#include "engine/autonomous.h"
#include "engine/learning.h"
#include "fuzz_support.h"
#include "support/json_kinds.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace {

namespace fs = std::filesystem;
using bv::test::same_kinds;

// What is parsed is written, and what is written reads back as the same value; the quick
// path for the usual text reads what the general reader reads.
void check_round_trip(std::string_view text) {
    if (auto usual = bv::detail::read_usual_json(text)) {
        auto general = bv::detail::read_json_generally(text);
        if (!general.value || !same_kinds(*usual, *general.value))
            std::abort();
    }
    auto parsed = bv::parse_json_text(text);
    if (!parsed)
        return;
    auto again = bv::parse_json_text(bv::dump_json_document(*parsed));
    if (!again || *again != *parsed || bv::dump_json_compact(*again) != bv::dump_json_compact(*parsed))
        std::abort();
}

bv::LatestResult sample_draw() {
    bv::LatestResult draw;
    draw.draw_number.number = 4530;
    draw.draw_date = "2024-01-06T00:00:00";
    draw.draw_display_name = "Saturday Lotto";
    draw.main_numbers = {1, 5, 10, 20, 30, 40};
    draw.secondary_numbers = {7, 8};
    draw.all_numbers = {1, 5, 10, 20, 30, 40, 7, 8};
    return draw;
}

// A document the vault can read comes back from its database as the earlier writer,
// which held it whole, wrote it; one it cannot read leaves no database behind.
void check_migration(const fs::path& path, std::string_view text) {
    auto parsed = bv::parse_json_text(text);
    bv::migrate_vault_document(path);
    bool readable = parsed && parsed->is_object();
    for (const char* key : {"saved_lines", "tracked_results"}) {
        if (!readable)
            break;
        if (!parsed->contains(key))
            (*parsed)[key] = bv::Json::array();
        readable = (*parsed)[key].is_array();
    }
    if (readable != fs::exists(bv::vault_database_path(path)))
        std::abort();
    if (!readable)
        return;
    const fs::path exported = bv::fuzz::scratch_dir() / "exported.json";
    bv::export_vault_document(path, exported);
    if (bv::read_file_bytes(exported, std::size_t{64} << 20) != bv::dump_json_document(*parsed))
        std::abort();
}

void exercise_vault(const fs::path& path) {
    bv::export_vault_document(path, bv::fuzz::scratch_dir() / "exported.json");
    static_cast<void>(bv::to_json(bv::get_game_snapshot("Saturday Lotto", path)));
    static_cast<void>(
        bv::track_latest_result("Saturday Lotto", sample_draw(), path, "Draws close Saturday", {}));
    static_cast<void>(bv::delete_saved_line("0123456789ab", path));
    bv::RunResult line;
    line.title = "Line 1";
    line.numbers = {1, 2, 3, 4, 5, 6};
    static_cast<void>(bv::add_saved_lines("Saturday Lotto", {line}, path));
    static_cast<void>(bv::to_json(bv::get_game_snapshot("Saturday Lotto", path)));
}

void exercise_accounts(const fs::path& path) {
    bv::detail::ScopedPasswordHashIterations quick(1);
    static_cast<void>(bv::to_json(bv::get_access_snapshot(path)));
    try {
        static_cast<void>(bv::sign_in("owner@example.com", "password123", path));
    } catch (const bv::ValueError&) {
    }
    try {
        static_cast<void>(bv::create_account("Someone", "someone@example.com", "password123", path));
    } catch (const bv::ValueError&) {
    }
    for (const auto& account : bv::list_accounts(path)) {
        try {
            static_cast<void>(bv::delete_account(account.id, path));
        } catch (const bv::ValueError&) {
        }
    }
    bv::sign_out(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto text = bv::fuzz::as_text(data + 1, size - 1);
    check_round_trip(text);
    bv::fuzz::reset_scratch_dir();
    bv::set_executable_dir_for_tests(bv::fuzz::scratch_dir());
    switch (data[0] % 4) {
        case 0: {
            const auto path = bv::fuzz::write_scratch_file("line_vault.json", text);
            check_migration(path, text);
            exercise_vault(path);
            break;
        }
        case 1:
            exercise_accounts(bv::fuzz::write_scratch_file("account_access.json", text));
            break;
        case 2:
            bv::fuzz::write_scratch_file("auto_history.json", text);
            bv::save_run(bv::Workspace{bv::fuzz::scratch_dir()}, "Powerball", {{1, 2, 3, 4, 5, 6, 7}});
            break;
        default:
            bv::fuzz::write_scratch_file("learning.json", text);
            static_cast<void>(bv::load_learning(bv::Workspace{bv::fuzz::scratch_dir()}));
            break;
    }
    return 0;
}
