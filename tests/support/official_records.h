#pragma once

#include "common/json_document.h"
#include "common/records.h"

namespace bv::test {

// The record a test writes in the printed keys (to_json's), read back as a struct so a
// test can state its input as the text a reader would see. Missing keys read as empty.
LatestResult latest_result_of(const Json& object);
OfficialGameData official_record_of(const Json& object);

}  // namespace bv::test
