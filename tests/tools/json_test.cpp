/*
 * Unit tests for the CLI's JSON formatting and plug-in search path, calling the functions directly
 * rather than through the built tool. jsonString is checked for quoting, escaping and how it
 * treats invalid UTF-8, and jsonNumber for the shortest text of a double. pluginSearchDirs is
 * checked against CLAP_PATH and HOME values given as arguments, with null standing for an unset
 * variable.
 */
#include "tools/cli/json.h"
#include "tools/cli/locate.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace oeqcli;

TEST(Json, StringsAreEscapedAndAlwaysValidUtf8) {
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"\xc2\xb1" "6 dB", "\"\xc2\xb1" "6 dB\""},                  // valid two-byte sequence kept
        {"\xe2\x82\xac", "\"\xe2\x82\xac\""},                        // valid three-byte sequence kept
        {"bad\xff", "\"bad\\ufffd\""},                               // never a lead byte
        {"cut\xe2\x82", "\"cut\\ufffd\\ufffd\""},                    // truncated sequence
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                          // overlong '/'
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},               // surrogate
    };
    for (const auto& row : rows) EXPECT_EQ(jsonString(row.in), row.out) << row.in;
    EXPECT_EQ(jsonString(static_cast<const char*>(nullptr)), "\"\"");
}

// Finite values print in the shortest form that reads back to the same double, such as 0.1 and 16
// digits for 1/3; NaN and infinity become null.
TEST(Json, NumbersReadBackExactly) {
    const struct {
        double in;
        const char* out;
    } rows[] = {
        {0, "0"}, {-5, "-5"}, {24, "24"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"},
        {1e300, "1e+300"}, {NAN, "null"}, {INFINITY, "null"},
    };
    for (const auto& row : rows) EXPECT_EQ(jsonNumber(row.in), row.out);
}

// CLAP_PATH entries come first with empty ones dropped, then HOME/.clap only when HOME is
// non-empty, then the two system directories.
TEST(Locate, SearchOrderStartsWithClapPath) {
    const std::vector<std::string> system = {"/usr/lib/clap", "/usr/local/lib/clap"};
    const struct {
        const char* clapPath;
        const char* home;
        std::vector<std::string> first;  // the dirs before the two system ones
    } rows[] = {
        {nullptr, nullptr, {}},
        {nullptr, "/home/u", {"/home/u/.clap"}},
        {"/a", "/home/u", {"/a", "/home/u/.clap"}},
        {"/a::/b:", "", {"/a", "/b"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> expected = row.first;
        expected.insert(expected.end(), system.begin(), system.end());
        // An unset CLAP_PATH is shown as "(unset)" because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(pluginSearchDirs(row.clapPath, row.home), expected) << (row.clapPath ? row.clapPath : "(unset)");
    }
}
