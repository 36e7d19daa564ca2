// Pieces of Turtle that the bundle's description and the presets written later share.
#pragma once

#include <cstdio>
#include <string>

namespace oeqlv2 {

// A Turtle string literal.
inline std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Numbers as Turtle decimals, so hosts read them as floats: "%.1f" for the description's
// ranges, exact for a preset's values (%.17g reads back to the same double).
inline std::string decimal(double v, bool exact = false) {
    char buf[40];
    std::snprintf(buf, sizeof buf, exact ? "%.17g" : "%.1f", v);
    std::string s = buf;
    if (exact && s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace oeqlv2
