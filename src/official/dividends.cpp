#include "official/dividends.h"

#include <cmath>
#include <set>

#include "common/json_document.h"
#include "official/latest_results.h"

namespace bv {

namespace {

constexpr std::size_t MAX_DIVIDEND_ENTRIES = 32;
constexpr long long MAX_DIVISION = 20;

std::optional<long long> winners_of(const Json& entry) {
    auto winners = detail::coerce_int(json_member(entry, "BlocNumberOfWinners"));
    return winners && *winners >= 0 ? winners : std::nullopt;
}

std::optional<double> dividend_of(const Json& entry) {
    for (const char* key : {"BlocDividend", "CompanyDividend"}) {
        auto amount = detail::coerce_float(json_member(entry, key));
        if (amount && std::isfinite(*amount) && *amount >= 0)
            return amount;
    }
    return std::nullopt;
}

}  // namespace

Dividends extract_dividends(const Json& draw) {
    Dividends list;
    if (!draw.is_object())
        return list;
    const Json& dividends = json_member(draw, "Dividends");
    if (!dividends.is_array())
        return list;
    std::set<long long> seen;
    for (std::size_t index = 0; index < dividends.size() && index < MAX_DIVIDEND_ENTRIES; ++index) {
        const Json& entry = dividends[index];
        if (!entry.is_object())
            continue;
        auto division = detail::coerce_int(json_member(entry, "Division"));
        if (!division || *division < 1 || *division > MAX_DIVISION || !seen.insert(*division).second)
            continue;
        list.push_back({static_cast<int>(*division), winners_of(entry), dividend_of(entry)});
    }
    return list;
}

}  // namespace bv
