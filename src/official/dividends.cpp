#include "official/dividends.h"

#include <cmath>
#include <set>

#include "common/json_document.h"
#include "official/latest_results.h"

namespace bv {

namespace {

constexpr std::size_t MAX_DIVIDEND_ENTRIES = 32;
constexpr long long MAX_DIVISION = 20;

Json winners_of(const Json& entry) {
    auto winners = detail::coerce_int(json_member(entry, "BlocNumberOfWinners"));
    return winners && *winners >= 0 ? Json(*winners) : Json();
}

Json dividend_of(const Json& entry) {
    for (const char* key : {"BlocDividend", "CompanyDividend"}) {
        auto amount = detail::coerce_float(json_member(entry, key));
        if (amount && std::isfinite(*amount) && *amount >= 0)
            return *amount;
    }
    return Json();
}

}  // namespace

Json extract_dividends(const Json& draw) {
    Json list = Json::array();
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
        Json item = Json::object();
        item["division"] = *division;
        item["winners"] = winners_of(entry);
        item["dividend"] = dividend_of(entry);
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace bv
