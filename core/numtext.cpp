#include "core/numtext.h"

#include <clocale>
#include <cstdlib>
#include <vector>

namespace oeq {

namespace {

// Asking for the whole C locale hands back the C library's own built-in object: nothing is
// allocated, so nothing is left behind when a host unloads the plug-in. Should it ever fail,
// the process's locale is used, as the C library calls alone would.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The printf family has no form that takes a locale, so the C locale is switched in for the
// calling thread alone and switched back on return; other threads of the host, and whatever
// locale this thread had (global or its own), are untouched.
class CNumbers {
public:
    CNumbers() : old_(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(0)) {}
    ~CNumbers() {
        if (old_) uselocale(old_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t old_;
};

double cStrtod(const char* text, char** end) {
    const locale_t c = cLocale();
    return c ? strtod_l(text, end, c) : std::strtod(text, end);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The blanks strtod skips in the C locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int formatNumbersV(char* buf, size_t size, const char* format, va_list args) {
    CNumbers c;
    return std::vsnprintf(buf, size, format, args);
}

int formatNumbers(char* buf, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = formatNumbersV(buf, size, format, args);
    va_end(args);
    return n;
}

std::string numbersText(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    char small[128];
    const int n = formatNumbersV(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        formatNumbersV(big.data(), big.size(), format, again);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

int printNumbers(FILE* to, const char* format, ...) {
    CNumbers c;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(to, format, args);
    va_end(args);
    return n;
}

double readDecimal(const char* text, const char** end, Decimal decimal) {
    char* stop = nullptr;
    double v = cStrtod(text, &stop);
    if (decimal == Decimal::POINT_OR_COMMA) {
        // A comma counts where a point could have stood: after blanks, a sign and decimal
        // digits alone, with a digit on at least one side of it. A hexadecimal number, "inf"
        // or a number that has its point already never reaches a comma here.
        const char* p = text;
        while (isBlank(*p)) ++p;
        if (*p == '+' || *p == '-') ++p;
        const char* whole = p;
        while (isDigit(*p)) ++p;
        if (*p == ',' && (p > whole || isDigit(p[1]))) {
            std::string pointed(text);
            pointed[static_cast<size_t>(p - text)] = '.';
            char* pointedStop = nullptr;
            v = cStrtod(pointed.c_str(), &pointedStop);
            stop = const_cast<char*>(text) + (pointedStop - pointed.c_str());
        }
    }
    if (end) *end = stop;
    return v;
}

long readInteger(const char* text, const char** end) {
    char* stop = nullptr;
    const locale_t c = cLocale();
    const long v = c ? strtol_l(text, &stop, 10, c) : std::strtol(text, &stop, 10);
    if (end) *end = stop;
    return v;
}

unsigned long readUnsigned(const char* text, const char** end) {
    char* stop = nullptr;
    const locale_t c = cLocale();
    const unsigned long v = c ? strtoul_l(text, &stop, 10, c) : std::strtoul(text, &stop, 10);
    if (end) *end = stop;
    return v;
}

}  // namespace oeq
