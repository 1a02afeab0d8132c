#include "official/html_text.h"

#include "common/regex.h"
#include "common/text.h"
#include "common/unicode.h"
#include "official/html_entities.h"

namespace bv {

namespace {

// Q in the attribute patterns: one double or one single quote.
constexpr std::string_view Q = "[\"']";
constexpr unsigned CI_DOTALL = Regex::CaseInsensitive | Regex::DotAll;

std::string first_group_cleaned(const Regex& pattern, std::string_view html_text) {
    auto match = pattern.search(html_text);
    return match ? detail::clean_text(match->group(1)) : std::string();
}

// Every paragraph match ends with "</p>", so nothing past the last one can match; cutting
// the subject there keeps unclosed paragraphs in hostile pages from costing a rescan each.
std::string_view through_last_paragraph_end(std::string_view html_text) {
    std::size_t last = to_lower_ascii(html_text).rfind("</p>");
    return last == std::string::npos ? std::string_view() : html_text.substr(0, last + 4);
}

}  // namespace

namespace detail {

std::string clean_text(std::string_view value) {
    static const Regex tag("<[^>]+>");
    return join(split_unicode_whitespace(decode_html_entities(tag.replace_all(value, " "))), " ");
}

std::string extract_title(std::string_view html_text) {
    static const Regex pattern("<title>(.*?)</title>", CI_DOTALL);
    return first_group_cleaned(pattern, html_text);
}

std::string extract_h1(std::string_view html_text) {
    static const Regex pattern("<h1[^>]*>(.*?)</h1>", CI_DOTALL);
    return first_group_cleaned(pattern, html_text);
}

std::string extract_meta_description(std::string_view html_text) {
    static const Regex name_first("<meta[^>]+name=" + std::string(Q) + "description" + std::string(Q) +
                                      "[^>]+content=" + std::string(Q) + "(.*?)" + std::string(Q),
                                  CI_DOTALL);
    static const Regex content_first("<meta[^>]+content=" + std::string(Q) + "(.*?)" + std::string(Q) +
                                         "[^>]+name=" + std::string(Q) + "description" + std::string(Q),
                                     CI_DOTALL);
    if (auto match = name_first.search(html_text))
        return clean_text(match->group(1));
    return first_group_cleaned(content_first, html_text);
}

std::string extract_script_value(std::string_view html_text, std::string_view variable_name) {
    Regex pattern(Regex::escape(variable_name) + "\\s*=\\s*'([^']+)'", Regex::CaseInsensitive);
    auto match = pattern.search(html_text);
    return match ? strip_unicode_whitespace(match->group(1)) : std::string();
}

std::vector<std::string> extract_paragraphs(std::string_view html_text) {
    static const Regex pattern("<p[^>]*>(.*?)</p>", CI_DOTALL);
    std::vector<std::string> paragraphs;
    for (const auto& match : pattern.find_all(through_last_paragraph_end(html_text))) {
        std::string text = clean_text(match.group(1));
        if (text.empty())
            continue;
        if (text.find("Need a hand?") != std::string::npos &&
            text.find("Select a game to play") != std::string::npos)
            continue;
        paragraphs.push_back(std::move(text));
    }
    return paragraphs;
}

std::vector<Json> extract_json_ld_objects(std::string_view html_text) {
    static const Regex pattern("<script[^>]+type=" + std::string(Q) + "application/ld\\+json" +
                                   std::string(Q) + "[^>]*>(.*?)</script>",
                               CI_DOTALL);
    std::vector<Json> values;
    for (const auto& match : pattern.find_all(html_text)) {
        std::string block = match.group(1);
        auto parsed = parse_json_text(block);
        if (!parsed) {
            std::erase_if(block, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
            parsed = parse_json_text(block);
        }
        if (parsed)
            values.push_back(std::move(*parsed));
    }
    return values;
}

std::string find_first_match(const std::vector<std::string>& paragraphs, const std::vector<Regex>& patterns) {
    for (const auto& paragraph : paragraphs) {
        std::string lowered = to_lower_ascii(paragraph);
        for (const auto& pattern : patterns) {
            if (pattern.contains(lowered))
                return paragraph;
        }
    }
    return {};
}

}  // namespace detail
}  // namespace bv
