#pragma once
// A sound file's long-term spectra before and after the plug-in as set: what `analyse`
// prints and what `snapshot --analyse` paints.

#include <cstdint>
#include <memory>
#include <string>

#include "core/editions.h"
#include "dsp/spectrum.h"
#include "host/instance.h"
#include "tools/cli/progress.h"

namespace oeqcli {

struct LongTerm {
    // The mean of the channels; with two control sets, the first's half: the mid (L + R) / 2,
    // or the left channel.
    oeq::Spectrum before, after;
    // With two control sets, the second's half: the side (L - R) / 2, or the right channel.
    std::unique_ptr<oeq::Spectrum> secondBefore, secondAfter;
    int64_t nonFinite;  // input samples the plug-in took as silence
};

// The whole file as it is and as the plug-in plays it, the output aligned with the input (the
// latency left out, as render --align does) so that both spectra cover the same stretch of the
// music, each averaged over the file. `inst` is the edition's, set already; `progress` advances
// by the frames read. A runtime failure when the file cannot be read or is shorter than one
// analysis frame.
LongTerm analyseFile(oeqhost::Instance& inst, const std::string& path, const oeq::Edition& edition, Progress& progress);

// A sound file's own long-term spectra, without the plug-in, at the file's rate: the first
// half (the mean of the channels, the mid or the left) and, for an edition with two control
// sets, the second (the side or the right). The failures of analyseFile.
struct FileSpectra {
    std::unique_ptr<oeq::Spectrum> first, second;
    int64_t nonFinite = 0;
};
FileSpectra analyseFileAlone(const std::string& path, const oeq::Edition& edition, Progress& progress);

}  // namespace oeqcli
