#pragma once
// A one-line progress bar for the commands that run through whole sound files. Only a person
// watching gets it: it is drawn on a terminal, and only once a run has taken a second, so a
// short run, a redirected stderr and the tests see nothing of it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace oeqcli {

// The bar's line: "rendering [##########..............................]  25%", or with a
// note, that note where the percentage stands.
std::string progressLine(const std::string& label, int64_t done, int64_t total, const std::string& note = "");

class Progress {
public:
    using Clock = std::function<double()>;  // seconds, never going back
    // How long a run goes before its bar shows.
    static constexpr double DELAY = 1.0;

    // On stderr when it is a terminal. `total` is the work in the caller's units, 0 when
    // unknown, which shows no bar.
    Progress(std::string label, int64_t total);
    // On `to` when it is a terminal, with the time from `now`.
    Progress(std::string label, int64_t total, std::FILE* to, Clock now);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int64_t done);
    void advance(int64_t n) { update(done_ + n); }
    // The rest of the run is work the bar cannot measure: `text` replaces the percentage.
    void note(const std::string& text);
    // Draws the bar if it is due and not drawn yet: for a caller that waits on other work.
    void refresh() { update(done_); }
    // Erases the bar, for what the command prints next; it draws nothing more.
    void finish();

private:
    std::string label_;
    int64_t total_;
    std::FILE* to_;
    Clock now_;
    double start_ = 0;
    bool on_;
    int64_t done_ = 0;
    int shownPercent_ = -1;
    std::string note_, shown_;
};

}  // namespace oeqcli
