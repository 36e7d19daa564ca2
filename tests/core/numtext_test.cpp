// Numbers as text under the locales hosts set: the same texts and values as in C, and the
// thread's own locale untouched afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/numtext.h"
#include "tests/support/host_locale.h"

namespace {

// A format, one number and the exact text that both writers must produce in every locale checkAll
// runs under.
struct Written {
    const char* format;
    double value;
    const char* text;
};
// The cases cover a sign, fixed precision, the round-trip %.17g form, exponent form and literal
// text after the number.
const Written WRITTEN[] = {
    {"%+.1f dB", 1.5, "+1.5 dB"}, {"%.2f kHz", 1.2, "1.20 kHz"}, {"Q %.2f", 0.5, "Q 0.50"},
    {"%.17g", 0.1, "0.10000000000000001"}, {"%g", 1e-7, "1e-07"}, {"%.4g|", 2.25, "2.25|"},
};

// Writes through a 64-byte buffer and also checks that numbersText gives the same text, so the
// buffer writer and the string writer cannot drift apart.
std::string written(const Written& w) {
    char buf[64];
    oeq::formatNumbers(buf, sizeof buf, w.format, w.value);
    EXPECT_EQ(oeq::numbersText(w.format, w.value), buf);
    return buf;
}

// The decimal field selects whether a comma may stand for the point. A used of 0 means nothing was
// read.
struct Read {
    const char* text;
    oeq::Decimal decimal;
    double value;
    size_t used;  // characters the reader takes
};
constexpr oeq::Decimal POINT = oeq::Decimal::POINT, COMMA = oeq::Decimal::POINT_OR_COMMA;
// With COMMA, "1.5,3" stops at the second separator and reads 1.5 from 3 characters. "7," takes
// its trailing comma, so 2 characters. A bare "," or "-,x" reads nothing. In "0x1,8" and "1e3,5"
// reading stops at the comma, giving 1 and 1000.
const Read READ[] = {
    {"1.5 dB", POINT, 1.5, 3},     {"1,5 dB", POINT, 1, 1},        {"1,5 dB", COMMA, 1.5, 3},
    {" -2,25e1", COMMA, -22.5, 8}, {",5", COMMA, 0.5, 2},          {",5", POINT, 0, 0},
    {"1.5,3", COMMA, 1.5, 3},      {"7,", COMMA, 7, 2},            {",", COMMA, 0, 0},
    {"-,x", COMMA, 0, 0},          {"0x1,8", COMMA, 1, 3},         {"1e3,5", COMMA, 1000, 3},
    {"abc", COMMA, 0, 0},          {"", COMMA, 0, 0},              {"0.10000000000000001", POINT, 0.1, 19},
};

// Runs every table under whatever locale is current; the trace names that locale in failures.
void checkAll(const char* where) {
    SCOPED_TRACE(where);
    for (const Written& w : WRITTEN) EXPECT_EQ(written(w), w.text) << w.format;
    for (const Read& r : READ) {
        const char* end = nullptr;
        EXPECT_EQ(oeq::readDecimal(r.text, &end, r.decimal), r.value) << "'" << r.text << "'";
        EXPECT_EQ(static_cast<size_t>(end - r.text), r.used) << "'" << r.text << "'";
    }
    EXPECT_TRUE(std::isinf(oeq::readDecimal("inf")));
    const char* end = nullptr;
    // Integers take no decimal part: reading stops at the comma, leaving end on ",5".
    EXPECT_EQ(oeq::readInteger(" -12,5", &end), -12);
    EXPECT_STREQ(end, ",5");
    EXPECT_EQ(oeq::readUnsigned("31"), 31u);
}

TEST(NumText, SameTextsAndValuesInEveryLocale) {
    checkAll("C");
    for (const char* name : oeqtest::COMMA_LOCALES) {
        OEQ_HOST_LOCALE(inLocale, name);
        checkAll(name);
        // The host's own formatting keeps its comma: the C locale was this call's alone.
        char buf[16];
        oeq::formatNumbers(buf, sizeof buf, "%.1f", 2.5);
        // This overwrites buf. Only the locale formatNumbers leaves behind is under test, not its
        // text.
        std::snprintf(buf, sizeof buf, "%.1f", 2.5);
        EXPECT_STREQ(buf, "2,5") << name;
    }
}

TEST(NumText, LongAndCutTexts) {
    // No fixed buffer limits numbersText. A 300-wide zero-padded field ends in "01.5" at positions
    // 296 to 299.
    const std::string big = oeq::numbersText("%0300.1f", 1.5);
    EXPECT_EQ(big.size(), 300u);
    EXPECT_EQ(big.substr(296), "01.5");
    // Five bytes hold four characters of "+12.50" plus the terminator, while the return is the
    // full length of 6.
    char small[5];
    EXPECT_EQ(oeq::formatNumbers(small, sizeof small, "%+.2f", 12.5), 6) << "snprintf's count, as if it fit";
    EXPECT_STREQ(small, "+12.");
}

}  // namespace
