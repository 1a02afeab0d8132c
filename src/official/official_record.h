#pragma once

#include <string>
#include <string_view>

#include "common/records.h"

namespace bv {

inline constexpr std::string_view OFFER_NOT_EXPOSED_TEXT = "not exposed in static page markup";

// The error form of the record, for a fetch that failed as a whole; `message` is the
// failure's text and becomes the notes.
OfficialGameData build_official_data_error(std::string_view game_name, std::string_view message);

// The snapshot lines of a record joined by line feeds: each only when its value is
// non-empty, except the offer line, which is always there.
std::string official_snapshot_text(const OfficialGameData& data);

}  // namespace bv
