// The tone match's fitting function itself, without files or a plug-in.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/match.h"
#include "dsp/response.h"
#include "dsp/spectrum.h"

namespace {

// A flat mix and a reference that is the mix through a setting's response: the levels the
// analysis would give, at its own band centres.
oeq::MatchRequest requestToward(const oeq::Setting& s) {
    oeq::MatchRequest r;
    const std::vector<double> hz = oeq::Spectrum::sixthOctaveCentres(20.0, 20000.0);
    std::vector<double> db(hz.size());
    oeq::responseAt(s, hz.data(), static_cast<int>(hz.size()), db.data());
    r.mix[0] = {hz, std::vector<double>(hz.size(), -30.0)};
    r.reference[0] = {hz, std::vector<double>(hz.size(), -30.0)};
    for (size_t b = 0; b < hz.size(); ++b) r.reference[0].db[b] += db[b];
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) r.values[id] = oeq::PD[id].def;
    return r;
}

// A cancel ends the fit at once and says so; the values are the start, never half a fit.
TEST(MatchTone, CancelEndsTheFitAtOnce) {
    oeq::Setting s;
    s.gain[2] = 0.4;
    s.freq[1] = 0.7;
    oeq::MatchRequest r = requestToward(s);
    std::atomic<bool> cancel{true};
    r.cancel = &cancel;
    const oeq::MatchResult m = oeq::matchTone(r);
    EXPECT_TRUE(m.cancelled);
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) EXPECT_EQ(m.values[id], r.values[id]) << id;
    cancel = false;
    const oeq::MatchResult full = oeq::matchTone(r);
    EXPECT_FALSE(full.cancelled);
    EXPECT_LT(full.rmsAfter[0], 0.2 * full.rmsBefore[0]);
}

// Levels from different analyses cannot be compared band by band: refused, not guessed at.
TEST(MatchTone, RefusesLevelsOfDifferentBands) {
    oeq::MatchRequest r = requestToward(oeq::Setting{});
    r.reference[0].hz.pop_back();
    r.reference[0].db.pop_back();
    EXPECT_THROW(oeq::matchTone(r), std::invalid_argument);
}

}  // namespace
