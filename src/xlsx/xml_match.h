#pragma once

// Namespace-aware matching over parsed XML: elements and attributes are recognised by
// namespace URI and local name, whatever prefix the writer chose. Internal to the reader,
// so that pugixml stays behind xlsx's public headers.

#include <functional>
#include <string_view>

#include <pugixml.hpp>

namespace bv::xlsx {

class Package;

namespace ns {
inline constexpr const char* MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* MAIN_STRICT = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr const char* RELATIONSHIPS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* RELATIONSHIPS_STRICT = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr const char* CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* PACKAGE_RELATIONSHIPS =
    "http://schemas.openxmlformats.org/package/2006/relationships";
}  // namespace ns

std::string_view local_name(const char* qualified);
std::string_view prefix_of(const char* qualified);
// The namespace URI in scope for a prefix at a node ("" prefix = default namespace).
std::string_view namespace_for_prefix(pugi::xml_node node, std::string_view prefix);
std::string_view element_namespace(pugi::xml_node node);
bool is_element(pugi::xml_node node, std::string_view local, std::string_view uri);
// Whether the element carries namespace declarations of its own.
bool declares_namespace(pugi::xml_node node);
// An attribute by namespace URI and local name.
pugi::xml_attribute namespaced_attribute(pugi::xml_node node, std::string_view uri, std::string_view local);
// An attribute without a prefix (attributes of the element's own vocabulary).
pugi::xml_attribute plain_attribute(pugi::xml_node node, std::string_view local);

// Parses XML bytes; WorkbookError naming `what` when they are not well-formed.
pugi::xml_document parse_xml(const std::string& bytes, std::string_view what, unsigned options);
// Parses a part; WorkbookError naming the part when it is missing or malformed.
pugi::xml_document parse_part(Package& package, std::string_view part_name,
                              unsigned options = pugi::parse_default);

// The spreadsheet vocabularies: transitional and strict.
bool is_main_namespace(std::string_view uri);
bool is_spreadsheet_element(pugi::xml_node node, std::string_view local);
// The child elements that are the spreadsheet element `local`.
void for_each_child(pugi::xml_node parent, std::string_view local,
                    const std::function<void(pugi::xml_node)>& visit);
pugi::xml_node first_child(pugi::xml_node parent, std::string_view local);

}  // namespace bv::xlsx
