// Pieces of Turtle that the bundle's description and the presets written later share.
#pragma once

#include <cstdio>
#include <string>

#include "core/numtext.h"
#include "core/utf8.h"

namespace oeqlv2 {

// A Turtle string literal of any bytes. A line break or a byte that is not UTF-8 would
// make a parser refuse the whole file, and a host then loses the preset, name and all: line
// breaks and other control characters are escaped, and each ill-formed byte (a name typed in
// a Latin-1 terminal, say) becomes U+FFFD, the replacement character.
inline std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = oeq::utf8Length(s, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == 0 || n == 0) {
            out += "\\uFFFD";
        } else if (c < 0x20 || c == 0x7f) {
            char u[16];
            std::snprintf(u, sizeof u, "\\u%04X", c);
            out += u;
        } else {
            out.append(s, i, n);
        }
        i += n ? n : 1;
    }
    return out + "\"";
}

// Numbers as Turtle decimals, so hosts read them as floats: "%.1f" for the description's
// ranges, exact for a preset's values (%.17g reads back to the same double).
inline std::string decimal(double v, bool exact = false) {
    std::string s = oeq::numbersText(exact ? "%.17g" : "%.1f", v);
    if (exact && s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace oeqlv2
