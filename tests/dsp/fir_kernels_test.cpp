// The convolver's kernels, each variant against its plain twin over a table of sizes, with
// guard zones around every buffer that catch a read or write past either end.
#include "dsp/fir_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "tests/dsp/dsp_test_util.h"

namespace {

constexpr int GUARD = 16;
constexpr float SENTINEL = 1234.5f;

// n random values between guard zones. A kernel that reads a guard takes in 1234.5 and
// shows it in its result; one that writes there spoils the sentinel.
struct Guarded {
    std::vector<float> v;
    Guarded(int n, std::mt19937& rng) : v(n + 2 * GUARD, SENTINEL) {
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 0; i < n; ++i) v[GUARD + i] = d(rng);
    }
    float* data() { return v.data() + GUARD; }
    bool intact(int n) const {
        for (int i = 0; i < GUARD; ++i)
            if (v[i] != SENTINEL || v[GUARD + n + i] != SENTINEL) return false;
        return true;
    }
};

std::string dump(const float* a, const float* b, int n) {
    std::ostringstream s;
    for (int i = 0; i < n; ++i) s << i << ": " << a[i] << " " << b[i] << "\n";
    return s.str();
}

void plainCmadd(float* yr, float* yi, const float* xr, const float* xi, const float* hr, const float* hi, int parts,
                int stride, int n) {
    for (int k = 0; k < n; ++k)
        for (int p = 0; p < parts; ++p) {
            const int o = p * stride + k;
            yr[k] += xr[o] * hr[o] - xi[o] * hi[o];
            yi[k] += xr[o] * hi[o] + xi[o] * hr[o];
        }
}

void plainFir(const float* h, int taps, const float* x, int n, float* out) {
    for (int j = 0; j < n; ++j) {
        float s = 0.0f;
        for (int m = 0; m < taps; ++m) s += h[m] * x[j + m];
        out[j] = s;
    }
}

// Sums of products of values up to 1: the variants may reassociate and fuse, so they agree
// to a few float roundings per term.
void expectClose(const float* fast, const float* plain, int n, int terms) {
    const float tol = 4e-7f * terms;
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(fast[i], plain[i], tol) << "at " << i << "\n" << dump(fast, plain, n);
}

TEST(FirKernels, ComplexMultiplyAddMatchesPlainTwin) {
    const int sizes[] = {0, 8, 16, 24, 32, 40, 56, 264, 2056};
    const int partsRows[] = {1, 2, 3, 7};
    std::mt19937 rng(3);
    for (oeq::Isa isa : oeqtest::variants()) {
        oeqtest::IsaScope scope(isa);
        const oeq::fir::Table& t = oeq::fir::active();
        for (int parts : partsRows)
            for (int n : sizes) {
                SCOPED_TRACE(std::string(oeqtest::nameOf(isa)) + ", " + std::to_string(parts) + " parts, n " +
                             std::to_string(n));
                // The partitions sit a stride apart with the stride larger than n, as the
                // convolver's padded spectra do; the gaps hold sentinels too.
                const int stride = n + 8, span = parts * stride;
                Guarded xr(span, rng), xi(span, rng), hr(span, rng), hi(span, rng), yr(n, rng), yi(n, rng);
                for (Guarded* g : {&xr, &xi, &hr, &hi})
                    for (int p = 0; p < parts; ++p) std::fill_n(g->data() + p * stride + n, 8, SENTINEL);
                std::vector<float> wr(yr.data(), yr.data() + n), wi(yi.data(), yi.data() + n);
                t.cmadd(yr.data(), yi.data(), xr.data(), xi.data(), hr.data(), hi.data(), parts, stride, n);
                plainCmadd(wr.data(), wi.data(), xr.data(), xi.data(), hr.data(), hi.data(), parts, stride, n);
                EXPECT_TRUE(yr.intact(n) && yi.intact(n));
                EXPECT_TRUE(xr.intact(span) && hi.intact(span));
                expectClose(yr.data(), wr.data(), n, 2 * parts + 1);
                expectClose(yi.data(), wi.data(), n, 2 * parts + 1);
            }
    }
}

TEST(FirKernels, TimeDomainFirMatchesPlainTwin) {
    std::vector<int> sizes;
    for (int n = 0; n <= 16; ++n) sizes.push_back(n);
    for (int n : {31, 32, 33, 64, 79, 95, 256}) sizes.push_back(n);
    const int tapRows[] = {1, 7, 64, 256};
    std::mt19937 rng(5);
    for (oeq::Isa isa : oeqtest::variants()) {
        oeqtest::IsaScope scope(isa);
        const oeq::fir::Table& t = oeq::fir::active();
        for (int taps : tapRows)
            for (int n : sizes) {
                SCOPED_TRACE(std::string(oeqtest::nameOf(isa)) + ", " + std::to_string(taps) + " taps, n " +
                             std::to_string(n));
                const int reach = n + taps - 1;
                Guarded h(taps, rng), x(reach, rng), out(n, rng);
                std::vector<float> want(n);
                t.fir(h.data(), taps, x.data(), n, out.data());
                plainFir(h.data(), taps, x.data(), n, want.data());
                EXPECT_TRUE(out.intact(n) && h.intact(taps) && x.intact(reach));
                expectClose(out.data(), want.data(), n, taps);
            }
    }
}

}  // namespace
