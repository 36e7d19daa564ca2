// Runs the built ostrel-eq binary the way a user would.

#include <gtest/gtest.h>

#include "tests/support/host_locale.h"
#include "tests/tools/cli_run.h"

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

// Rows of the parameter table: the lines after the "Parameters" heading (and its column header)
// that start with an id.
int parameterRows(const std::string& text) {
    // Counts the lines after one that starts with "Parameters" whose first non-space character is
    // a digit, stopping at the first empty line; the column header is not counted because it does
    // not start with a digit.
    int rows = 0;
    bool inTable = false;
    for (const std::string& l : lines(text)) {
        if (l.rfind("Parameters", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (l.empty()) break;
        const size_t p = l.find_first_not_of(' ');
        if (p != std::string::npos && std::isdigit(static_cast<unsigned char>(l[p]))) ++rows;
    }
    return rows;
}

// Braces and brackets balance outside strings, and strings are closed.
bool balancedJson(const std::string& s) {
    // Keeps a stack of open brackets and tracks whether it is inside a string. It checks nesting
    // and string closure only, not commas, keys or values.
    std::string stack;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            else if (static_cast<unsigned char>(c) < 0x20)
                return false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            stack += c;
        } else if (c == '}' || c == ']') {
            // A closer must match the most recent unmatched opener; one with nothing open fails.
            if (stack.empty() || stack.back() != (c == '}' ? '{' : '[')) return false;
            stack.pop_back();
        }
    }
    return !inString && stack.empty();
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    // The search resumes one character past each match, so overlapping matches count: count("aaa",
    // "aa") is 2.
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(CliInfo, DescribesTheBuiltPlugin) {
    const Result r = run({"info", "--plugin", OEQ_PLUGIN_PATH});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Ostrel EQ (after Brennar QB418)\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(OEQ_PLUGIN_PATH), std::string::npos);
    EXPECT_NE(r.out.find("Audio ports"), std::string::npos);
    EXPECT_EQ(parameterRows(r.out), 16) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(CliInfo, JsonIsOneBalancedObject) {
    // The --plugin=PATH form is written as adjacent literals joined with the path macro.
    const Result r = run({"info", "--json", "--plugin=" OEQ_PLUGIN_PATH});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only spaces and newlines are trimmed before checking that the output opens and closes with
    // braces.
    const size_t first = r.out.find_first_not_of(" \n"), last = r.out.find_last_not_of(" \n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.out[first], '{');
    EXPECT_EQ(r.out[last], '}');
    EXPECT_TRUE(balancedJson(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"parameters\""), std::string::npos);
    EXPECT_NE(r.out.find("\"Ostrel EQ (after Brennar QB418)\""), std::string::npos);
    // Sixteen "default" keys, one per parameter, matching the 16 rows of the text table.
    EXPECT_EQ(count(r.out, "\"default\":"), 16u);
}

// A host learns the latency only by activating the plug-in; below 80 kHz it oversamples.
TEST(CliInfo, ShowsTheLatencyAtEachRate) {
    const Result text = run({"info", "--plugin", OEQ_PLUGIN_PATH});
    const Result json = run({"info", "--json", "--plugin", OEQ_PLUGIN_PATH});
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const struct {
        int rate;
        int samples;
    } rows[] = {{44100, 63}, {48000, 63}, {96000, 0}};
    for (const auto& row : rows) {
        const std::string rate = std::to_string(row.rate), samples = std::to_string(row.samples);
        // The text form must have exactly this line: two spaces of indent, the rate, two spaces,
        // then the count.
        EXPECT_NE(text.out.find("\n  " + rate + " Hz  " + samples + " samples\n"), std::string::npos) << text.out;
        EXPECT_NE(json.out.find("{\"sample_rate\": " + rate + ", \"samples\": " + samples + "}"), std::string::npos)
            << json.out;
    }
}

TEST(CliInfo, FindsThePluginThroughClapPath) {
    const std::string dir = ::testing::TempDir() + "oeq_clap_path_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    const std::string link = dir + "/ostrel-eq.clap";
    // Removes any link left by an earlier run with the same pid, so symlink does not fail because
    // the name exists.
    unlink(link.c_str());
    ASSERT_EQ(symlink(OEQ_PLUGIN_PATH, link.c_str()), 0);
    // An empty HOME keeps a developer's own ~/.clap out of the way.
    const Result r = run({"info"}, "CLAP_PATH=" + quote("/nonexistent:" + dir) + " HOME=" + quote(dir));
    // Cleanup comes before the assertions, so a failed assertion does not leave the link behind.
    unlink(link.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    // The listed path is the symlink found through CLAP_PATH, not its target.
    EXPECT_NE(r.out.find(link), std::string::npos) << r.out;
}

TEST(CliInfo, UnloadablePluginIsOneLineNamingThePath) {
    const std::string missing = "/nonexistent/dir/ostrel-eq.clap";
    const Result r = run({"info", "--plugin", missing});
    // A plug-in that cannot be loaded is a runtime failure (exit 1) rather than a usage error.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
}

// Help that was asked for is not an error: usage on stdout, exit 0.
TEST(Cli, HelpOnRequest) {
    const std::vector<std::string> rows[] = {
        {"help"}, {"--help"}, {"-h"}, {"info", "--help"}, {"render", "--help"}, {"response", "--help"},
    };
    for (const auto& args : rows) {
        const Result r = run(args);
        // args.back() names the failing case in the message.
        EXPECT_EQ(r.status, 0) << args.back();
        EXPECT_NE(r.out.find("usage: ostrel-eq"), std::string::npos) << args.back();
    }
}

TEST(Cli, UsageErrorsExitWithTwo) {
    const std::vector<std::string> rows[] = {
        {}, {"frobnicate"}, {"info", "--bogus"}, {"info", "--plugin"}, {"render"},
        {"render", "in.wav", "out.wav", "--align=yes"}, {"response", "--set", "Mid 2: Gain"},
        {"response", "--csv", "extra"},
    };
    for (const auto& args : rows) {
        const Result r = run(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        // The usage text may appear on either stream, so both are searched.
        EXPECT_NE((r.out + r.err).find("usage: ostrel-eq"), std::string::npos) << shown;
    }
}

// The tool never sets a locale of its own, so a desktop's comma locale in its environment
// changes nothing it prints; a value typed with a decimal comma reads as with a point.
TEST(Cli, OutputIsTheSameUnderACommaLocale) {
    const std::vector<std::string> info = {"info", "--plugin", OEQ_PLUGIN_PATH};
    const std::vector<std::string> response = {"response", "--plugin", OEQ_PLUGIN_PATH, "--set",
                                               "Mid 2: Gain=+1.5 dB", "--set", "Mid 2: Frequency=1.2 kHz"};
    const Result infoInC = run(info), responseInC = run(response);
    ASSERT_EQ(infoInC.status, 0) << infoInC.err;
    ASSERT_EQ(responseInC.status, 0) << responseInC.err;
    // Checks that the reference run prints figures with a decimal point.
    EXPECT_NE(responseInC.out.find("    20.000 "), std::string::npos) << "figures with a point";
    std::vector<std::string> typed = response;
    // Indices 4 and 6 hold the two --set values, retyped with decimal commas.
    typed[4] = "Mid 2: Gain=1,5 dB";
    typed[6] = "Mid 2: Frequency=1,2 kHz";
    for (const char* name : oeqtest::COMMA_LOCALES) {
        OEQ_HOST_LOCALE(inLocale, name);
        const std::string env = oeqtest::localeEnv(name);
        EXPECT_EQ(run(info, env).out, infoInC.out) << name;
        EXPECT_EQ(run(response, env).out, responseInC.out) << name;
        // Values typed with commas must give the same output as the same values typed with points
        // in the reference run.
        EXPECT_EQ(run(typed, env).out, responseInC.out) << name;
    }
}
