// Runs the built ostrel-eq binary the way a user would.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// `env` is prefixed to the command line, e.g. "CLAP_PATH=/x HOME=/y".
Result run(const std::vector<std::string>& args, const std::string& env = "") {
    // ctest may run the cases of this file as parallel processes.
    const std::string base = ::testing::TempDir() + "oeq_cli_" + std::to_string(getpid());
    const std::string out = base + ".out", err = base + ".err";
    std::string cmd = env.empty() ? "" : "env " + env + " ";
    cmd += quote(OEQ_CLI_PATH);
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(out) + " 2>" + quote(err);
    const int rc = std::system(cmd.c_str());
    Result r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Rows of the parameter table: the lines after the "Parameters" heading (and its column header)
// that start with an id.
int parameterRows(const std::string& text) {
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
    std::string stack;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (inString) {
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
            if (stack.empty() || stack.back() != (c == '}' ? '{' : '[')) return false;
            stack.pop_back();
        }
    }
    return !inString && stack.empty();
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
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
    const Result r = run({"info", "--json", "--plugin=" OEQ_PLUGIN_PATH});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t first = r.out.find_first_not_of(" \n"), last = r.out.find_last_not_of(" \n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.out[first], '{');
    EXPECT_EQ(r.out[last], '}');
    EXPECT_TRUE(balancedJson(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"parameters\""), std::string::npos);
    EXPECT_NE(r.out.find("\"Ostrel EQ (after Brennar QB418)\""), std::string::npos);
    EXPECT_EQ(count(r.out, "\"default\":"), 16u);
}

TEST(CliInfo, FindsThePluginThroughClapPath) {
    const std::string dir = ::testing::TempDir() + "oeq_clap_path_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    const std::string link = dir + "/ostrel-eq.clap";
    unlink(link.c_str());
    ASSERT_EQ(symlink(OEQ_PLUGIN_PATH, link.c_str()), 0);
    // An empty HOME keeps a developer's own ~/.clap out of the way.
    const Result r = run({"info"}, "CLAP_PATH=" + quote("/nonexistent:" + dir) + " HOME=" + quote(dir));
    unlink(link.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(link), std::string::npos) << r.out;
}

TEST(CliInfo, UnloadablePluginIsOneLineNamingThePath) {
    const std::string missing = "/nonexistent/dir/ostrel-eq.clap";
    const Result r = run({"info", "--plugin", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
}

TEST(Cli, UsageErrorsExitWithTwo) {
    const std::vector<std::string> rows[] = {
        {}, {"help"}, {"--help"}, {"frobnicate"}, {"info", "--bogus"}, {"info", "--plugin"}, {"info", "--help"},
    };
    for (const auto& args : rows) {
        const Result r = run(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_NE((r.out + r.err).find("usage: ostrel-eq"), std::string::npos) << shown;
    }
}
