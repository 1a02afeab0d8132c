#include "common/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace bv {

namespace {
// Generous for real pages, small enough that a pathological pattern/subject pair
// gives up in milliseconds instead of hanging a worker.
constexpr uint32_t MATCH_LIMIT = 5'000'000;
constexpr uint32_t DEPTH_LIMIT = 100'000;
}  // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;

    ~Impl() {
        if (context)
            pcre2_match_context_free(context);
        if (code)
            pcre2_code_free(code);
    }
};

namespace {

pcre2_code* compile(std::string_view pattern, uint32_t options) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &error_code, &error_offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        throw std::invalid_argument("invalid regular expression at " + std::to_string(error_offset) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

}  // namespace

std::string RegexMatch::group(std::size_t index) const {
    if (index >= groups.size() || !groups[index])
        return {};
    return *groups[index];
}

Regex::Regex(std::string_view pattern, unsigned flags) : impl_(std::make_unique<Impl>()) {
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (flags & CaseInsensitive)
        options |= PCRE2_CASELESS;
    if (flags & DotAll)
        options |= PCRE2_DOTALL;
    impl_->code = compile(pattern, options);
    impl_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(impl_->context, MATCH_LIMIT);
    pcre2_set_depth_limit(impl_->context, DEPTH_LIMIT);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

namespace {

std::optional<RegexMatch> run_match(pcre2_code* code, pcre2_match_context* context, std::string_view subject,
                                    std::size_t start, uint32_t options) {
    if (start > subject.size())
        return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options,
                         data, context);
    if (rc <= 0) {
        pcre2_match_data_free(data);
        return std::nullopt;
    }
    uint32_t pairs = pcre2_get_ovector_count(data);
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    RegexMatch match;
    match.begin = ovector[0];
    match.end = ovector[1];
    match.groups.resize(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET)
            continue;
        match.groups[i] = std::string(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
    }
    pcre2_match_data_free(data);
    return match;
}

// A yes/no match needs no groups: one thread-local single-pair match block serves
// every pattern (a result of 0 means "matched, groups did not fit").
bool matches(pcre2_code* code, pcre2_match_context* context, std::string_view subject) {
    thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(),
                       context) >= 0;
}

}  // namespace

bool Regex::contains(std::string_view subject) const {
    return matches(impl_->code, impl_->context, subject);
}

std::optional<RegexMatch> Regex::search(std::string_view subject, std::size_t start) const {
    return run_match(impl_->code, impl_->context, subject, start, 0);
}

std::vector<RegexMatch> Regex::find_all(std::string_view subject) const {
    std::vector<RegexMatch> matches;
    std::size_t pos = 0;
    while (pos <= subject.size()) {
        auto match = search(subject, pos);
        if (!match)
            break;
        pos = match->end > match->begin ? match->end : match->end + 1;
        matches.push_back(std::move(*match));
    }
    return matches;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    std::string out;
    std::size_t last = 0;
    for (const auto& match : find_all(subject)) {
        out.append(subject.substr(last, match.begin - last));
        out.append(replacement);
        last = match.end;
    }
    out.append(subject.substr(last));
    return out;
}

std::string Regex::escape(std::string_view literal) {
    static const std::string_view special = "\\^$.|?*+()[]{}-/#&~ \t\n\r\v\f";
    std::string out;
    for (char c : literal) {
        if (special.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace bv
