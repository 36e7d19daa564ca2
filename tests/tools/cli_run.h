#pragma once
// Runs the built ostrel-eq binary the way a user would, capturing what it prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace oeqclitest {

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// `env` is what env(1) gets before the command: variables such as "CLAP_PATH=/x HOME=/y", and
// also its options and a command to run ours under, such as "prlimit --fsize=200".
inline Result run(const std::vector<std::string>& args, const std::string& env = "") {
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

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

}  // namespace oeqclitest
