/*
 * Turns saved lines and tracked results into compact JSON text and back, without building a JSON
 * tree for the usual record. Writing appends key after key to one string in a fixed order. Reading
 * walks the text once with a cursor and hands each key to a function that picks the struct field
 * for its value. A record with extras is written by the general writer, and text the cursor
 * refuses is read again from its start by the general reader, so a half-filled struct is simply
 * dropped. The two directions mirror each other: a field added to one belongs in the other and in
 * the general conversions.
 */
#include "vault/record_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "common/json_document.h"
#include "vault/vault_database.h"

namespace bv {

namespace {

// ---- writing ----

// Plain printable ASCII is written as it is; anything else as the general writer does.
void put_string(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            out += Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

void put_integer(std::string& out, long long value) {
    // The longest long long, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room. It writes no terminating zero, hence the append by pointer range.
    char digits[24];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

// A floating value goes through Json so that its digits are the ones the general writer would
// choose; whole numbers have a single plain form and need no such detour.
template <typename T>
void put_optional(std::string& out, const std::optional<T>& value) {
    if (!value)
        out += "null";
    else if constexpr (std::is_floating_point_v<T>)
        out += Json(*value).dump(-1, ' ', true, Json::error_handler_t::replace);
    else
        put_integer(out, *value);
}

void put_numbers(std::string& out, const Numbers& numbers) {
    out += '[';
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i)
            out += ',';
        put_integer(out, numbers[i]);
    }
    out += ']';
}

void put_texts(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        put_string(out, texts[i]);
    }
    out += ']';
}

void put_key(std::string& out, const char* key) {
    // The text so far decides the comma: a length of 1 is just the opening brace, so the first key
    // gets none. This holds only for the record's own members in a string begun as "{"; nested
    // objects place their own commas.
    out += out.size() > 1 ? ",\"" : "\"";
    out += key;
    out += "\":";
}

// The number wins when there is one: 4321 is written bare, while a text such as 4321A is written
// as a string. With neither, the value is null. read_draw_number tells the forms apart by the
// opening quote.
void put_draw_number(std::string& out, const DrawNumber& draw_number) {
    if (draw_number.number)
        put_integer(out, *draw_number.number);
    else if (draw_number.text.empty())
        out += "null";
    else
        put_string(out, draw_number.text);
}

// Division 1 with 2 winners and no dividend gives [{"division":1,"winners":2,"dividend":null}].
// The keys are fixed text, so they need no escaping, and no dividends at all give [].
void put_dividends(std::string& out, const Dividends& dividends) {
    out += '[';
    for (std::size_t i = 0; i < dividends.size(); ++i) {
        out += i ? ",{\"division\":" : "{\"division\":";
        put_integer(out, dividends[i].division);
        out += ",\"winners\":";
        put_optional(out, dividends[i].winners);
        out += ",\"dividend\":";
        put_optional(out, dividends[i].dividend);
        out += '}';
    }
    out += ']';
}

// Continues a record that is already open, so the winnings lie beside the check's own keys and not
// in an object of their own. An empty division or prize is written as null, but absent
// system_divisions leave their key out. prize_text is written every time, and its presence is what
// makes the reader build the winnings again.
void put_winnings(std::string& out, const TrackedWinnings& winnings) {
    put_key(out, "supp_hits");
    put_integer(out, winnings.supp_hits);
    put_key(out, "division");
    put_optional(out, winnings.division);
    put_key(out, "prize");
    put_optional(out, winnings.prize);
    put_key(out, "prize_text");
    put_string(out, winnings.prize_text);
    if (winnings.system_divisions) {
        put_key(out, "system_divisions");
        out += '{';
        bool first = true;
        for (const auto& [division, lines] : *winnings.system_divisions) {
            // JSON keys are strings, so the division numbers are quoted: 1 with 2 lines and 3 with
            // 10 lines give {"1":2,"3":10}.
            out += first ? "\"" : ",\"";
            first = false;
            put_integer(out, division);
            out += "\":";
            put_integer(out, lines);
        }
        out += '}';
    }
    put_key(out, "dividends");
    put_dividends(out, winnings.dividends);
}

// Extras that are not an object, such as null, count as none, just as an empty object does.
bool has_extras(const Json& extras) {
    return extras.is_object() && !extras.empty();
}

// ---- reading ----

// A cursor over compact JSON text that takes only the plain forms the writer above
// gives; any other form, valid or not, stops it and the general reader takes over.
class Scanner {
public:
    // Keeps a view and no copy, so the text must outlive the scanner and the views plain_string()
    // returns.
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ == text_.size(); }
    bool eat(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

    // A string of printable ASCII without escapes.
    std::optional<std::string_view> plain_string() {
        if (!eat('"'))
            return std::nullopt;
        const std::size_t start = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                // The cursor is already past the closing quote, so one is taken off the length:
                // for "id" at the very start of the text, start is 1, at_ is 4 and the view holds
                // 2 characters.
                return text_.substr(start, at_ - 1 - start);
            }
            if (c < 0x20 || c > 0x7e || c == '\\')
                return std::nullopt;
            ++at_;
        }
        return std::nullopt;
    }
    bool string(std::string& out) {
        auto text = plain_string();
        if (!text)
            return false;
        out.assign(*text);
        return true;
    }
    bool literal(std::string_view word) {
        // The cursor moves only on a full match, so a caller can try null first and then read a
        // value from the same place.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    bool null() { return literal("null"); }
    bool boolean(bool& out) {
        if (literal("true"))
            out = true;
        else if (literal("false"))
            out = false;
        else
            return false;
        return true;
    }
    // A whole number of at most 18 digits, written without fraction or exponent.
    bool integer(long long& out) {
        const std::size_t start = at_;
        const bool negative = eat('-');
        const std::size_t digits = at_;
        const std::size_t count = skip_digits();
        // Refuses a missing number, leading zeros such as 007, minus zero, and a number that goes
        // on, such as 12.5 or 1e3. Eighteen digits stay below the largest long long, so neither
        // the conversion nor the negation below can overflow. The cursor is not put back on
        // refusal; a caller that wants another try must do that itself.
        if (count == 0 || count > 18 || (count > 1 && text_[digits] == '0') || number_goes_on() ||
            (negative && count == 1 && text_[digits] == '0'))
            return false;
        std::from_chars(text_.data() + start + (negative ? 1 : 0), text_.data() + at_, out);
        if (negative)
            out = -out;
        return true;
    }
    bool int_value(int& out) {
        // Read into the wider type first, so that the range test sees the true value: with a
        // 32-bit int, 3000000000 is refused and not wrapped.
        long long value = 0;
        if (!integer(value) || value < INT_MIN || value > INT_MAX)
            return false;
        out = static_cast<int>(value);
        return true;
    }
    // Any number: a whole one as above, or one with a fraction or an exponent.
    bool real(double& out) {
        const std::size_t start = at_;
        long long whole = 0;
        if (integer(whole)) {
            out = static_cast<double>(whole);
            return true;
        }
        // The failed try has moved the cursor: for 12.5 it stands at the point, and the token must
        // be scanned again from the 1.
        at_ = start;
        if (!real_token())
            return false;
        auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, out);
        // A number beyond the range of double, such as 1e999, comes back as an error here and ends
        // the scan. The end test makes sure the conversion used the whole token.
        return error == std::errc() && end == text_.data() + at_ && std::isfinite(out);
    }
    bool numbers(Numbers& out) {
        return list([&] {
            int value = 0;
            if (!int_value(value))
                return false;
            out.push_back(value);
            return true;
        });
    }
    bool texts(std::vector<std::string>& out) {
        return list([&] {
            std::string text;
            if (!string(text))
                return false;
            out.push_back(std::move(text));
            return true;
        });
    }
    template <typename Item>
    bool list(Item item) {
        // The callback must consume exactly one item, or return false to stop the scan. An empty
        // list never calls it. After a comma another item has to follow, so [1,] fails when the
        // callback meets the bracket. Items read before a failure stay in the caller's container.
        if (!eat('['))
            return false;
        if (eat(']'))
            return true;
        do {
            if (!item())
                return false;
        } while (eat(','));
        return eat(']');
    }
    // An object's members, each read by `member` from its key.
    template <typename Member>
    bool object(Member member) {
        if (!eat('{'))
            return false;
        if (eat('}'))
            return true;
        do {
            // The member function must consume the whole value before it returns, since a comma or
            // the closing brace is looked for next. Values cannot be skipped, so it has to return
            // false for a key it does not know.
            auto key = plain_string();
            if (!key || !eat(':') || !member(*key))
                return false;
        } while (eat(','));
        return eat('}');
    }

