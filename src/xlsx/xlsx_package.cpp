#include "xlsx/xlsx_package.h"

#include <cstring>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/text.h"

namespace bv::xlsx {

namespace {

constexpr std::string_view XMLNS = "xmlns";

bool is_namespace_declaration(std::string_view attribute_name, std::string_view prefix) {
    if (prefix.empty())
        return attribute_name == XMLNS;
    return attribute_name.size() == XMLNS.size() + 1 + prefix.size() &&
           attribute_name.substr(0, 5) == XMLNS && attribute_name[5] == ':' &&
           attribute_name.substr(6) == prefix;
}

bool declares_namespace(pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::strncmp(attribute.name(), "xmlns", 5) == 0)
            return true;
    }
    return false;
}

std::string folder_of(std::string_view part_name) {
    auto slash = part_name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part_name.substr(0, slash + 1));
}

std::string normalise_path(std::string_view path) {
    std::vector<std::string> segments;
    for (const auto& segment : split(path, '/')) {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    return join(segments, "/");
}

// Targets are URIs: "sheet%201.xml" names the part "sheet 1.xml".
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
            hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string strip_leading_slash(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return std::string(name);
}

}  // namespace

std::string_view local_name(const char* qualified) {
    std::string_view name(qualified);
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view prefix_of(const char* qualified) {
    std::string_view name(qualified);
    auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view namespace_for_prefix(pugi::xml_node node, std::string_view prefix) {
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    for (; node; node = node.parent()) {
        if (node.type() != pugi::node_element)
            continue;
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (is_namespace_declaration(attribute.name(), prefix))
                return attribute.value();
        }
    }
    return {};
}

std::string_view element_namespace(pugi::xml_node node) {
    return namespace_for_prefix(node, prefix_of(node.name()));
}

bool is_element(pugi::xml_node node, std::string_view local, std::string_view uri) {
    return node.type() == pugi::node_element && local_name(node.name()) == local &&
           element_namespace(node) == uri;
}

pugi::xml_node child_element(pugi::xml_node parent, std::string_view local) {
    std::string_view parent_prefix = prefix_of(parent.name());
    std::string_view parent_uri;
    bool parent_uri_known = false;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || local_name(child.name()) != local)
            continue;
        // Same prefix and no declaration of its own: the child shares the parent's namespace.
        if (prefix_of(child.name()) == parent_prefix && !declares_namespace(child))
            return child;
        if (!parent_uri_known) {
            parent_uri = element_namespace(parent);
            parent_uri_known = true;
        }
        if (element_namespace(child) == parent_uri)
            return child;
    }
    return {};
}

pugi::xml_attribute namespaced_attribute(pugi::xml_node node, std::string_view uri, std::string_view local) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        std::string_view prefix = prefix_of(attribute.name());
        if (prefix.empty() || prefix == XMLNS || local_name(attribute.name()) != local)
            continue;
        if (namespace_for_prefix(node, prefix) == uri)
            return attribute;
    }
    return {};
}

pugi::xml_attribute plain_attribute(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::string_view(attribute.name()) == local)
            return attribute;
    }
    return {};
}

std::string relationships_part_for(std::string_view part_name) {
    std::string name = strip_leading_slash(part_name);
    auto slash = name.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + name + ".rels";
    return name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
}

std::string resolve_target(std::string_view source_part, std::string_view raw_target) {
    std::string target = percent_decode(raw_target);
    if (!target.empty() && target.front() == '/')
        return normalise_path(target);
    return normalise_path(folder_of(strip_leading_slash(source_part)) + target);
}

bool relationship_type_is(const Relationship& rel, std::string_view kind) {
    std::string_view type = rel.type;
    auto slash = type.rfind('/');
    return (slash == std::string_view::npos ? type : type.substr(slash + 1)) == kind;
}

