#include "common/document_update.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/file_lock.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

void create_parent(const fs::path& path) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
}

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The stored array text with the entry added before its closing bracket, in the layout
// dump_json_document gives the whole array.
std::string appended_array_text(const std::string& stored, const Json& entry) {
    std::string item = dump_json_document(Json::array({entry}));
    // "[\n  {...}\n]": the indented item lies between the first and the last line.
    std::string_view body = std::string_view(item).substr(2, item.size() - 4);
    auto close = stored.find_last_not_of(" \t\r\n");
    std::string_view head = std::string_view(stored).substr(0, close);
    auto last = head.find_last_not_of(" \t\r\n");
    bool empty = last != std::string_view::npos && head[last] == '[';
    std::string text;
    text.reserve(stored.size() + item.size());
    if (empty) {
        text.append(head.substr(0, last + 1));
        text += "\n";
    } else {
        text.append(head.substr(0, last + 1));
        text += ",\n";
    }
    text.append(body);
    text += "\n]";
    return text;
}

}  // namespace

void update_json_document(const fs::path& path, const std::function<bool(std::optional<Json>&)>& change) {
    create_parent(path);
    DocumentLock lock(path);
    std::optional<Json> document = read_json_document(path);
    const bool unreadable = !document && file_exists(path);
    if (!change(document) || !document)
        return;
    if (unreadable)
        keep_corrupt_copy(path);
    write_file_atomic(path, dump_json_document(*document));
}

void append_to_json_array_document(const fs::path& path, const Json& entry) {
    create_parent(path);
    DocumentLock lock(path);
    std::string stored;
    if (file_exists(path)) {
        refuse_oversized_document(path);
        stored = read_file_bytes(path, static_cast<std::size_t>(MAX_DOCUMENT_BYTES));
    }
    // Validating without building the document keeps one append cheap in memory.
    const bool is_array =
        !stored.empty() && Json::accept(stored) && stored[stored.find_first_not_of(" \t\r\n")] == '[';
    if (!is_array) {
        if (file_exists(path))
            keep_corrupt_copy(path);
        write_file_atomic(path, dump_json_document(Json::array({entry})));
        return;
    }
    write_file_atomic(path, appended_array_text(stored, entry));
}

int remove_stale_temporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        std::string name = item.path().filename().string();
        if (!is_atomic_temp_name(name) || !item.is_regular_file(error))
            continue;
        // A writer holds the document's lock while its temporary exists; a folder that
        // cannot hold the lock file cannot lose the temporary either.
        try {
            auto lock = FileLock::try_acquire(document_lock_path(folder / atomic_temp_target_name(name)));
            if (lock && fs::remove(item.path(), error))
                ++removed;
        } catch (const IoError&) {
        }
    }
    return removed;
}

}  // namespace bv