private:
    std::size_t skip_digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ - start;
    }
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? with a fraction or an exponent.
    bool real_token() {
        eat('-');
        const std::size_t first = at_;
        const std::size_t whole = skip_digits();
        if (whole == 0 || (whole > 1 && text_[first] == '0'))
            return false;
        const bool fraction = eat('.');
        if (fraction && skip_digits() == 0)
            return false;
        const bool exponent = eat('e') || eat('E');
        // Takes at most one sign: 1e+5 and 1e-5 pass, while 1e+-5 fails for want of digits after
        // the plus.
        if (exponent && !eat('+'))
            eat('-');
        if (exponent && skip_digits() == 0)
            return false;
        // A bare whole number is refused here because real() has already tried it as an integer.
        // What still arrives is a form that integer() turned down, such as one of 19 digits.
        return (fraction || exponent) && !number_goes_on();
    }
    static bool is_number_char(char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }
    bool number_goes_on() const { return at_ < text_.size() && is_number_char(text_[at_]); }

    std::string_view text_;
    // Never passes text_.size(): it advances only over characters that were compared first. That
    // keeps the substr in literal() from throwing.
    std::size_t at_ = 0;
};

// Each known key once: a repeated one is left to the general reader.
class SeenKeys {
public:
    // The index is a bit position, so it must be below 64 and belong to one key within the object
    // being read. The bit is set before the value is read; since a failed value ends the scan, it
    // need not be taken back.
    bool first_time(std::size_t index) {
        const std::uint64_t bit = std::uint64_t{1} << index;
        if (seen_ & bit)
            return false;
        seen_ |= bit;
        return true;
    }
    bool has(std::size_t index) const { return seen_ & (std::uint64_t{1} << index); }

private:
    std::uint64_t seen_ = 0;
};

