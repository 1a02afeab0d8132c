#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/records.h"
#include "engine/prize_divisions.h"
#include "engine/system_divisions.h"

namespace bv {

// No dividend of the five games comes near this; a larger figure is a fault in the answer.
inline constexpr double MAX_PLAUSIBLE_DIVIDEND = 1e9;

// What stands for a won division's prize that is not known: the official record did not
// publish it, or the draw was typed by the user.
inline constexpr std::string_view PRIZE_NOT_PUBLISHED = "prize not published";
inline constexpr std::string_view PRIZE_OF_TYPED_DRAW = "prize not known for a typed draw";

// The prize per winning line of the division; none when the record does not give it, or
// gives nothing above zero (a division nobody won) or an implausible figure.
std::optional<double> dividend_for(const Dividends& dividends, int division);

// "$6,543.10".
std::string format_money(double amount);

// "Division 3 - $6,543.10" when the dividend is known, "Division 3 - {unknown}" when a
// division is won without one, else division_text alone.
std::string prize_text(const DivisionOutcome& outcome, const Dividends& dividends,
                       std::string_view unknown = PRIZE_NOT_PUBLISHED);

// The best division a system won (the lowest number), none when it won nothing.
std::optional<int> best_system_division(const SystemDivisions& won);
// What all winning lines of a system pay together; none when a winning division's
// dividend is unknown or nothing was won.
std::optional<double> system_prize_total(const SystemDivisions& won, const Dividends& dividends);
// "Division 4 x 15, Division 6 x 60" with " - $X" after each division whose dividend is
// known (" - {unknown}" after the others), then " (total $X)" when all are; "No prize
// division" or the older-format text when nothing can be won.
std::string system_prize_text(const SystemDivisions& won, const Dividends& dividends,
                              std::string_view unknown = PRIZE_NOT_PUBLISHED);

}  // namespace bv
