// The progress bar of the long commands: drawn on a terminal once a run has taken a second,
// in place, and erased at the end; nothing at all anywhere else.

#include <gtest/gtest.h>

#include "tools/cli/progress.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using oeqcli::Progress;
using oeqcli::progressLine;

TEST(Progress, TheLineShowsTheShareDoneOrANote) {
    const std::string hashes10(10, '#'), dots(30, '.');
    const struct {
        int64_t done, total;
        const char* note;
        std::string line;
    } rows[] = {
        {0, 1000, "", "rendering [" + std::string(40, '.') + "]   0%"},
        {250, 1000, "", "rendering [" + hashes10 + dots + "]  25%"},
        {999, 1000, "", "rendering [" + std::string(39, '#') + ".]  99%"},
        {1000, 1000, "", "rendering [" + std::string(40, '#') + "] 100%"},
        {1063, 1000, "", "rendering [" + std::string(40, '#') + "] 100%"},  // a tail beyond the count
        {-5, 1000, "", "rendering [" + std::string(40, '.') + "]   0%"},
        {250, 1000, "fitting", "rendering [" + hashes10 + dots + "] fitting"},
        // Ten hours of 192 kHz audio do not overflow the percentage.
        {6912000000LL, 13824000000LL, "", "rendering [" + std::string(20, '#') + std::string(20, '.') + "]  50%"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.done) + " of " + std::to_string(row.total));
        EXPECT_EQ(progressLine("rendering", row.done, row.total, row.note), row.line);
    }
}

// A pseudo-terminal, as a person's terminal looks to the program: the bar goes to its slave
// side, and the test reads what arrives at the master.
class Terminal {
public:
    Terminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave >= 0) slave_ = fdopen(slave, "w");
    }
    ~Terminal() {
        if (slave_) std::fclose(slave_);
        if (master_ >= 0) close(master_);
    }
    std::FILE* file() const { return slave_; }

    // What was written since the last call: a mark is written after it and everything before
    // the mark is read back, so that "nothing" is known without waiting for a timeout.
    std::string drain() {
        std::fputs("|", slave_);
        std::fflush(slave_);
        std::string got;
        char buf[512];
        while (got.empty() || got.back() != '|') {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) {
                ADD_FAILURE() << "the terminal sent no mark; read so far: " << got;
                return got;
            }
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<size_t>(n));
        }
        got.pop_back();
        return got;
    }

private:
    int master_ = -1;
    std::FILE* slave_ = nullptr;
};

TEST(Progress, OnATerminalTheBarShowsAfterASecondAndIsErasedAtTheEnd) {
    Terminal tty;
    ASSERT_NE(tty.file(), nullptr) << "no pseudo-terminal";
    ASSERT_TRUE(isatty(fileno(tty.file())));
    double now = 100.0;
    {
        Progress bar("analysing", 1000, tty.file(), [&now] { return now; });
        bar.advance(300);
        now = 100.0 + Progress::DELAY * 0.99;
        bar.advance(300);
        EXPECT_EQ(tty.drain(), "") << "a run shorter than the delay shows no bar";

        now = 100.0 + Progress::DELAY;
        bar.update(600);
        EXPECT_EQ(tty.drain(), "\r" + progressLine("analysing", 600, 1000));
        bar.update(605);
        now += 5;
        bar.refresh();
        EXPECT_EQ(tty.drain(), "") << "the same percentage is not drawn again";
        bar.update(1000);
        EXPECT_EQ(tty.drain(), "\r" + progressLine("analysing", 1000, 1000));
        bar.note("fitting");
        const std::string fitting = progressLine("analysing", 1000, 1000, "fitting");
        EXPECT_EQ(tty.drain(), "\r" + fitting);
        bar.finish();
        EXPECT_EQ(tty.drain(), "\r" + std::string(fitting.size(), ' ') + "\r");
        bar.update(500);
        bar.note("again");
    }
    EXPECT_EQ(tty.drain(), "") << "nothing after the end, not even from the destructor";

    // A command that fails on its way ends its bar by the destructor, before its message.
    now = 0;
    {
        Progress bar("rendering", 10, tty.file(), [&now] { return now; });
        now = Progress::DELAY;
        bar.update(1);
        tty.drain();
    }
    EXPECT_EQ(tty.drain(), "\r" + std::string(progressLine("rendering", 1, 10).size(), ' ') + "\r");
}

TEST(Progress, NothingIsDrawnOffATerminalOrWithoutALength) {
    std::FILE* pipeEnd = nullptr;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pipeEnd = fdopen(fds[1], "w");
    Terminal tty;
    ASSERT_NE(tty.file(), nullptr) << "no pseudo-terminal";
    double now = 0;
    const struct {
        const char* what;
        std::FILE* to;
        int64_t total;
    } rows[] = {{"a pipe", pipeEnd, 1000}, {"no file", nullptr, 1000}, {"a terminal, length unknown", tty.file(), 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Progress bar("rendering", row.total, row.to, [&now] { return now; });
        for (now = 0; now < 3 * Progress::DELAY; now += 0.25) bar.advance(100);
        bar.note("fitting");
        bar.finish();
    }
    std::fclose(pipeEnd);
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), 0) << "the pipe got something";
    close(fds[0]);
    EXPECT_EQ(tty.drain(), "");
}

}  // namespace