// On null the score is left as it was, which is empty in the fresh line being filled.
bool read_score(Scanner& in, std::optional<int>& score) {
    if (in.null())
        return true;
    int value = 0;
    if (!in.int_value(value))
        return false;
    score = value;
    return true;
}

// Gives a line only if the text is one object of known keys, none repeated, with nothing after it.
// Keys may come in any order, and a missing one leaves its field at the default.
std::optional<SavedLine> scan_saved_line(std::string_view text) {
    SavedLine line;
    // The name of a record that has no "name" key; a key that is there overwrites it.
    line.name = "Saved Line";
    Scanner in(text);
    SeenKeys seen;
    auto member = [&](std::string_view key) {
        // In each of these tests the key is marked before its value is read, so a repeated key
        // stops the scan before it can overwrite or extend the first value. That matters most for
        // the lists, which are appended to.
        if (key == "id")
            return seen.first_time(0) && in.string(line.id);
        if (key == "game")
            return seen.first_time(1) && in.string(line.game);
        if (key == "name")
            return seen.first_time(2) && in.string(line.name);
        if (key == "numbers")
            return seen.first_time(3) && in.numbers(line.numbers);
        if (key == "bonus_label")
            return seen.first_time(4) && in.string(line.bonus_label);
        if (key == "bonus_numbers")
            return seen.first_time(5) && in.numbers(line.bonus_numbers);
        if (key == "result_type")
            return seen.first_time(6) && in.string(line.result_type);
        if (key == "score")
            return seen.first_time(7) && read_score(in, line.score);
        if (key == "created_at")
            return seen.first_time(8) && in.string(line.created_at);
        if (key == "draw_schedule")
            return seen.first_time(9) && in.string(line.draw_schedule);
        if (key == "draw_days")
            return seen.first_time(10) && in.texts(line.draw_days);
        // An unknown key ends the scan, because this path has nowhere to keep its value.
        return false;
    };
    if (!in.object(member) || !in.at_end())
        return std::nullopt;
    return line;
}

