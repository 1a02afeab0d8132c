#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/zip_archive.h"

namespace bv::xlsx {

inline constexpr std::size_t MAX_WORKBOOK_FILE_BYTES = std::size_t{128} << 20;

struct Relationship {
    std::string id;
    std::string type;
    // The target part's name inside the package (no leading slash), or the raw target
    // when external.
    std::string target;
    bool external = false;
};

// Part name of the relationships part of a part ("" = the package itself).
std::string relationships_part_for(std::string_view part_name);
// A relationship target resolved against the folder of the part that points to it;
// absolute targets ("/xl/...") are taken from the package root.
std::string resolve_target(std::string_view source_part, std::string_view target);

// An OPC package: parts of a zip archive with content types and relationships.
class Package {
public:
    explicit Package(ZipArchive archive);
    static Package open_file(const std::filesystem::path& path);
    static Package from_bytes(std::string bytes);

    bool has_part(std::string_view part_name) const;
    std::string read_part(std::string_view part_name);
    std::string content_type(std::string_view part_name) const;
    // Relationships of a part; none when it has no relationships part.
    std::vector<Relationship> relationships(std::string_view source_part);
    // The target of the package's officeDocument relationship.
    std::string main_document();

    const ZipArchive& archive() const { return archive_; }
    // The stored zip entry name of a part.
    std::string entry_name(std::string_view part_name) const;

private:
    void load_content_types();

    ZipArchive archive_;
    std::vector<std::pair<std::string, std::string>> defaults_;
    std::vector<std::pair<std::string, std::string>> overrides_;
};

// Relationship types are compared by their last path segment, so the transitional and
// strict vocabularies both match ("officeDocument", "worksheet", "sharedStrings").
bool relationship_type_is(const Relationship& rel, std::string_view kind);

}  // namespace bv::xlsx
