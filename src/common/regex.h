#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

struct RegexMatch {
    std::size_t begin = 0;
    std::size_t end = 0;
    // Group 0 is the whole match; a group that did not take part is nullopt.
    std::vector<std::optional<std::string>> groups;
    std::string group(std::size_t index) const;
};

// A compiled PCRE2 pattern in UTF mode, JIT-compiled when available, with match and
// depth limits so that no input can make a search run away.
class Regex {
public:
    enum Flag : unsigned { None = 0, CaseInsensitive = 1, DotAll = 2 };

    explicit Regex(std::string_view pattern, unsigned flags = None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // First match at or after start; nullopt when none (or when a limit was hit).
    std::optional<RegexMatch> search(std::string_view subject, std::size_t start = 0) const;
    // Whether the pattern matches anywhere; cheaper than search (no groups are copied).
    bool contains(std::string_view subject) const;
    // All non-overlapping matches, left to right.
    std::vector<RegexMatch> find_all(std::string_view subject) const;
    // Replaces every match with the literal text.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;

    // Escapes every regular-expression special character of a literal.
    static std::string escape(std::string_view literal);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bv
