#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vault/sqlite_connection.h"

namespace bv::detail {

// Every check of a draw carries the draw's dividends, the same few hundred bytes in each.
// They are kept once with the draw (draws.dividends) and cut out of each check whose list
// is the draw's, word for word; tracked_results.dividends_at says where they were cut, so
// that the record read back is the very text that was stored. A check whose list differs
// (edited by hand, written by an older version) keeps its own.

// Where the record's own "dividends" list lies in its JSON text: a member of the record
// itself whose value is a list, never one nested deeper. None in text that is not an object.
struct TextSpan {
    std::size_t at = 0;
    std::size_t length = 0;
};
std::optional<TextSpan> dividends_in_record(std::string_view record);

// A check as it is stored, given the dividends its draw keeps.
struct StoredCheck {
    std::string record;
    std::optional<std::int64_t> dividends_at;
};
StoredCheck stored_check(std::string record, std::optional<TextSpan> dividends,
                         const std::optional<std::string>& draw_dividends);

// The draws' dividends, read once per draw, for putting the checks of a query back whole.
class DrawDividends {
public:
    explicit DrawDividends(const SqliteConnection& connection);

    // The SQL of the columns record_of reads, from tracked_results known as `table`.
    static std::string columns(const SqliteConnection& connection, std::string_view table);
    // The check's record, from the four columns `columns` gives, starting at `first`.
    std::string record_of(const SqliteStatement& row, int first);

private:
    std::optional<SqliteStatement> lookup_;
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> read_;
};

// Schema 3 keeps the dividends with the draws; a vault read as it is may be older.
bool keeps_draw_dividends(const SqliteConnection& connection);

}  // namespace bv::detail
