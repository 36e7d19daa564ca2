// The two ways an instance can equalize: as the unit does, minimum phase through the
// oversampled channels, or linear phase through the FIR engine, which keeps every band's
// phase shift out of the signal (and the stereo image still where mid and side are shaped
// apart) at the price of a latency and a pre-ring. Per instance, never a host parameter: a
// change moves the latency, which a host takes in only when it restarts the plug-in.
#pragma once

#include <cstddef>
#include <string>

namespace oeq {

enum class Phase : int { Analog = 0, Linear = 1 };

// The word the command line takes and the state saves: "analog" or "linear".
const char* phaseName(Phase p);
// The mode a word names, in any case; false for any other word.
bool phaseByName(const char* word, Phase& p);

// Host samples of latency a mode has at a host rate: the oversampler's 63 below 80 kHz (0
// above) in the analog mode, half the FIR kernel in the linear one.
unsigned latencyOf(Phase p, double rate);

// The state's line for the mode: nothing in the analog mode, so that such a state is what it
// always was; "phase linear\n" otherwise, a line without "=" that older readers skip.
// Returns the length written (terminated; 0 when it does not fit).
size_t formatPhaseLine(Phase p, char* buf, size_t size);
// The line for either mode ("phase analog\n" too), to append to a state text: the last one
// counts.
std::string phaseLine(Phase p);
// The mode a state text holds: the last "phase WORD" line's, the analog mode when there is
// none or its word is not a mode's.
Phase parsePhaseLine(const char* text, size_t len);

}  // namespace oeq
