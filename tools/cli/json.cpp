#include "tools/cli/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/numtext.h"
#include "core/utf8.h"

namespace oeqcli {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t len = oeq::utf8Length(s, i);
            // utf8Length gives 0 when no valid sequence starts at i. Only that one byte is
            // skipped, so three stray bytes give three replacement characters.
            if (len == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(s, i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string jsonString(const char* s) { return jsonString(std::string(s ? s : "")); }

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // 15 digits always read back for the short decimals parameters use; 17 always suffice.
    for (int precision = 15; precision <= 17; ++precision) {
        // If no precision matches, the loop ends with the 17-digit text still in buf. For example,
        // 0.1 matches at 15 and prints as "0.1".
        oeq::formatNumbers(buf, sizeof buf, "%.*g", precision, v);
        if (oeq::readDecimal(buf) == v) break;
    }
    return buf;
}

}  // namespace oeqcli
