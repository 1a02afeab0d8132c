#include "common/desktop_settings.h"

#include "common/document_update.h"
#include "common/errors.h"
#include "common/json_document.h"

namespace bv {

namespace {
constexpr const char* KEEP_CHECKING_KEY = "keep_checking_in_tray";
}

DesktopSettings load_desktop_settings(const std::filesystem::path& file) {
    DesktopSettings settings;
    try {
        if (const auto document = read_json_document(file); document && document->is_object())
            settings.keep_checking_in_tray = json_bool(*document, KEEP_CHECKING_KEY);
    } catch (const Error&) {
        // A document that cannot be read gives the defaults; the next save replaces it.
    }
    return settings;
}

void save_keep_checking_in_tray(const std::filesystem::path& file, bool keep) {
    update_json_document(file, [keep](std::optional<Json>& document) {
        if (!document || !document->is_object())
            document = Json::object();
        (*document)[KEEP_CHECKING_KEY] = keep;
        return true;
    });
}

}  // namespace bv
