#include "tests/support/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace oeqtest {

namespace {

constexpr int START_TIMEOUT_MS = 10000;

// Xvfb's own messages, kept for the failure report only.
std::string tail(FILE* log) {
    if (!log) return {};
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) text.append(buf, n);
    if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
    return text;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

XServer::XServer() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("XServer: pipe failed");
    FILE* log = std::tmpfile();

    // -displayfd makes Xvfb pick a free display itself and tell us its number once it
    // accepts connections, so there is neither a race for numbers nor a need to poll.
    const std::string fdArg = std::to_string(fds[1]);
    // -noreset: by default the server starts over whenever its last client goes, and a
    // test connecting during that moment is refused.
    const char* argv[] = {"Xvfb", "-displayfd", fdArg.c_str(), "-nolisten", "tcp", "-noreset",
                          "-screen", "0", "1920x1200x24", "+extension", "XTEST", nullptr};

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (log) std::fclose(log);
        throw std::runtime_error("XServer: fork failed");
    }
    if (pid == 0) {
        // A test binary killed by a timeout must not leave its server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::fcntl(fds[1], F_SETFD, 0);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(log ? ::fileno(log) : devnull, 1);
            ::dup2(log ? ::fileno(log) : devnull, 2);
        }
        ::execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    ::close(fds[1]);

    std::string number;
    std::string failure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            failure = "Xvfb did not report a display within 10 s";
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = "Xvfb exited before reporting a display";
            break;
        }
        if (c == '\n') break;
        number += c;
    }
    ::close(fds[0]);

    if (failure.empty() && number.empty()) failure = "Xvfb reported no display number";
    if (!failure.empty()) {
        int status = 0;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            failure = "Xvfb could not be run; is the xvfb package installed and Xvfb on PATH?";
        const std::string out = tail(log);
        if (log) std::fclose(log);
        throw std::runtime_error("XServer: " + failure + (out.empty() ? "" : "\nXvfb said:\n" + out));
    }
    if (log) std::fclose(log);

    pid_ = pid;
    display_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        oldDisplay_ = old;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer() {
    if (hadDisplay_)
        ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    if (pid_ > 0) stop(pid_);
}

void XServerEnvironment::SetUp() {
    try {
        server_ = new XServer();
    } catch (const std::exception& e) {
        // Not FAIL(): GoogleTest would then report every test as skipped, which CTest
        // counts as no failure at all.
        std::fprintf(stderr, "No X server for the X tests: %s\n", e.what());
        std::fflush(stderr);
        std::exit(1);
    }
}

void XServerEnvironment::TearDown() {
    delete server_;
    server_ = nullptr;
}

::testing::Environment* installXServerEnvironment() {
    return ::testing::AddGlobalTestEnvironment(new XServerEnvironment);
}

}  // namespace oeqtest
