#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "xlsx/xlsx_zip.h"

namespace bv::xlsx {

inline constexpr std::size_t MAX_WORKBOOK_FILE_BYTES = std::size_t{128} << 20;

namespace ns {
inline constexpr const char* CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* PACKAGE_RELATIONSHIPS =
    "http://schemas.openxmlformats.org/package/2006/relationships";
}  // namespace ns

struct Relationship {
    std::string id;
    std::string type;
    // The target part's name inside the package (no leading slash), or the raw target
    // when external.
    std::string target;
    bool external = false;
};

// Namespace-aware XML matching: elements and attributes are recognised by namespace
// URI and local name, whatever prefix the writer chose.
std::string_view local_name(const char* qualified);
std::string_view prefix_of(const char* qualified);
// The namespace URI in scope for a prefix at a node ("" prefix = default namespace).
std::string_view namespace_for_prefix(pugi::xml_node node, std::string_view prefix);
std::string_view element_namespace(pugi::xml_node node);
bool is_element(pugi::xml_node node, std::string_view local, std::string_view uri);
// The first child element with that local name in the same namespace as its parent.
pugi::xml_node child_element(pugi::xml_node parent, std::string_view local);
// An attribute by namespace URI and local name.
pugi::xml_attribute namespaced_attribute(pugi::xml_node node, std::string_view uri, std::string_view local);
// An attribute without a prefix (attributes of the element's own vocabulary).
pugi::xml_attribute plain_attribute(pugi::xml_node node, std::string_view local);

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
    // read_part in two halves, the second callable on any thread (see ZipArchive::reader).
    std::function<std::string()> part_reader(std::string_view part_name);
    std::string read_part(std::string_view part_name);
    // Parses a part; WorkbookError naming the part when it is missing or malformed.
    pugi::xml_document parse_part(std::string_view part_name, unsigned options = pugi::parse_default);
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

// Parses XML bytes; WorkbookError naming `what` when they are not well-formed.
pugi::xml_document parse_xml(const std::string& bytes, std::string_view what, unsigned options);

// Relationship types are compared by their last path segment, so the transitional and
// strict vocabularies both match ("officeDocument", "worksheet", "sharedStrings").
bool relationship_type_is(const Relationship& rel, std::string_view kind);

}  // namespace bv::xlsx