// Null leaves both number and text untouched. A quoted value goes to the text even if it is all
// digits, so "4321" and 4321 stay different.
bool read_draw_number(Scanner& in, DrawNumber& draw_number) {
    if (in.null())
        return true;
    if (in.peek('"'))
        return in.string(draw_number.text);
    long long value = 0;
    if (!in.integer(value))
        return false;
    draw_number.number = value;
    return true;
}

// The value is read into a local first, so out is set only after a successful read. Null leaves it
// as it was, which means the caller must pass an optional that is still empty.
template <typename T, typename Read>
bool read_optional(Scanner& in, std::optional<T>& out, Read read) {
    if (in.null())
        return true;
    T value{};
    if (!read(value))
        return false;
    out = value;
    return true;
}

bool read_dividend(Scanner& in, Dividend& dividend) {
    SeenKeys seen;
    auto member = [&](std::string_view key) {
        if (key == "division")
            return seen.first_time(0) && in.int_value(dividend.division);
        if (key == "winners")
            return seen.first_time(1) &&
                   read_optional(in, dividend.winners, [&](long long& value) { return in.integer(value); });
        if (key == "dividend")
            return seen.first_time(2) &&
                   read_optional(in, dividend.dividend, [&](double& value) { return in.real(value); });
        return false;
    };
    // The division is required, while winners and dividend may be missing or null and then stay
    // empty. So {"division":2} is taken and {"winners":5} is refused.
    return in.object(member) && seen.has(0);
}

bool read_dividends(Scanner& in, Dividends& dividends) {
    return in.list([&] {
        Dividend dividend;
        if (!read_dividend(in, dividend))
            return false;
        dividends.push_back(dividend);
        return true;
    });
}

// Division numbers of one or two digits to whole numbers of lines.
bool read_system_divisions(Scanner& in, std::map<int, long long>& lines) {
    return in.object([&](std::string_view key) {
        // This test comes before std::stoi, which would throw on a key that is no number; with two
        // digits it cannot overflow either.
        const bool digits =
            !key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string_view::npos;
        long long count = 0;
        // Repeats are found by number and not by spelling: after "5", the key "05" also gives 5
        // and is refused.
        if (!digits || !in.integer(count) || lines.count(std::stoi(std::string(key))))
            return false;
        lines[std::stoi(std::string(key))] = count;
        return true;
    });
}

// The keys of a check's winnings; they make a TrackedWinnings only with a prize text.
struct ScannedWinnings {
    int supp_hits = 0;
    std::optional<int> division;
    std::optional<double> prize;
    std::optional<std::string> prize_text;
    std::optional<std::map<int, long long>> system_divisions;
    Dividends dividends;

    // Callable only on an expiring object because it moves the text, the map and the dividends
    // out. Without a prize text the other values scanned are dropped and the result has no
    // winnings.
    std::optional<TrackedWinnings> winnings() && {
        if (!prize_text)
            return std::nullopt;
        TrackedWinnings made;
        made.supp_hits = supp_hits;
        made.division = division;
        made.prize = prize;
        made.prize_text = std::move(*prize_text);
        made.system_divisions = std::move(system_divisions);
        made.dividends = std::move(dividends);
        return made;
    }
};

