#include "common/charset.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "common/text.h"

namespace bv {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool is_utf8_name(std::string_view lower) {
    return lower == "utf-8" || lower == "utf8";
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when ill-formed; `subpart`
// gets the number of bytes that form the longest valid prefix (at least 1).
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos, std::size_t& subpart) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    subpart = 1;
    if (lead < 0x80)
        return 1;
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (pos + k >= s.size())
            return 0;
        unsigned char c = byte(pos + k);
        unsigned char lo = k == 1 ? low : 0x80;
        unsigned char hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi)
            return 0;
        subpart = k + 1;
    }
    return need + 1;
}

class IconvHandle {
public:
    explicit IconvHandle(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(handle_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

std::string iconv_decode(std::string_view bytes, iconv_t handle) {
    std::string out;
    std::vector<char> buffer(64 * 1024);
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    std::size_t in_left = input.size();
    while (in_left > 0) {
        char* dst = buffer.data();
        std::size_t dst_left = buffer.size();
        std::size_t rc = iconv(handle, &in, &in_left, &dst, &dst_left);
        out.append(buffer.data(), buffer.size() - dst_left);
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An invalid byte, or an incomplete sequence at the end: one replacement, skip a byte.
        out.append(REPLACEMENT);
        ++in;
        --in_left;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string charset_from_content_type(std::string_view content_type) {
    for (const auto& piece : split(content_type, ';')) {
        std::string param = trim(piece);
        auto eq = param.find('=');
        if (eq == std::string::npos || to_lower_ascii(trim(param.substr(0, eq))) != "charset")
            continue;
        std::string value = trim(param.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return trim(value);
    }
    return {};
}

std::string sanitize_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t subpart = 1;
        std::size_t length = utf8_sequence_length(bytes, pos, subpart);
        if (length == 0) {
            out.append(REPLACEMENT);
            pos += subpart;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::string decode_to_utf8(std::string_view bytes, std::string_view charset) {
    std::string name = to_lower_ascii(trim(charset));
    if (name.empty() || is_utf8_name(name))
        return sanitize_utf8(bytes);
    IconvHandle handle(name);
    if (!handle.valid())
        return sanitize_utf8(bytes);
    return iconv_decode(bytes, handle.get());
}

}  // namespace bv
