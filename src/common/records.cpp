#include "common/records.h"

namespace bv {

Json to_json(const RunResult& result) {
    Json object = Json::object();
    object["title"] = result.title;
    object["type"] = result.type;
    object["numbers"] = result.numbers;
    object["bonus_label"] = result.bonus_label;
    object["bonus_numbers"] = result.bonus_numbers;
    object["score"] = result.score ? Json(*result.score) : Json(nullptr);
    return object;
}

}  // namespace bv
