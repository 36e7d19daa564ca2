/*
 * Evaluates each band's analog prototype at s = j·f/f0 and multiplies the five complex factors
 * before converting the magnitude to dB. responseCurve and responseCurves sample it at the
 * RESPONSE_POINTS log-spaced frequencies.
 */
#include "dsp/response.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "dsp/bands.h"

namespace oeq {

// i = 0 gives 20 Hz and i = 159 gives 20 · 1000 = 20 kHz.
double responseFreq(int i) { return 20.0 * std::pow(1000.0, i / double(RESPONSE_POINTS - 1)); }

void responseCurve(const Setting& s, double* db) {
    double hz[RESPONSE_POINTS];
    for (int i = 0; i < RESPONSE_POINTS; ++i) hz[i] = responseFreq(i);
    responseAt(s, hz, RESPONSE_POINTS, db);
}

void responseAt(const Setting& s, const double* hz, int n, double* db) {
    if (!s.on) {
        std::fill(db, db + n, 0.0);
        return;
    }
    Band b[BAND_COUNT];
    bands(s, b);
    using C = std::complex<double>;
    for (int i = 0; i < n; ++i) {
        const double f = hz[i];
        C h(1.0, 0.0);
        for (const Band& band : b) {
            const double g = std::pow(10.0, std::fabs(band.gain) / 20.0);
            const C sj(0.0, f / band.freq);
            C hb;
            if (band.type == BELL) {
                const C sq = sj / band.q;
                // At f = f0, sj² is −1, so the denominator equals sq and hb is exactly g: the full
                // gain at the centre.
                hb = 1.0 + (g - 1.0) * sq / (sj * sj + sq + 1.0);
            } else {
                // rg is the square root of the linear gain, so the shelf runs from 1 at DC to rg²
                // = g far above the corner; +6 dB gives rg ≈ 1.41 and a top of about 2.
                const double rg = std::pow(10.0, std::fabs(band.gain) / 40.0);
                hb = (1.0 + rg * sj) / (1.0 + sj / rg);
            }
            // A cut is the exact reciprocal of the boost.
            if (band.gain < 0) hb = 1.0 / hb;
            h *= hb;
        }
        // The 1e-12 magnitude floor is the −240 dB limit.
        db[i] = 20.0 * std::log10(std::max(std::abs(h), 1e-12));
    }
}

void responseCurves(const Setting& s, std::vector<double>& now, std::vector<double>& flat) {
    now.resize(RESPONSE_POINTS);
    flat.assign(RESPONSE_POINTS, 0.0);
    responseCurve(s, now.data());
}

}  // namespace oeq
