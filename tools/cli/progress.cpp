/*
 * Draws the progress bar. The constructor decides once whether it is on at all; update redraws
 * only after DELAY seconds and only when the percentage changes; note swaps the percentage for
 * text; finish erases the line and turns the bar off for good.
 */
#include "tools/cli/progress.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace oeqcli {

namespace {

constexpr int WIDTH = 40;

int percent(int64_t done, int64_t total) {
    if (total <= 0 || done <= 0) return 0;
    // Rounds down and clamps: 250 of 1000 gives 25, and 1200 of 1000 gives 100.
    return done >= total ? 100 : static_cast<int>(done * 100 / total);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string progressLine(const std::string& label, int64_t done, int64_t total, const std::string& note) {
    // At 25% a width of 40 gives 25 * 40 / 100 = 10 filled cells.
    const int pct = percent(done, total), filled = pct * WIDTH / 100;
    char tail[8];
    std::snprintf(tail, sizeof tail, "%3d%%", pct);
    return label + " [" + std::string(filled, '#') + std::string(WIDTH - filled, '.') + "] " + (note.empty() ? tail : note);
}

Progress::Progress(std::string label, int64_t total) : Progress(std::move(label), total, stderr, steadySeconds) {}

Progress::Progress(std::string label, int64_t total, std::FILE* to, Clock now)
    : label_(std::move(label)), total_(total), to_(to), now_(std::move(now)), on_(total > 0 && to && isatty(fileno(to))) {
    if (on_) start_ = now_();
}

void Progress::update(int64_t done) {
    done_ = done;
    if (!on_) return;
    // Until something is drawn, nothing shows before DELAY has passed. Once a line is shown, the
    // time is no longer checked.
    if (shown_.empty() && now_() - start_ < DELAY) return;
    const int pct = percent(done_, total_);
    if (!shown_.empty() && pct == shownPercent_) return;
    shownPercent_ = pct;
    const std::string line = progressLine(label_, done_, total_, note_);
    // A shorter line than the last leaves no end of it behind.
    const size_t pad = shown_.size() > line.size() ? shown_.size() - line.size() : 0;
    std::fprintf(to_, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
    std::fflush(to_);
    shown_ = line;
}

void Progress::note(const std::string& text) {
    note_ = text;
    shownPercent_ = -1;  // the line changes even where the percentage does not
    update(done_);
}

void Progress::finish() {
    if (!shown_.empty()) {
        // Overwrites the line with spaces and returns to its start, so the next output begins on a
        // clean line.
        std::fprintf(to_, "\r%s\r", std::string(shown_.size(), ' ').c_str());
        std::fflush(to_);
        shown_.clear();
    }
    on_ = false;
}

}  // namespace oeqcli
