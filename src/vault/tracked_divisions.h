#pragma once

#include <string>

#include "common/records.h"
#include "vault/vault_records.h"

namespace bv {

// Adds what the saved line won to a new check, from the check's own numbers and the
// record's dividends: supp_hits, division (the best one for a system line; null when
// none), prize (the dividend per line, or a system's total; null when unknown),
// prize_text ("Division 3 - $6,543.10", "Division 3", "No prize division", or for a
// system "Division 4 x 15, Division 6 x 60"), system_divisions (division to winning
// lines, for a line of more numbers than the game draws) and dividends (the record's).
void add_division_fields(TrackedResult& result, const LatestResult& latest_result);

// The prize text of a check; a check stored before divisions were kept has it worked out
// from its numbers (without a prize). Empty for a check of an unknown game.
std::string tracked_division_text(const TrackedResult& result);

// The vault card's line after its own: "Latest division: {name} -> {prize_text} (Draw N)"
// for the newest check (the first recent update when given), else
// "Latest division: nothing tracked yet for this game."
std::string build_vault_division_text(const VaultSnapshot& snapshot,
                                      const std::vector<TrackedResult>& recent_updates = {});

}  // namespace bv
