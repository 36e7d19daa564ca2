#include "dsp/halfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/dsp/dsp_test_util.h"

namespace {

// Kernel magnitude in dB at a fraction r of the internal rate.
double kernelDb(double r) {
    const std::vector<double>& h = oeq::halfband();
    std::complex<double> sum = 0.0;
    for (int i = 0; i < oeq::HALFBAND_TAPS; ++i) sum += h[i] * std::polar(1.0, -2.0 * oeqtest::PI * r * i);
    return oeqtest::db(std::abs(sum));
}

TEST(Halfband, Taps) {
    const std::vector<double>& h = oeq::halfband();
    ASSERT_EQ(h.size(), 127u);
    EXPECT_EQ(&h, &oeq::halfband());  // built once, shared

    EXPECT_NEAR(h[62], 0.31797, 5e-6);
    EXPECT_NEAR(h[60], -0.10509, 5e-6);
    EXPECT_NEAR(h[0], -4.62e-6, 5e-9);
    EXPECT_NEAR(h[63], 0.5000008, 5e-8);

    double total = 0.0, even = 0.0;
    for (int i = 0; i < 127; ++i) {
        EXPECT_EQ(h[i], h[126 - i]) << i;
        total += h[i];
        if (i % 2 == 0) {
            even += h[i];
        } else if (i != 63) {
            EXPECT_LT(std::fabs(h[i]), 1e-16) << i;
        }
    }
    EXPECT_NEAR(total, 1.0, 1e-14);
    EXPECT_NEAR(even, 0.4999992, 5e-8);
}

TEST(Halfband, Magnitude) {
    const struct {
        double r, want, tol;
    } rows[] = {{0.23, -0.011, 0.0005}, {0.25, -6.02, 0.005}, {0.265, -34.6, 0.05}, {0.27, -58.0, 0.5}};
    for (const auto& row : rows) EXPECT_NEAR(kernelDb(row.r), row.want, row.tol) << row.r;

    // Pass band up to 0.45 × host rate; the ripple peaks at 0.000247 dB near 0.2223.
    for (double r = 0.0; r <= 0.225; r += 0.0005) EXPECT_LT(std::fabs(kernelDb(r)), 0.00025) << r;
    // Stop band: the upsampler's image of a tone below 0.44 × host rate falls at or above
    // 0.28 of the internal rate, and so does anything the decimator would fold back.
    for (double r = 0.28; r <= 0.5; r += 0.001) EXPECT_LT(kernelDb(r), -92.0) << r;
}

}  // namespace
