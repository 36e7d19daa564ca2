#include "plugin/curves.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "dsp/bands.h"
#include "plugin/plugin.h"

double curveFreq(int i) { return 20.0 * std::pow(1000.0, i / double(CURVE_POINTS - 1)); }

void curves(Plugin* p, std::vector<double>& now, std::vector<double>& flat) {
    const oeq::Setting s = p->target();
    now.resize(CURVE_POINTS);
    flat.assign(CURVE_POINTS, 0.0);
    if (!s.on) {
        std::fill(now.begin(), now.end(), 0.0);
        return;
    }
    oeq::Band b[oeq::BAND_COUNT];
    oeq::bands(s, b);
    using C = std::complex<double>;
    for (int i = 0; i < CURVE_POINTS; ++i) {
        const double f = curveFreq(i);
        C h(1.0, 0.0);
        for (const oeq::Band& band : b) {
            const double g = std::pow(10.0, std::fabs(band.gain) / 20.0);
            const C sj(0.0, f / band.freq);
            C hb;
            if (band.type == oeq::BELL) {
                const C sq = sj / band.q;
                hb = 1.0 + (g - 1.0) * sq / (sj * sj + sq + 1.0);
            } else {
                const double rg = std::pow(10.0, std::fabs(band.gain) / 40.0);
                hb = (1.0 + rg * sj) / (1.0 + sj / rg);
            }
            // A cut is the exact reciprocal of the boost.
            if (band.gain < 0) hb = 1.0 / hb;
            h *= hb;
        }
        now[i] = 20.0 * std::log10(std::max(std::abs(h), 1e-12));
    }
}