// Uses the same SeenKeys as read_check_member, so its indexes run from 17 to 22, after that
// function's 0 to 16. An overlap would make two different keys look like a repeat.
bool read_winnings_member(Scanner& in, std::string_view key, SeenKeys& seen, ScannedWinnings& winnings) {
    if (key == "supp_hits")
        return seen.first_time(17) && in.int_value(winnings.supp_hits);
    if (key == "division")
        return seen.first_time(18) &&
               read_optional(in, winnings.division, [&](int& value) { return in.int_value(value); });
    if (key == "prize")
        return seen.first_time(19) &&
               read_optional(in, winnings.prize, [&](double& value) { return in.real(value); });
    // emplace() marks the text as present before it is read. If the read fails the whole scan is
    // given up, so the empty value is never used.
    if (key == "prize_text")
        return seen.first_time(20) && in.string(winnings.prize_text.emplace());
    if (key == "system_divisions")
        return seen.first_time(21) && read_system_divisions(in, winnings.system_divisions.emplace());
    if (key == "dividends")
        return seen.first_time(22) && read_dividends(in, winnings.dividends);
    return false;
}

// Returns false both for a key that is not its own and for a bad value, without telling which. The
// caller may still try the winnings keys afterwards, since the two functions have no key in
// common.
bool read_check_member(Scanner& in, std::string_view key, SeenKeys& seen, TrackedResult& result) {
    if (key == "saved_line_id")
        return seen.first_time(0) && in.string(result.saved_line_id);
    if (key == "saved_line_name")
        return seen.first_time(1) && in.string(result.saved_line_name);
    if (key == "game")
        return seen.first_time(2) && in.string(result.game);
    if (key == "draw_number")
        return seen.first_time(3) && read_draw_number(in, result.draw_number);
    if (key == "draw_date")
        return seen.first_time(4) && in.string(result.draw_date);
    if (key == "checked_at")
        return seen.first_time(5) && in.string(result.checked_at);
    if (key == "saved_numbers")
        return seen.first_time(6) && in.numbers(result.saved_numbers);
    if (key == "saved_bonus_numbers")
        return seen.first_time(7) && in.numbers(result.saved_bonus_numbers);
    if (key == "saved_draw_schedule")
        return seen.first_time(8) && in.string(result.saved_draw_schedule);
    if (key == "saved_draw_days")
        return seen.first_time(9) && in.texts(result.saved_draw_days);
    if (key == "draw_weekday")
        return seen.first_time(10) && in.string(result.draw_weekday);
    if (key == "main_hits")
        return seen.first_time(11) && in.int_value(result.main_hits);
    if (key == "hit_numbers")
        return seen.first_time(12) && in.numbers(result.hit_numbers);
    if (key == "bonus_hit")
        return seen.first_time(13) && in.boolean(result.bonus_hit);
    if (key == "latest_main_numbers")
        return seen.first_time(14) && in.numbers(result.latest_main_numbers);
    if (key == "latest_bonus_numbers")
        return seen.first_time(15) && in.numbers(result.latest_bonus_numbers);
    if (key == "match_label")
        return seen.first_time(16) && in.string(result.match_label);
    return false;
}

std::optional<TrackedResult> scan_tracked_result(std::string_view text) {
    TrackedResult result;
    ScannedWinnings winnings;
    Scanner in(text);
    SeenKeys seen;
    auto member = [&](std::string_view key) {
        // If a check's key was known but its value was refused, the second function does not know
        // that key and returns false too, so the scan stops without reading on from the middle of
        // a value.
        return read_check_member(in, key, seen, result) || read_winnings_member(in, key, seen, winnings);
    };
    if (!in.object(member) || !in.at_end())
        return std::nullopt;
    // Built only after the whole object has been read, because the winnings keys may stand
    // anywhere in it and in any order.
    result.winnings = std::move(winnings).winnings();
    return result;
}

}  // namespace

