#include "engine/prizes.h"

#include <cmath>

#include "engine/odds.h"

namespace bv {

std::optional<double> dividend_for(const Dividends& dividends, int division) {
    for (const auto& entry : dividends) {
        if (entry.division != division)
            continue;
        if (!entry.dividend || !std::isfinite(*entry.dividend) || *entry.dividend <= 0)
            return std::nullopt;
        if (*entry.dividend > MAX_PLAUSIBLE_DIVIDEND)
            return std::nullopt;
        return entry.dividend;
    }
    return std::nullopt;
}

std::string format_money(double amount) {
    return "$" + format_grouped(amount, 2);
}

std::string prize_text(const DivisionOutcome& outcome, const Dividends& dividends, std::string_view unknown) {
    std::string text = division_text(outcome);
    if (outcome.division) {
        auto amount = dividend_for(dividends, *outcome.division);
        text += " - " + (amount ? format_money(*amount) : std::string(unknown));
    }
    return text;
}

std::optional<int> best_system_division(const SystemDivisions& won) {
    if (won.lines.empty())
        return std::nullopt;
    return won.lines.begin()->first;
}

std::optional<double> system_prize_total(const SystemDivisions& won, const Dividends& dividends) {
    if (won.lines.empty())
        return std::nullopt;
    double total = 0;
    for (const auto& [division, lines] : won.lines) {
        auto amount = dividend_for(dividends, division);
        if (!amount)
            return std::nullopt;
        total += *amount * static_cast<double>(lines);
    }
    return total;
}

std::string system_prize_text(const SystemDivisions& won, const Dividends& dividends,
                              std::string_view unknown) {
    if (won.older_format || won.lines.empty())
        return division_text({std::nullopt, won.older_format});
    std::string text;
    for (const auto& [division, lines] : won.lines) {
        if (!text.empty())
            text += ", ";
        text += "Division " + std::to_string(division) + " x " + std::to_string(lines);
        auto amount = dividend_for(dividends, division);
        text += " - " + (amount ? format_money(*amount) : std::string(unknown));
    }
    if (auto total = system_prize_total(won, dividends))
        text += " (total " + format_money(*total) + ")";
    return text;
}

}  // namespace bv
