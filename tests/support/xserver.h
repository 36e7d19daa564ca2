// A private X server for one test binary. Each binary gets a display of its own so that
// binaries running side by side never see each other's windows or XTest pointer input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

namespace oeqtest {

class XServer {
public:
    // Starts Xvfb on the first free display number and points DISPLAY at it. Throws
    // std::runtime_error with the reason when Xvfb is missing or does not come up.
    XServer();
    // Stops the server and puts DISPLAY back as it was.
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }  // e.g. ":3"

private:
    pid_t pid_ = -1;
    std::string display_;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
};

// Runs an XServer for the whole test program. A failed start ends the program at once
// with the reason and a failing exit status.
class XServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    XServer* server_ = nullptr;
};

// Registers XServerEnvironment with GoogleTest. Meant for a namespace-scope initialiser
// in one source file of each X test binary:
//     static auto* const xserver = oeqtest::installXServerEnvironment();
::testing::Environment* installXServerEnvironment();

}  // namespace oeqtest
