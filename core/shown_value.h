// Numbers with the units the plug-in shows its values in: "+3.0 dB", "250 Hz", "1.20 kHz" and
// "Q 0.89 (1.55 oct)". One reader serves both what a user types and what the value texts
// say, so the two always agree on what a unit means.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace oeq {

struct Shown {
    enum Unit { DB, HZ, Q, OCT } unit;
    double value;  // kHz are read as Hz
};

namespace shown_detail {

inline void skipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// The letters at s[i], lower-cased.
inline std::string word(const std::string& s, size_t& i) {
    std::string w;
    for (; i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); ++i)
        w += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return w;
}

inline bool number(const std::string& s, size_t& i, double& v) {
    skipBlanks(s, i);
    // strtod would also take "inf", "nan" and hexadecimal; a shown value is none of those.
    if (i >= s.size()) return false;
    const char c = s[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    const char* start = s.c_str() + i;
    char* end = nullptr;
    v = std::strtod(start, &end);
    if (end == start || !std::isfinite(v)) return false;
    i += static_cast<size_t>(end - start);
    return true;
}

// "NUMBER UNIT" or "Q NUMBER" at s[i]; a unit is a whole word.
inline bool reading(const std::string& s, size_t& i, Shown& out) {
    size_t k = i;
    skipBlanks(s, k);
    if (word(s, k) == "q") {
        if (!number(s, k, out.value)) return false;
        out.unit = Shown::Q;
    } else {
        k = i;
        if (!number(s, k, out.value)) return false;
        skipBlanks(s, k);
        const std::string w = word(s, k);
        if (w == "db") {
            out.unit = Shown::DB;
        } else if (w == "hz" || w == "khz") {
            out.unit = Shown::HZ;
            if (w == "khz") out.value *= 1000;
        } else if (w == "oct" || w == "octave" || w == "octaves") {
            out.unit = Shown::OCT;
        } else {
            return false;
        }
    }
    i = k;
    return true;
}

}  // namespace shown_detail

// The values a text shows: one, or two when a second follows in brackets as in
// "Q 0.89 (1.55 oct)". With `whole`, anything else in the text makes it show none; without,
// text after the values is ignored ("100 Hz bell (no button)" shows 100 Hz). Units are read
// in any case.
inline std::vector<Shown> readShown(const std::string& text, bool whole) {
    using namespace shown_detail;
    std::vector<Shown> out;
    size_t i = 0;
    Shown v{};
    if (!reading(text, i, v)) return out;
    out.push_back(v);
    size_t k = i;
    skipBlanks(text, k);
    if (k < text.size() && text[k] == '(' && reading(text, ++k, v)) {
        skipBlanks(text, k);
        if (k < text.size() && text[k] == ')') {
            out.push_back(v);
            i = k + 1;
        }
    }
    skipBlanks(text, i);
    if (whole && i != text.size()) out.clear();
    return out;
}

// The value of `unit` among those a text shows.
inline bool findShown(const std::string& text, Shown::Unit unit, double& value) {
    for (const Shown& s : readShown(text, false))
        if (s.unit == unit) {
            value = s.value;
            return true;
        }
    return false;
}

// A value in its unit's usual form: "+3 dB", "250 Hz", "1.5 kHz", "Q 1.5", "0.97 oct".
inline std::string formatShown(const Shown& s) {
    char buf[48];
    switch (s.unit) {
        case Shown::DB: std::snprintf(buf, sizeof buf, "%+g dB", s.value); break;
        case Shown::HZ:
            if (std::fabs(s.value) >= 1000)
                std::snprintf(buf, sizeof buf, "%g kHz", s.value / 1000);
            else
                std::snprintf(buf, sizeof buf, "%g Hz", s.value);
            break;
        case Shown::Q: std::snprintf(buf, sizeof buf, "Q %g", s.value); break;
        default: std::snprintf(buf, sizeof buf, "%g oct", s.value); break;
    }
    return buf;
}

}  // namespace oeq
