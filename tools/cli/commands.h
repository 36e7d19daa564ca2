#pragma once
// The subcommands of ostrel-eq. Each takes the arguments after its own name and returns the
// process exit code.

#include <cstdio>
#include <string>
#include <vector>

namespace oeqcli {

enum Exit { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* synopsis;  // options after the name, for the usage text
    const char* summary;
    int (*run)(const Args& args);
};

int runInfo(const Args& args);
int runRender(const Args& args);
int runResponse(const Args& args);
int runAnalyse(const Args& args);
int runDemo(const Args& args);
int runSnapshot(const Args& args);
int runMatch(const Args& args);
int runPreset(const Args& args);

// The full usage text, built from the command table in main.cpp.
void printUsage(std::FILE* to);
// "ostrel-eq: <message>" and the usage text on stderr; returns EXIT_USAGE.
int usageError(const std::string& message);

}  // namespace oeqcli
