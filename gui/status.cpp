#include "gui/status.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/numtext.h"

namespace oeqgui {

namespace {

const char SEPARATOR[] = " \xC2\xB7 ";  // space, middle dot, space
// The CPU figure alone is republished every this many ticks (about half a second).
constexpr int STATUS_REFRESH_TICKS = 15;

}  // namespace

double shownLoudness(double lu) { return std::round(lu * 10.0) / 10.0 + 0.0; }

std::string loudnessText(double lu) {
    char text[32];
    oeq::formatNumbers(text, sizeof text, "%+.1f LU", shownLoudness(lu));
    return text;
}

std::string statusLine(const StatusFigures& f) {
    char rate[160] = "";
    if (f.rateKnown) oeq::formatNumbers(rate, sizeof rate, "%s%.0f Hz", SEPARATOR, f.sampleRate);
    std::string loudness;
    if (std::isfinite(f.loudnessChange)) loudness = std::string(SEPARATOR) + "EQ: " + loudnessText(f.loudnessChange);
    // The linear engine's latency in milliseconds, which its switch leaves to this line.
    char mode[64] = "";
    if (f.linear && f.latency > 0.0)
        oeq::formatNumbers(mode, sizeof mode, "linear phase %.0f ms", f.latency * 1000.0);
    else
        std::snprintf(mode, sizeof mode, "%s", f.linear ? "linear phase" : f.oversampled ? "2x internal rate" : "1x");
    char text[200];
    oeq::formatNumbers(text, sizeof text, "CPU %.1f %% of one core%s%s%s%s%s", f.cpuShare * 100.0, SEPARATOR, mode, rate,
                       f.idle ? " \xC2\xB7 idle (silent input)" : "", loudness.c_str());
    return text;
}

void publishStatus(const StatusFigures& f, std::string& text, std::string& tail, int32_t& age) {
    const std::string line = statusLine(f);
    // The line without its two measured figures, which change a little at every tick.
    StatusFigures steady = f;
    steady.cpuShare = 0.0;
    if (std::isfinite(steady.loudnessChange)) steady.loudnessChange = 0.0;
    const std::string lineTail = statusLine(steady);
    ++age;
    if (age >= STATUS_REFRESH_TICKS || lineTail != tail || text.empty()) {
        age = 0;
        tail = lineTail;
        text = line;
    }
}

}  // namespace oeqgui
