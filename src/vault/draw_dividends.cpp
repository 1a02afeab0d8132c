/*
 * Lets a check's record be stored without its dividends when they equal those kept with the draw,
 * and puts them back on reading. dividends_in_record() finds the list's place in the JSON text,
 * stored_check() cuts it out and notes the position, and DrawDividends::record_of() inserts the
 * draw's text at that position. Comparing and splicing work on raw text, so the rebuilt record has
 * the same bytes as before, provided the draw's text stays unchanged.
 */
#include "vault/draw_dividends.h"

#include "common/errors.h"

namespace bv::detail {

namespace {

constexpr std::int64_t FIRST_SCHEMA_WITH_DRAW_DIVIDENDS = 3;
// Carries its quotes because raw_string() returns keys with theirs.
constexpr std::string_view DIVIDENDS_KEY = "\"dividends\"";

// A walk over JSON text that is known to be valid (it was parsed or written by the vault),
// skipping values without reading them.
class TextWalk {
public:
    explicit TextWalk(std::string_view text) : text_(text) {}

    std::size_t at() const { return at_; }
    // Skips white space even when the character does not match, so at() then stands on the next
    // token.
    bool eat(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool next_is(char c) {
        skip_space();
        return at_ < text_.size() && text_[at_] == c;
    }
    // A string with its quotes, as written.
    std::string_view raw_string() {
        skip_space();
        const std::size_t start = at_;
        skip_string();
        return text_.substr(start, at_ - start);
    }
    void skip_value() {
        skip_space();
        if (at_ >= text_.size())
            return;
        const char first = text_[at_];
        if (first == '"') {
            skip_string();
        } else if (first == '[' || first == '{') {
            skip_nested();
        } else {
            // A number, true, false or null has no closing mark, so it ends at a comma, a closing
            // bracket or white space, which is left unread.
            while (at_ < text_.size() && !is_end_of_scalar(text_[at_]))
                ++at_;
        }
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool is_end_of_scalar(char c) { return c == ',' || c == '}' || c == ']' || is_space(c); }

    void skip_space() {
        while (at_ < text_.size() && is_space(text_[at_]))
            ++at_;
    }
    void skip_string() {
        if (at_ >= text_.size() || text_[at_] != '"')
            return;
        for (++at_; at_ < text_.size(); ++at_) {
            // Steps over the escaped character, so the \" inside "a\"b" does not end the string.
            if (text_[at_] == '\\')
                ++at_;
            else if (text_[at_] == '"') {
                ++at_;
                return;
            }
        }
    }
    void skip_nested() {
        int depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Strings are passed whole, so brackets inside them do not count. In [{"a":"]"}] the
            // depth goes 1, 2, 1, 0 and the walk stops after the last bracket.
            if (c == '"') {
                skip_string();
                continue;
            }
            ++at_;
            if (c == '[' || c == '{')
                ++depth;
            else if ((c == ']' || c == '}') && --depth == 0)
                return;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// Looks at the record's own keys; a "dividends" key inside a nested value is skipped with that
// value. In {"a":1,"dividends":[5]} the result is position 19, length 3.
std::optional<TextSpan> dividends_in_record(std::string_view record) {
    TextWalk walk(record);
    if (!walk.eat('{') || walk.eat('}'))
        return std::nullopt;
    do {
        if (!walk.next_is('"'))
            return std::nullopt;
        const std::string_view key = walk.raw_string();
        if (!walk.eat(':'))
            return std::nullopt;
        // next_is() has to run before at(), as it moves past white space and makes start the
        // bracket itself.
        const bool is_list = walk.next_is('[');
        const std::size_t start = walk.at();
        walk.skip_value();
        if (key == DIVIDENDS_KEY)
            return is_list ? std::optional<TextSpan>({start, walk.at() - start}) : std::nullopt;
    } while (walk.eat(','));
    return std::nullopt;
}

// Cuts the list out only if it matches the draw's text byte for byte; the same values with other
// spacing stay in the record. The example above becomes {"a":1,"dividends":} with position 19,
// which is not valid JSON until record_of() restores it.
StoredCheck stored_check(std::string record, std::optional<TextSpan> dividends,
                         const std::optional<std::string>& draw_dividends) {
    if (!dividends || !draw_dividends ||
        std::string_view(record).substr(dividends->at, dividends->length) != *draw_dividends)
        return {std::move(record), std::nullopt};
    record.erase(dividends->at, dividends->length);
    return {std::move(record), static_cast<std::int64_t>(dividends->at)};
}

DrawDividends::DrawDividends(const SqliteConnection& connection) {
    if (keeps_draw_dividends(connection))
        lookup_.emplace(connection.prepare("SELECT dividends FROM draws WHERE game = ? AND draw_key = ?"));
}

// The four columns come in the order record_of() reads from its first index. An older schema
// selects NULL for the position, which keeps the count at four and marks the record as whole.
std::string DrawDividends::columns(const SqliteConnection& connection, std::string_view table) {
    const std::string prefix = std::string(table) + ".";
    return prefix + "record, " + (keeps_draw_dividends(connection) ? prefix + "dividends_at" : "NULL") +
           ", " + prefix + "game, " + prefix + "draw_key";
}

std::string DrawDividends::record_of(const SqliteStatement& row, int first) {
    if (row.is_null(first + 1))
        return row.text(first);
    const std::string_view stored = row.text_view(first);
    const std::int64_t at = row.integer(first + 1);
    auto key = std::pair(row.text(first + 2), row.text(first + 3));
    // Checks of one draw share its dividends, so each draw is looked up once. A later change to
    // its row is not seen by this object.
    auto known = read_.find(key);
    if (known == read_.end()) {
        if (!lookup_)
            throw IoError("Could not read a record of the vault database: it lacks its draw's dividends");
        lookup_->bind(1, key.first).bind(2, key.second);
        if (!lookup_->step() || lookup_->is_null(0))
            throw IoError("Could not read a record of the vault database: its draw's dividends are missing");
        known = read_.emplace(std::move(key), lookup_->text(0)).first;
        // Moves past the row just read; SQLite keeps a statement left on a row active, and its
        // read transaction open.
        lookup_->step();
    }
    // A position equal to the length passes and appends the dividends at the end.
    if (at < 0 || static_cast<std::size_t>(at) > stored.size())
        throw IoError("Could not read a record of the vault database: its dividends are out of place");
    std::string record;
    record.reserve(stored.size() + known->second.size());
    record.append(stored.substr(0, static_cast<std::size_t>(at)));
    record.append(known->second);
    record.append(stored.substr(static_cast<std::size_t>(at)));
    return record;
}

// SQLite reports 0 for a database whose user_version was never set, so that counts as an older
// schema.
bool keeps_draw_dividends(const SqliteConnection& connection) {
    return connection.query_integer("PRAGMA user_version") >= FIRST_SCHEMA_WITH_DRAW_DIVIDENDS;
}

}  // namespace bv::detail
