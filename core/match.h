// The tone match: the setting of an edition's own controls that best turns a mix's long-term
// spectrum into a reference's. It answers with the five bands of the panel, a setting an
// engineer can read, tweak and recall, not a curve of many free bands; each control set of an
// edition (mid and side, left and right) is matched on its own half of the signal.
#pragma once

#include <atomic>
#include <vector>

#include "core/editions.h"
#include "core/params.h"

namespace oeq {

class Spectrum;

// One half of a signal's long-term spectrum (the mean of a stereo pair, its mid or side, or one
// channel): band levels in dBFS at the analyser's 1/6-octave centres from 20 Hz to 20 kHz.
struct BandLevels {
    std::vector<double> hz, db;
};
BandLevels bandLevels(const Spectrum& s);

struct MatchRequest {
    const Edition* edition = &STEREO_EDITION;
    // Per control set: the first set's half, and for an edition with two the second's.
    BandLevels mix[2], reference[2];
    // How far to go, 0 to 1: the target difference is scaled by it.
    double amount = 1.0;
    // The setting to start from: controls marked in `keep` stay at these values, and so do
    // the output level and Listen, which the match never moves.
    double values[MAX_PARAMS] = {};
    bool keep[MAX_PARAMS] = {};
    // Set from another thread to end a fit early (an editor closing): the result then says
    // `cancelled` and holds the starting values.
    const std::atomic<bool>* cancel = nullptr;
};

struct MatchResult {
    bool cancelled = false;
    double values[MAX_PARAMS] = {};
    // The reference's broadband level above the mix's (100 Hz to 10 kHz): level is not tone,
    // so the match leaves it to the user.
    double levelDb = 0.0;
    // Per control set, the weighted rms of the smoothed difference over the fitted range,
    // before the setting and after it, in dB.
    double rmsBefore[2] = {}, rmsAfter[2] = {};
    // Per control set, every fitted band: its centre, the (scaled) target and the setting's
    // response there.
    struct Point {
        double hz, target, fitted;
    };
    std::vector<Point> points[2];
};

// Deterministic: the same request gives the same setting, bit for bit. Throws
// std::invalid_argument when the levels do not come from the same analysis bands.
MatchResult matchTone(const MatchRequest& request);

}  // namespace oeq
