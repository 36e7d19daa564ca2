// Numbers with the units the plug-in shows its values in: "+3.0 dB", "250 Hz", "1.20 kHz" and
// "Q 0.89 (1.55 oct)". One reader serves both what a user types and what the value texts
// say, so the two always agree on what a unit means. It takes a decimal comma as well as a
// point ("1,5 dB", "Q 1,5"), which is what a European user types; the texts we write always
// have the point.
#pragma once

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/numtext.h"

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

// A number at s[i]; with `pointed` (a copy of s), a decimal comma it reads is turned into a
// point there.
inline bool number(const std::string& s, size_t& i, double& v, std::string* pointed) {
    skipBlanks(s, i);
    // strtod would also take "inf", "nan" and hexadecimal; a shown value is none of those.
    if (i >= s.size()) return false;
    const char c = s[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' && c != ',') return false;
    const char* start = s.c_str() + i;
    const char* end = nullptr;
    v = readDecimal(start, &end, Decimal::POINT_OR_COMMA);
    if (end == start || !std::isfinite(v)) return false;
    const void* comma = std::memchr(start, ',', static_cast<size_t>(end - start));
    if (comma && pointed) (*pointed)[static_cast<size_t>(static_cast<const char*>(comma) - s.c_str())] = '.';
    i += static_cast<size_t>(end - start);
    return true;
}

// "NUMBER UNIT" or "Q NUMBER" at s[i]; a unit is a whole word.
inline bool reading(const std::string& s, size_t& i, Shown& out, std::string* pointed) {
    size_t k = i;
    skipBlanks(s, k);
    if (word(s, k) == "q") {
        if (!number(s, k, out.value, pointed)) return false;
        out.unit = Shown::Q;
    } else {
        k = i;
        if (!number(s, k, out.value, pointed)) return false;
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
// in any case. `pointed`, when given, receives the text with the decimal commas of the values
// it shows written as points: "1,00 kHz" as the "1.00 kHz" a value text could be.
inline std::vector<Shown> readShown(const std::string& text, bool whole, std::string* pointed = nullptr) {
    using namespace shown_detail;
    if (pointed) *pointed = text;
    std::vector<Shown> out;
    size_t i = 0;
    Shown v{};
    if (!reading(text, i, v, pointed)) return out;
    out.push_back(v);
    size_t k = i;
    skipBlanks(text, k);
    if (k < text.size() && text[k] == '(' && reading(text, ++k, v, pointed)) {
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
    switch (s.unit) {
        case Shown::DB: return numbersText("%+g dB", s.value);
        case Shown::HZ:
            if (std::fabs(s.value) >= 1000) return numbersText("%g kHz", s.value / 1000);
            return numbersText("%g Hz", s.value);
        case Shown::Q: return numbersText("Q %g", s.value);
        default: return numbersText("%g oct", s.value);
    }
}

}  // namespace oeq
