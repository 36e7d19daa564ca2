// The plotted response against the reference points of the analog prototypes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/response.h"
#include "host/host.h"
#include "internal.h"

namespace {

TEST(Curves, ReferencePoints) {
    oeqhost::Host host;
    // params pairs a parameter id with its value; points pairs a curve index with the expected
    // level in dB.
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> params;
        std::vector<std::pair<int, double>> points;  // index → dB
    };
    const Case cases[] = {
        {"neutral", {}, {{0, 0}, {40, 0}, {79, 0}, {120, 0}, {159, 0}}},
        {"Mid 2 +12 dB", {{5, 5}}, {{0, 0.2094}, {79, 9.8545}, {159, 0.0312}}},
        {"20 kHz shelf +12 dB", {{11, 5}}, {{159, 6.0}, {148, 3.6321}, {0, 0.0}}},
        {"EQ off", {{5, 5}, {0, -5}, {13, 0}}, {{0, 0}, {79, 0}, {159, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalInstance inst(host.clap());
        for (auto [id, v] : c.params) inst.rec->core.values[id].store(v);
        // now starts as 200 entries of 5.0, so the checks below show responseCurves resizes it to
        // 160 and overwrites every point.
        std::vector<double> now(200, 5.0), flat;
        oeq::responseCurves(inst.rec->core.target(), now, flat);
        ASSERT_EQ(now.size(), 160u);
        ASSERT_EQ(flat, std::vector<double>(160, 0.0));
        // Reference values carry four decimals, hence the 5e-5 dB tolerance.
        for (auto [i, db] : c.points) EXPECT_NEAR(now[i], db, 5e-5) << "point " << i;
    }
    // responseFreq maps a curve index to its frequency; the last index, 159, lands exactly on 20
    // kHz.
    EXPECT_NEAR(oeq::responseFreq(79), 618.865, 1e-3);
    EXPECT_NEAR(oeq::responseFreq(148), 12401.746, 1e-3);
    EXPECT_DOUBLE_EQ(oeq::responseFreq(159), 20000.0);
}

// A cut is the mirror image of the boost, for bells and the shelf alike.
TEST(Curves, CutMirrorsBoost) {
    oeqhost::Host host;
    LocalInstance up(host.clap()), down(host.clap());
    // The five gain parameters, each set to 1.0, 1.7, 2.4, 3.1 and 3.8 in up and to the negated
    // value in down.
    const int gains[] = {0, 2, 5, 8, 11};
    for (int i = 0; i < 5; ++i) {
        up.rec->core.values[gains[i]].store(1.0 + i * 0.7);
        down.rec->core.values[gains[i]].store(-(1.0 + i * 0.7));
    }
    std::vector<double> a, b, flat;
    oeq::responseCurves(up.rec->core.target(), a, flat);
    oeq::responseCurves(down.rec->core.target(), b, flat);
    // At every one of the 160 points the boost and the cut must sum to zero within 1e-9 dB.
    for (int i = 0; i < 160; ++i) EXPECT_NEAR(a[i], -b[i], 1e-9) << i;
}

}  // namespace