std::string record_text(const SavedLine& line) {
    // The direct writer below knows only the named fields and would lose the extras, so such a
    // record takes the general path.
    if (has_extras(line.extras))
        return dump_json_compact(to_json(line));
    // The brace has to be there before the first put_key, which goes by the length of the text.
    // The keys must keep the order and names of to_json, or the two paths would give different
    // text for the same record. The reserved size is only a starting capacity; longer records
    // still grow.
    std::string out = "{";
    out.reserve(320);
    put_key(out, "id");
    put_string(out, line.id);
    put_key(out, "game");
    put_string(out, line.game);
    put_key(out, "name");
    put_string(out, line.name);
    put_key(out, "numbers");
    put_numbers(out, line.numbers);
    put_key(out, "bonus_label");
    put_string(out, line.bonus_label);
    put_key(out, "bonus_numbers");
    put_numbers(out, line.bonus_numbers);
    put_key(out, "result_type");
    put_string(out, line.result_type);
    put_key(out, "score");
    put_optional(out, line.score);
    put_key(out, "created_at");
    put_string(out, line.created_at);
    put_key(out, "draw_schedule");
    put_string(out, line.draw_schedule);
    put_key(out, "draw_days");
    put_texts(out, line.draw_days);
    out += '}';
    return out;
}

// Works as for a saved line: extras go to the general writer, and the key order here has to match
// that of to_json.
std::string record_text(const TrackedResult& result) {
    if (has_extras(result.extras))
        return dump_json_compact(to_json(result));
    std::string out = "{";
    out.reserve(640);
    put_key(out, "saved_line_id");
    put_string(out, result.saved_line_id);
    put_key(out, "saved_line_name");
    put_string(out, result.saved_line_name);
    put_key(out, "game");
    put_string(out, result.game);
    put_key(out, "draw_number");
    put_draw_number(out, result.draw_number);
    put_key(out, "draw_date");
    put_string(out, result.draw_date);
    put_key(out, "checked_at");
    put_string(out, result.checked_at);
    put_key(out, "saved_numbers");
    put_numbers(out, result.saved_numbers);
    put_key(out, "saved_bonus_numbers");
    put_numbers(out, result.saved_bonus_numbers);
    put_key(out, "saved_draw_schedule");
    put_string(out, result.saved_draw_schedule);
    put_key(out, "saved_draw_days");
    put_texts(out, result.saved_draw_days);
    put_key(out, "draw_weekday");
    put_string(out, result.draw_weekday);
    put_key(out, "main_hits");
    put_integer(out, result.main_hits);
    put_key(out, "hit_numbers");
    put_numbers(out, result.hit_numbers);
    put_key(out, "bonus_hit");
    out += result.bonus_hit ? "true" : "false";
    put_key(out, "latest_main_numbers");
    put_numbers(out, result.latest_main_numbers);
    put_key(out, "latest_bonus_numbers");
    put_numbers(out, result.latest_bonus_numbers);
    put_key(out, "match_label");
    put_string(out, result.match_label);
    // Without winnings none of their keys are written, and so the reader, finding no prize text,
    // gives back a result without winnings.
    if (result.winnings)
        put_winnings(out, *result.winnings);
    out += '}';
    return out;
}

// An empty scan does not mean that the text is broken, only that it is not in the plain form: a
// space after a colon is enough. The general reader starts over on the full text and decides.
SavedLine saved_line_from_text(std::string_view text) {
    if (auto line = scan_saved_line(text))
        return std::move(*line);
    return saved_line_from_json(detail::record_from_text(text));
}

// The same two steps as for a saved line; nothing the refused scan had filled in is carried over
// to the general reader.
TrackedResult tracked_result_from_text(std::string_view text) {
    if (auto result = scan_tracked_result(text))
        return std::move(*result);
    return tracked_result_from_json(detail::record_from_text(text));
}

}  // namespace bv
