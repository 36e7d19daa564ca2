#include "gui/status.h"

#include <cstdio>
#include <cstring>

#include "core/numtext.h"

namespace oeqgui {

namespace {

const char SEPARATOR[] = " \xC2\xB7 ";  // space, middle dot, space
// The CPU figure alone is republished every this many ticks (about half a second).
constexpr int STATUS_REFRESH_TICKS = 15;

}  // namespace

std::string statusLine(const StatusFigures& f) {
    char rate[160] = "";
    if (f.rateKnown) oeq::formatNumbers(rate, sizeof rate, "%s%.0f Hz", SEPARATOR, f.sampleRate);
    char text[160];
    oeq::formatNumbers(text, sizeof text, "CPU %.1f %% of one core%s%s%s%s", f.cpuShare * 100.0, SEPARATOR,
                       f.linear ? "linear phase" : f.oversampled ? "2x internal rate" : "1x", rate,
                       f.idle ? " \xC2\xB7 idle (silent input)" : "");
    return text;
}

void publishStatus(const StatusFigures& f, std::string& text, std::string& tail, int32_t& age) {
    const std::string line = statusLine(f);
    const size_t cut = line.find(SEPARATOR);
    const std::string lineTail = cut == std::string::npos ? std::string() : line.substr(cut);
    ++age;
    if (age >= STATUS_REFRESH_TICKS || lineTail != tail || text.empty()) {
        age = 0;
        tail = lineTail;
        text = line;
    }
}

}  // namespace oeqgui
