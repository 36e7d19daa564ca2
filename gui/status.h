// The editor's status line, the same in every plug-in format: the processing figures
// as one line of text, and the rule for when a new line is shown.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace oeqgui {

struct StatusFigures {
    double cpuShare = 0.0;    // filtering's share of real time, 0 … 1 and more
    bool oversampled = false;  // the filters run at twice the host rate
    bool rateKnown = false;   // a host may not tell its rate to an editor; then it is left out
    double sampleRate = 0.0;  // host rate in Hz
    bool idle = false;        // processing suspended on silent input
    // How much the setting changes loudness, in LU (the output's short-term loudness against
    // the input's); NaN while it is not known, and then left out.
    double loudnessChange = std::nan("");
    bool linear = false;  // the linear-phase engine plays, at the host rate
    double latency = 0.0;  // seconds it delays by; left out when not above 0
};

std::string statusLine(const StatusFigures& f);
// The loudness change as shown, one decimal and never a negative zero: what MATCH LEVEL takes
// off, so that the knob moves by what the user reads.
double shownLoudness(double lu);
// "+1.3 LU".
std::string loudnessText(double lu);

// The status line as shown, refreshed once per editor tick.
struct StatusShown {
    std::string text;
    std::string tail;  // the line without its measured figures
    int32_t age = 0;   // ticks since text was last replaced
};

// Replaces shown.text with the line for f when anything but its measured figures (CPU and
// loudness) changed or when it is empty, and otherwise every 15th tick only: the figures
// alone would flicker.
void publishStatus(const StatusFigures& f, std::string& text, std::string& tail, int32_t& age);
inline void publishStatus(const StatusFigures& f, StatusShown& shown) {
    publishStatus(f, shown.text, shown.tail, shown.age);
}

}  // namespace oeqgui