pugi::xml_document parse_xml(const std::string& bytes, std::string_view what, unsigned options) {
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) {
        throw WorkbookError("Part " + std::string(what) + " is not well-formed XML (" + result.description() +
                            " at offset " + std::to_string(result.offset) + ")");
    }
    if (!document.document_element())
        throw WorkbookError("Part " + std::string(what) + " has no root element");
    return document;
}

Package::Package(ZipArchive archive) : archive_(std::move(archive)) {
    load_content_types();
}

Package Package::open_file(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = read_file_bytes(path, MAX_WORKBOOK_FILE_BYTES);
    } catch (const IoError& error) {
        throw WorkbookError(error.what());
    }
    return from_bytes(std::move(bytes));
}

Package Package::from_bytes(std::string bytes) {
    return Package(ZipArchive(std::move(bytes)));
}

std::string Package::entry_name(std::string_view part_name) const {
    return archive_.find_entry(strip_leading_slash(part_name));
}

bool Package::has_part(std::string_view part_name) const {
    return !entry_name(part_name).empty();
}

std::string Package::read_part(std::string_view part_name) {
    return archive_.read(strip_leading_slash(part_name));
}

std::function<std::string()> Package::part_reader(std::string_view part_name) {
    return archive_.reader(strip_leading_slash(part_name));
}

pugi::xml_document Package::parse_part(std::string_view part_name, unsigned options) {
    return parse_xml(read_part(part_name), strip_leading_slash(part_name), options);
}

void Package::load_content_types() {
    const std::string part = "[Content_Types].xml";
    pugi::xml_document document = parse_part(part);
    pugi::xml_node root = document.document_element();
    if (!is_element(root, "Types", ns::CONTENT_TYPES))
        throw WorkbookError("Part " + part + " is not a content-types part");
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (is_element(node, "Default", ns::CONTENT_TYPES)) {
            defaults_.emplace_back(to_lower_ascii(plain_attribute(node, "Extension").value()),
                                   plain_attribute(node, "ContentType").value());
        } else if (is_element(node, "Override", ns::CONTENT_TYPES)) {
            overrides_.emplace_back(
                to_lower_ascii(strip_leading_slash(plain_attribute(node, "PartName").value())),
                plain_attribute(node, "ContentType").value());
        }
    }
}

std::string Package::content_type(std::string_view part_name) const {
    std::string name = to_lower_ascii(strip_leading_slash(part_name));
    for (const auto& [part, type] : overrides_) {
        if (part == name)
            return type;
    }
    auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (const auto& [ext, type] : defaults_) {
        if (ext == extension)
            return type;
    }
    return {};
}

std::vector<Relationship> Package::relationships(std::string_view source_part) {
    std::vector<Relationship> out;
    std::string rels_part = relationships_part_for(source_part);
    if (!has_part(rels_part))
        return out;
    pugi::xml_document document = parse_part(rels_part);
    pugi::xml_node root = document.document_element();
    if (!is_element(root, "Relationships", ns::PACKAGE_RELATIONSHIPS)) {
        throw WorkbookError("Part " + rels_part + " is not a relationships part");
    }
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (!is_element(node, "Relationship", ns::PACKAGE_RELATIONSHIPS))
            continue;
        Relationship rel;
        rel.id = plain_attribute(node, "Id").value();
        rel.type = plain_attribute(node, "Type").value();
        rel.external = std::string_view(plain_attribute(node, "TargetMode").value()) == "External";
        std::string target = plain_attribute(node, "Target").value();
        rel.target = rel.external ? target : resolve_target(source_part, target);
        out.push_back(std::move(rel));
    }
    return out;
}

std::string Package::main_document() {
    for (const auto& rel : relationships("")) {
        if (!rel.external && relationship_type_is(rel, "officeDocument"))
            return rel.target;
    }
    throw WorkbookError(
        "The package names no workbook part (_rels/.rels has no officeDocument relationship)");
}

}  // namespace bv::xlsx
