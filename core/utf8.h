// Well-formed UTF-8, the one reading of it that every text we take or write shares: preset
// names, the Turtle the LV2 hosts read, the command line's JSON.
#pragma once

#include <cstddef>
#include <string>

namespace oeq {

// The length of the well-formed UTF-8 sequence at s[i], or 0 for a byte that starts none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a
// cut-off sequence).
inline size_t utf8Length(const std::string& s, size_t i) {
    const auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned b = at(i);
    const auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xbf) { return at(k) >= lo && at(k) <= hi; };
    if (i >= s.size()) return 0;
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) return cont(i + 1) ? 2 : 0;
    if (b >= 0xe0 && b <= 0xef) {
        const bool second = b == 0xe0 ? cont(i + 1, 0xa0) : b == 0xed ? cont(i + 1, 0x80, 0x9f) : cont(i + 1);
        return second && cont(i + 2) ? 3 : 0;
    }
    if (b >= 0xf0 && b <= 0xf4) {
        const bool second = b == 0xf0 ? cont(i + 1, 0x90) : b == 0xf4 ? cont(i + 1, 0x80, 0x8f) : cont(i + 1);
        return second && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// Whether all of s is well-formed UTF-8.
inline bool isUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8Length(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

}  // namespace oeq
