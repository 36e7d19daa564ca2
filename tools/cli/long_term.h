#pragma once
// A sound file's long-term spectra before and after the plug-in as set: what `analyse`
// prints and what `snapshot --analyse` paints.

#include <cstdint>
#include <string>

#include "dsp/spectrum.h"
#include "host/instance.h"

namespace oeqcli {

struct LongTerm {
    oeq::Spectrum before, after;
    int64_t nonFinite;  // input samples the plug-in took as silence
};

// The whole file (the mean of its channels) as it is and as the plug-in plays it, the output
// aligned with the input (the latency left out, as render --align does) so that both spectra
// cover the same stretch of the music, each averaged over the file. `inst` is set already.
// A runtime failure when the file cannot be read or is shorter than one analysis frame.
LongTerm analyseFile(oeqhost::Instance& inst, const std::string& path);

}  // namespace oeqcli
