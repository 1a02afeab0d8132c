/*
 * Finds elements and attributes in pugixml trees by namespace and local name, since pugixml sees a
 * prefixed name as plain text. Prefixes are resolved by walking from a node up through its
 * ancestors to the nearest declaration. The child searches avoid that walk where a child's name
 * and lack of declarations already settle the matter. Parsing is here as well, with errors that
 * name the part.
 */
#include "xlsx/xml_match.h"

#include <cstring>

#include "common/errors.h"
#include "xlsx/xlsx_package.h"

namespace bv::xlsx {

namespace {

constexpr std::string_view XMLNS = "xmlns";

// An empty prefix asks for the default namespace. For prefix "r" the name must be "xmlns:r", 5 + 1
// + 1 = 7 characters; the length is compared first, so the index and substr calls stay in range.
bool is_namespace_declaration(std::string_view attribute_name, std::string_view prefix) {
    if (prefix.empty())
        return attribute_name == XMLNS;
    return attribute_name.size() == XMLNS.size() + 1 + prefix.size() &&
           attribute_name.substr(0, 5) == XMLNS && attribute_name[5] == ':' &&
           attribute_name.substr(6) == prefix;
}

// Tells is_child_named when the shortcut does not hold: a declaration on the child itself may bind
// the parent's prefix to another namespace.
bool declares_namespace(pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::strncmp(attribute.name(), "xmlns", 5) == 0)
            return true;
    }
    return false;
}

// Used for error messages only; the package is asked for the name as given.
std::string_view without_leading_slash(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return name;
}

// The qualified name a child carries when it uses its parent's prefix.
std::string qualified_like(pugi::xml_node parent, std::string_view local) {
    // For parent "x:sheetData" and local "row" this gives "x:row"; for an unprefixed parent, just
    // "row".
    std::string_view prefix = prefix_of(parent.name());
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// Whether a child element is the spreadsheet element `local`. The common case (same
// prefix as the parent, no declarations of its own) is decided without a scope walk.
bool is_child_named(pugi::xml_node child, const std::string& qualified, std::string_view local) {
    // With the parent's prefix and no declaration of its own, the child is in the parent's
    // namespace. That namespace is not checked here, so the parent must itself be a spreadsheet
    // element.
    if (std::strcmp(child.name(), qualified.c_str()) == 0 && !declares_namespace(child))
        return true;
    return local_name(child.name()) == local && is_main_namespace(element_namespace(child));
}

}  // namespace

bool declares_namespace(pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::strncmp(attribute.name(), "xmlns", 5) == 0)
            return true;
    }
    return false;
}

// The view points into the argument and lasts only as long as that string, here usually the
// document's own memory.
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

// The innermost declaration wins, as XML scoping demands. An empty prefix looks up the default
// namespace, and an undeclared prefix gives an empty view.
std::string_view namespace_for_prefix(pugi::xml_node node, std::string_view prefix) {
    // XML binds this prefix by definition, so documents need not declare it.
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    for (; node; node = node.parent()) {
        // The walk ends at the document node, which is no element and has no attributes.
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

// The local name is compared first, so the walk through the ancestors is made only for likely
// nodes.
bool is_element(pugi::xml_node node, std::string_view local, std::string_view uri) {
    return node.type() == pugi::node_element && local_name(node.name()) == local &&
           element_namespace(node) == uri;
}

// Matches by URI, so the prefix a file happens to choose does not matter. Attributes without a
// prefix are skipped: in XML the default namespace does not apply to them.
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

// Compares the whole name, so asking for "id" does not find "r:id". The result is a null
// attribute, which tests false, when there is none.
pugi::xml_attribute plain_attribute(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::string_view(attribute.name()) == local)
            return attribute;
    }
    return {};
}

pugi::xml_document parse_xml(const std::string& bytes, std::string_view what, unsigned options) {
    pugi::xml_document document;
    // load_buffer parses a copy of its own, so the document does not depend on `bytes` afterwards.
    pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) {
        throw WorkbookError("Part " + std::string(what) + " is not well-formed XML (" + result.description() +
                            " at offset " + std::to_string(result.offset) + ")");
    }
    // pugixml accepts text without any element when the options include parse_fragment, so this is
    // checked separately.
    if (!document.document_element())
        throw WorkbookError("Part " + std::string(what) + " has no root element");
    return document;
}

pugi::xml_document parse_part(Package& package, std::string_view part_name, unsigned options) {
    return parse_xml(package.read_part(part_name), without_leading_slash(part_name), options);
}

bool is_main_namespace(std::string_view uri) {
    return uri == ns::MAIN || uri == ns::MAIN_STRICT;
}

bool is_spreadsheet_element(pugi::xml_node node, std::string_view local) {
    return node.type() == pugi::node_element && local_name(node.name()) == local &&
           is_main_namespace(element_namespace(node));
}

// Visits direct children in document order. The next sibling is looked up after the call, so the
// visitor must not remove the child it is given.
void for_each_child(pugi::xml_node parent, std::string_view local,
                    const std::function<void(pugi::xml_node)>& visit) {
    const std::string qualified = qualified_like(parent, local);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && is_child_named(child, qualified, local))
            visit(child);
    }
}

// Gives a null node when nothing matches. A null parent has no children and gives null too, so
// lookups can be chained and tested once at the end.
pugi::xml_node first_child(pugi::xml_node parent, std::string_view local) {
    const std::string qualified = qualified_like(parent, local);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && is_child_named(child, qualified, local))
            return child;
    }
    return {};
}

}  // namespace bv::xlsx
