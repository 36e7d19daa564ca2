#include "core/match.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "dsp/controls.h"
#include "dsp/response.h"
#include "dsp/spectrum.h"

namespace oeq {

BandLevels bandLevels(const Spectrum& s) {
    BandLevels l;
    l.hz = Spectrum::sixthOctaveCentres(20.0, 20000.0);
    for (double f : l.hz) l.db.push_back(s.bandDb(f));
    return l;
}

namespace {

// Where the tone is fitted, and where the broadband level is measured.
constexpr double FIT_LO = 30.0, FIT_HI = 16000.0;
constexpr double LEVEL_LO = 100.0, LEVEL_HI = 10000.0;
// A band counts fully while both files have signal within 40 dB of the loudest band they
// share, and not at all 60 dB below it or near digital silence: beyond the music's bandwidth
// a band says nothing about its tone.
constexpr double FULL_WEIGHT_BELOW_PEAK = 40.0, NO_WEIGHT_BELOW_PEAK = 60.0, SILENCE_DB = -120.0;
// Among settings that fit alike, the one with the smaller gains: a cost per dB² that shrinks
// a real boost by a fraction of a percent, but keeps two big bells from cancelling each other
// into a setting nobody can read.
constexpr double GAIN_COST = 1e-4;
constexpr int SLOTS = 11;  // the continuous controls of a set: five gains, three Q, three frequencies

double power(double db) { return std::pow(10.0, db / 10.0); }

std::vector<double> weightsOf(const BandLevels& mix, const std::vector<double>& ref) {
    const size_t n = mix.hz.size();
    std::vector<double> shared(n), w(n, 0.0);
    double peak = -1e300;
    for (size_t b = 0; b < n; ++b) {
        shared[b] = std::min(mix.db[b], ref[b]);
        if (mix.hz[b] >= FIT_LO && mix.hz[b] <= FIT_HI) peak = std::max(peak, shared[b]);
    }
    for (size_t b = 0; b < n; ++b) {
        if (!(shared[b] > SILENCE_DB)) continue;
        const double above = shared[b] - (peak - NO_WEIGHT_BELOW_PEAK);
        w[b] = std::clamp(above / (NO_WEIGHT_BELOW_PEAK - FULL_WEIGHT_BELOW_PEAK), 0.0, 1.0);
    }
    return w;
}

// A set's continuous controls in normalised form (Setting's fields), by slot, and the role
// of the knob behind each.
double* slot(Setting& s, int k) { return k < 5 ? &s.gain[k] : k < 8 ? &s.q[k - 5] : &s.freq[k - 8]; }
int slotRole(int k) { return k < 5 ? gainRole(k) : k < 8 ? midQRole(k - 5) : midFreqRole(k - 8); }
double lowerOf(int k) { return k < 5 ? -1.0 : 0.0; }

// The knob position (normalised) of the gain law that gives `db` at `range`.
double gainPosition(double db, int range) {
    double a = -1.0, b = 1.0;
    for (int i = 0; i < 80; ++i) {
        const double m = 0.5 * (a + b);
        (gainDb(m, range) < db ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// The normalised mid frequency knob that puts band k at f.
double freqPosition(int k, double f) {
    double a = 0.0, b = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double m = 0.5 * (a + b);
        (midFreq(k, m) < f ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// One control set's fit: the bands that count, the target there, and the controls it moves.
struct SetFit {
    const std::atomic<bool>* cancel = nullptr;
    nlopt_opt running = nullptr;  // the search under way, which a cancel stops
    std::vector<double> hz, target, weight, response;
    double weightSum = 0.0;
    Setting base;  // the fixed part: kept values, the two selectors and the range
    int free[SLOTS] = {};
    int nFree = 0;
};

double misfit(const SetFit& f, const Setting& s, std::vector<double>& response) {
    responseAt(s, f.hz.data(), static_cast<int>(f.hz.size()), response.data());
    double e = 0.0;
    for (size_t b = 0; b < f.hz.size(); ++b) {
        const double d = response[b] - f.target[b];
        e += f.weight[b] * d * d;
    }
    double cost = 0.0;
    for (int k = 0; k < 5; ++k) {
        const double db = gainDb(s.gain[k], s.range);
        cost += db * db;
    }
    return e / f.weightSum + GAIN_COST * cost;
}

bool cancelled(const SetFit& f) { return f.cancel && f.cancel->load(std::memory_order_relaxed); }

double objective(unsigned n, const double* x, double*, void* data) {
    SetFit& f = *static_cast<SetFit*>(data);
    if (cancelled(f) && f.running) nlopt_force_stop(f.running);
    Setting s = f.base;
    for (unsigned i = 0; i < n; ++i) *slot(s, f.free[i]) = x[i];
    return misfit(f, s, f.response);
}

// A local search from `start` over the free controls; returns the misfit it reached.
double refine(SetFit& f, Setting& s) {
    if (f.nFree == 0) return misfit(f, s, f.response);
    std::vector<double> x(f.nFree), lo(f.nFree), hi(f.nFree, 1.0);
    for (int i = 0; i < f.nFree; ++i) {
        x[i] = *slot(s, f.free[i]);
        lo[i] = lowerOf(f.free[i]);
    }
    nlopt_opt o = nlopt_create(f.nFree >= 2 ? NLOPT_LN_BOBYQA : NLOPT_LN_COBYLA, static_cast<unsigned>(f.nFree));
    if (!o) throw std::bad_alloc();
    nlopt_set_lower_bounds(o, lo.data());
    nlopt_set_upper_bounds(o, hi.data());
    nlopt_set_min_objective(o, objective, &f);
    nlopt_set_xtol_rel(o, 1e-6);
    nlopt_set_ftol_abs(o, 1e-10);
    nlopt_set_maxeval(o, 3000);
    double value = 0.0;
    f.running = o;
    const nlopt_result r = nlopt_optimize(o, x.data(), &value);
    f.running = nullptr;
    nlopt_destroy(o);
    if (r < 0) value = objective(static_cast<unsigned>(f.nFree), x.data(), nullptr, &f);  // the point it reached
    for (int i = 0; i < f.nFree; ++i) *slot(s, f.free[i]) = x[i];
    return value;
}

// A start aimed at the target: each free mid band where the target stands furthest from flat
// within its reach and away from the bands already placed, with the target's gain there; the
// low and high gains at the target near their frequencies.
Setting aimedStart(const SetFit& f, const Setting& base, const bool (&isFree)[SLOTS]) {
    Setting s = base;
    auto targetNear = [&](double hz) {
        size_t best = 0;
        for (size_t b = 1; b < f.hz.size(); ++b)
            if (std::fabs(std::log(f.hz[b] / hz)) < std::fabs(std::log(f.hz[best] / hz))) best = b;
        return f.target[best];
    };
    auto setGain = [&](int k, double db) {
        if (isFree[k]) s.gain[k] = gainPosition(std::clamp(db, -RANGE_DB[s.range], RANGE_DB[s.range]), s.range);
    };
    setGain(0, targetNear(lowFreq(s.low)));
    setGain(4, targetNear(s.high == 0 ? 16000.0 : highFreq(s.high)));
    std::vector<double> placed;
    for (int k = 0; k < 3; ++k) {
        if (!isFree[8 + k]) continue;
        size_t best = f.hz.size();
        for (size_t b = 0; b < f.hz.size(); ++b) {
            if (f.hz[b] < MID_LO[k] || f.hz[b] > MID_HI[k]) continue;
            bool near = false;
            for (double p : placed) near = near || std::fabs(std::log2(f.hz[b] / p)) < 2.0 / 3.0;
            if (near) continue;
            if (best == f.hz.size() || std::fabs(f.target[b]) * f.weight[b] > std::fabs(f.target[best]) * f.weight[best])
                best = b;
        }
        if (best == f.hz.size()) continue;
        placed.push_back(f.hz[best]);
        s.freq[k] = freqPosition(k, f.hz[best]);
        setGain(1 + k, f.target[best]);
    }
    return s;
}

// The 1/6-octave difference smoothed to about a third of an octave, each band weighted by its
// signal.
std::vector<double> smoothed(const std::vector<double>& d, const std::vector<double>& w) {
    std::vector<double> out(d.size());
    for (size_t b = 0; b < d.size(); ++b) {
        double sum = 0.0, weight = 0.0;
        for (int j = -1; j <= 1; ++j) {
            const long i = static_cast<long>(b) + j;
            if (i < 0 || i >= static_cast<long>(d.size())) continue;
            const double c = (j == 0 ? 1.0 : 0.5) * w[i];
            sum += c * d[i];
            weight += c;
        }
        out[b] = weight > 0.0 ? sum / weight : d[b];
    }
    return out;
}

bool sameBands(const BandLevels& a, const BandLevels& b) {
    return a.hz == b.hz && a.db.size() == a.hz.size() && b.db.size() == b.hz.size() && !a.hz.empty();
}


// Level is not tone: the broadband difference of the whole signal (both halves' power), in dB
// of the reference over the mix, weighted as the fit weighs the bands.
double levelDifference(const MatchRequest& req) {
    const int sets = req.edition->sets;
    const std::vector<double>& hz = req.mix[0].hz;
    const size_t n = hz.size();
    BandLevels mixTotal{hz, std::vector<double>(n)};
    std::vector<double> refTotal(n);
    for (size_t b = 0; b < n; ++b) {
        double pm = 0.0, pr = 0.0;
        for (int k = 0; k < sets; ++k) pm += power(req.mix[k].db[b]), pr += power(req.reference[k].db[b]);
        mixTotal.db[b] = 10.0 * std::log10(std::max(pm, 1e-30));
        refTotal[b] = 10.0 * std::log10(std::max(pr, 1e-30));
    }
    const std::vector<double> wTotal = weightsOf(mixTotal, refTotal);
    double levelSum = 0.0, levelWeight = 0.0;
    for (size_t b = 0; b < n; ++b)
        if (hz[b] >= LEVEL_LO && hz[b] <= LEVEL_HI) {
            levelSum += wTotal[b] * (refTotal[b] - mixTotal.db[b]);
            levelWeight += wTotal[b];
        }
    return levelWeight > 0.0 ? levelSum / levelWeight : 0.0;
}

// A kept gain that is not at 0 dB means what it shows only at the range it was set at, so the
// range stays then too.
bool rangeIsHeld(const MatchRequest& req) {
    const Edition& e = *req.edition;
    bool held = req.keep[P_RANGE];
    for (int k = 0; k < e.sets; ++k)
        for (int band = 0; band < 5; ++band) {
            const int id = e.idOf(gainRole(band), k);
            held = held || (req.keep[id] && req.values[id] != 0.0);
        }
    return held;
}

// One control set's fit: the bands it was fitted over with their whole (unscaled) target and
// weight, and the best setting over every position of the switches it may move.
struct SetMatch {
    Setting best;
    std::vector<double> hz, target, weight;
    bool fitted = false;
    bool cancelled = false;
};

SetMatch matchSet(const MatchRequest& req, int k, double levelDb, int fitRange, bool rangeHeld, double amount) {
    const Edition& e = *req.edition;
    const std::vector<double>& hz = req.mix[0].hz;
    const size_t n = hz.size();
    SetMatch out;
    std::vector<double> d(n);
    const std::vector<double> w = weightsOf(req.mix[k], req.reference[k].db);
    for (size_t b = 0; b < n; ++b) d[b] = req.reference[k].db[b] - req.mix[k].db[b] - levelDb;
    const std::vector<double> ds = smoothed(d, w);

    SetFit f;
    f.cancel = req.cancel;
    for (size_t b = 0; b < n; ++b) {
        if (hz[b] < FIT_LO || hz[b] > FIT_HI || w[b] <= 0.0) continue;
        f.hz.push_back(hz[b]);
        f.target.push_back(amount * ds[b]);
        f.weight.push_back(w[b]);
        out.hz.push_back(hz[b]);
        out.target.push_back(ds[b]);
        out.weight.push_back(w[b]);
        f.weightSum += w[b];
    }
    f.response.resize(f.hz.size());
    double v[MAX_PARAMS];
    std::copy(req.values, req.values + MAX_PARAMS, v);
    const bool onKept = req.keep[e.idOf(P_EQ_ON, k)];
    if (!onKept) v[e.idOf(P_EQ_ON, k)] = 1.0;
    Setting base = settingFromValues(v, k);
    base.range = fitRange;
    out.best = base;
    if (f.hz.empty() || !base.on) return out;  // nothing to fit, or a set kept out

    // Which continuous controls move; a kept gain keeps its dB.
    bool isFree[SLOTS];
    for (int i = 0; i < SLOTS; ++i) {
        isFree[i] = !req.keep[e.idOf(slotRole(i), k)];
        if (isFree[i]) f.free[f.nFree++] = i;
        else if (i < 5 && !rangeHeld) base.gain[i] = 0.0;  // held at 0 dB, as it is
    }
    // Every combination of the two switches the match may move. A band kept at 0 dB keeps its
    // switch as well: there is nothing for it to choose.
    auto choices = [&](int selRole, int gainRole, int now) {
        std::vector<int> c;
        if (req.keep[e.idOf(selRole, k)] || (req.keep[e.idOf(gainRole, k)] && req.values[e.idOf(gainRole, k)] == 0.0))
            c.push_back(now);
        else
            c = {0, 1, 2, 3};
        return c;
    };
    double bestCost = 1e300;
    for (int low : choices(P_LOW_FREQ, P_LOW_GAIN, base.low))
        for (int high : choices(P_HIGH_FREQ, P_HIGH_GAIN, base.high)) {
            Setting start = base;
            start.low = low;
            start.high = high;
            for (int i = 0; i < f.nFree; ++i) {
                const int slotIndex = f.free[i];
                *slot(start, slotIndex) = slotIndex < 5 ? 0.0 : 0.5;
            }
            f.base = start;
            const Setting starts[2] = {start, aimedStart(f, start, isFree)};
            for (Setting s : starts) {
                if (cancelled(f)) {
                    out.cancelled = true;
                    return out;
                }
                const double cost = refine(f, s);
                if (cost < bestCost) {
                    bestCost = cost;
                    out.best = s;
                }
            }
        }
    out.fitted = true;
    return out;
}

// A fitted set into knob positions, each snapped to the position that shows its text, so that
// the setting printed and the setting saved are one. Kept controls stay.
void placeKnobs(const MatchRequest& req, int k, const Setting& s, int fitRange, int range, double* values) {
    const Edition& e = *req.edition;
    auto place = [&](int role, double value) {
        const int id = e.idOf(role, k);
        if (req.keep[id]) return;
        char text[64];
        paramText(e, id, value, range, text, sizeof text);
        double v = value;
        paramParse(e, id, text, range, &v);
        values[id] = clampParam(e, id, v);
    };
    for (int g = 0; g < 5; ++g) {
        const double db = gainDb(s.gain[g], fitRange);
        place(gainRole(g), plainOf(Law::GAIN, gainPosition(db, range)));
    }
    for (int m = 0; m < 3; ++m) {
        place(midQRole(m), plainOf(Law::MID_Q, s.q[m]));
        place(midFreqRole(m), plainOf(Law::MID_FREQ, s.freq[m]));
    }
    if (!req.keep[e.idOf(P_LOW_FREQ, k)]) values[e.idOf(P_LOW_FREQ, k)] = s.low;
    if (!req.keep[e.idOf(P_HIGH_FREQ, k)]) values[e.idOf(P_HIGH_FREQ, k)] = s.high;
    if (!req.keep[e.idOf(P_EQ_ON, k)]) values[e.idOf(P_EQ_ON, k)] = 1.0;
}

// How close the final setting came: its response against the whole (unscaled) difference.
void reportCloseness(const SetMatch& m, int k, double amount, MatchResult& out) {
    const size_t count = m.hz.size();
    if (count == 0) return;
    std::vector<double> response(count);
    responseAt(settingFromValues(out.values, k), m.hz.data(), static_cast<int>(count), response.data());
    double before = 0.0, after = 0.0, total = 0.0;
    for (size_t b = 0; b < count; ++b) {
        const double d = m.target[b];
        before += m.weight[b] * d * d;
        after += m.weight[b] * (d - response[b]) * (d - response[b]);
        total += m.weight[b];
        out.points[k].push_back({m.hz[b], amount * d, response[b]});
    }
    out.rmsBefore[k] = std::sqrt(before / total);
    out.rmsAfter[k] = std::sqrt(after / total);
}

}  // namespace

MatchResult matchTone(const MatchRequest& req) {
    const Edition& e = *req.edition;
    const int sets = e.sets;
    for (int k = 0; k < sets; ++k)
        if (!sameBands(req.mix[k], req.mix[0]) || !sameBands(req.reference[k], req.mix[0]))
            throw std::invalid_argument("the mix and the reference were not analysed in the same bands");
    const double amount = std::clamp(std::isfinite(req.amount) ? req.amount : 1.0, 0.0, 1.0);
    MatchResult out;
    std::copy(req.values, req.values + MAX_PARAMS, out.values);
    out.levelDb = levelDifference(req);

    const int current = rangeIndex(req.values[P_RANGE]);
    const bool rangeHeld = rangeIsHeld(req);
    const int fitRange = rangeHeld ? current : 2;
    SetMatch matched[2];
    for (int k = 0; k < sets; ++k) {
        matched[k] = matchSet(req, k, out.levelDb, fitRange, rangeHeld, amount);
        if (matched[k].cancelled) {
            out.cancelled = true;
            return out;
        }
    }

    // The smallest range that reaches every fitted gain gives the finest steps.
    int range = current;
    if (!rangeHeld) {
        double most = 0.0;
        for (int k = 0; k < sets; ++k)
            for (int g = 0; g < 5; ++g) most = std::max(most, std::fabs(gainDb(matched[k].best.gain[g], fitRange)));
        range = most <= RANGE_DB[0] + 1e-9 ? 0 : most <= RANGE_DB[1] + 1e-9 ? 1 : 2;
        out.values[P_RANGE] = range;
    }
    for (int k = 0; k < sets; ++k)
        if (matched[k].fitted) placeKnobs(req, k, matched[k].best, fitRange, range, out.values);
    for (int k = 0; k < sets; ++k) reportCloseness(matched[k], k, amount, out);
    return out;
}

}  // namespace oeq
