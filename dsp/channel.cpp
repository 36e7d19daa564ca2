#include "dsp/channel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/kernels.h"

namespace oeq {
namespace {

constexpr double GLIDE_SECONDS = 0.02;  // smoothing time constant, crossfade and EQ in/out ramp
constexpr int TICK = 16;                // internal-rate samples per smoothing tick
constexpr double SNAP = 1e-6;           // closer than this a value jumps to its target
// Host samples per chunk: the most the oversampler's rings of 127 can serve in one pass
// (63 samples of history plus the chunk).
constexpr int CHUNK = kernel::MAX_FIR_RUN;
constexpr int CENTRE = OVERSAMPLER_LATENCY;  // index of the half-band kernel's centre tap
constexpr unsigned HIGH_SECTIONS = 0x30;     // bits 4, 5: hi[0], hi[1]
constexpr unsigned ALL_SECTIONS = 0x3f;

inline void clearMemory(Biquad& q) { q.x1 = q.x2 = q.y1 = q.y2 = 0.0; }

inline Channel::Smoothed smoothedOf(const Band& b) {
    Channel::Smoothed v;
    v.lnFreq = std::log(b.freq);
    v.lnQ = std::log(b.q);
    v.db = b.gain;
    return v;
}

// Appends n samples to a mirrored ring whose newest sample sits at pos (and pos + RING);
// returns the new newest position. Two contiguous stretches at most, each written twice,
// so the newest RING samples stay contiguous, oldest first, at pos + 1 … pos + RING.
template <class T>
int pushRing(double* ring, int pos, const T* v, int n) {
    constexpr int R = Channel::RING;
    const int p = pos + 1 == R ? 0 : pos + 1;
    const int first = std::min(n, R - p);
    for (int i = 0; i < first; ++i) ring[p + i] = ring[p + i + R] = v[i];
    for (int i = first; i < n; ++i) ring[i - first] = ring[i - first + R] = v[i];
    return (pos + n) % R;
}

// What decides a high section's design apart from the smoothed gain.
inline bool sameShape(const Band& a, const Band& b) { return a.freq == b.freq && a.q == b.q && a.type == b.type; }

inline void copyCoefs(Biquad& to, const Biquad& from) {
    to.b0 = from.b0, to.b1 = from.b1, to.b2 = from.b2, to.a1 = from.a1, to.a2 = from.a2;
}

inline bool sameCoefs(const Biquad& a, const Biquad& b) {
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

void designSection(Channel& c, int b) {
    Band band;
    band.freq = std::exp(c.cur[b].lnFreq);
    band.q = std::exp(c.cur[b].lnQ);
    band.gain = c.cur[b].db;
    band.type = BELL;
    c.designer.design(c.sec[b], band);
}

// The high band's gain is smoothed like any knob; only its type and frequency switch.
void designHigh(Channel& c, int k) {
    Band band = c.hiBand[k];
    band.gain = c.cur[4].db;
    c.designer.design(c.hi[k], band);
}

// Both high sections after the gain moved. Away from a switch they share one shape, and
// the design is a pure function of it, so one design serves both.
void designBothHigh(Channel& c) {
    designHigh(c, 0);
    if (sameShape(c.hiBand[0], c.hiBand[1]))
        copyCoefs(c.hi[1], c.hi[0]);
    else
        designHigh(c, 1);
}

void initialise(Channel& c, const Setting& s) {
    Band b[BAND_COUNT];
    bands(s, b);
    for (int i = 0; i < BAND_COUNT; ++i) c.cur[i] = smoothedOf(b[i]);
    c.hiBand[0] = c.hiBand[1] = b[4];
    c.xfade = 0.0;
    // xfadeDir is left alone: a fade under way runs on between two identical sections and
    // ends as usual.
    c.mix = s.on ? 1.0 : 0.0;
    for (int i = 0; i < 4; ++i) designSection(c, i);
    designBothHigh(c);
    c.ready = true;
}

// What one block asks of both channels of a pair alike (they run at the same rates).
struct Block {
    Channel::Smoothed tgt[BAND_COUNT];
    Band hiTarget;
    double alpha;      // glide per tick
    double step;       // crossfade and EQ in/out ramp per host sample
    double mixTarget;  // 1 EQ in, 0 EQ out
    int period;        // host samples per smoothing tick
};

Block blockFor(const Channel& c, const Setting& s) {
    Block k;
    Band target[BAND_COUNT];
    bands(s, target);
    for (int b = 0; b < BAND_COUNT; ++b) k.tgt[b] = smoothedOf(target[b]);
    k.hiTarget = target[4];
    // Per tick the remaining distance shrinks by exp(−16 / (0.02·fsInternal)): by e in 20 ms.
    k.alpha = 1.0 - std::exp(-double(TICK) / (GLIDE_SECONDS * c.fsInternal));
    k.step = 1.0 / (GLIDE_SECONDS * c.fs);
    k.mixTarget = s.on ? 1.0 : 0.0;
    k.period = TICK / c.factor;
    return k;
}

// One smoothing tick; returns the sections it redesigned (bit k: sec[k], bits 4 and 5: hi).
unsigned glide(Channel& c, const Block& k) {
    unsigned changed = 0;
    for (int b = 0; b < BAND_COUNT; ++b) {
        double* v[3] = {&c.cur[b].lnFreq, &c.cur[b].lnQ, &c.cur[b].db};
        const double t[3] = {k.tgt[b].lnFreq, k.tgt[b].lnQ, k.tgt[b].db};
        bool moved = false;
        for (int j = 0; j < 3; ++j) {
            if (t[j] != *v[j]) {  // also true for NaN
                *v[j] = std::fabs(t[j] - *v[j]) < SNAP ? t[j] : *v[j] + k.alpha * (t[j] - *v[j]);
                moved = true;
            }
        }
        if (!moved) continue;
        if (b < 4) {
            designSection(c, b);
            changed |= 1u << b;
        } else {
            designBothHigh(c);
            changed |= HIGH_SECTIONS;
        }
    }
    return changed;
}

// The control part of one host sample: the smoothing tick and the high-band crossfade.
// Returns the sections whose coefficients changed.
unsigned controlStep(Channel& c, const Block& k) {
    unsigned changed = 0;
    if (c.countdown <= 0) {
        c.countdown = k.period - 1;
        changed = glide(c, k);
    } else {
        --c.countdown;
    }

    if (c.xfadeDir != 0) {
        const double p = c.xfade + c.xfadeDir * k.step;
        if (p >= 1.0) {
            c.xfade = 1.0;
            if (c.xfadeDir == 1) c.xfadeDir = 0;
        } else if (p <= 0.0) {
            c.xfade = 0.0;
            if (c.xfadeDir == -1) c.xfadeDir = 0;
        } else {
            c.xfade = p;
        }
    }
    // A switch that arrives during a fade waits for it to end, so the old section is never
    // replaced while it is still audible.
    if (c.xfadeDir == 0) {
        const int a = c.xfade >= 1.0 ? 1 : 0;
        if (!sameShape(k.hiTarget, c.hiBand[a])) {
            const int o = 1 - a;
            c.hiBand[o] = k.hiTarget;
            designHigh(c, o);
            changed |= 1u << (4 + o);
            c.xfadeDir = c.xfade < 1.0 ? 1 : -1;
        }
    }
    return changed;
}

// At rest every value sits on its target and no crossfade runs or is due, so a tick
// changes nothing and a whole run of samples is plain filtering.
bool atRest(const Channel& c, const Block& k) {
    if (c.xfadeDir != 0 || c.countdown < 0 || c.countdown >= k.period) return false;
    for (int b = 0; b < BAND_COUNT; ++b) {
        if (!(c.cur[b].lnFreq == k.tgt[b].lnFreq && c.cur[b].lnQ == k.tgt[b].lnQ && c.cur[b].db == k.tgt[b].db))
            return false;
    }
    return sameShape(k.hiTarget, c.hiBand[c.xfade >= 1.0 ? 1 : 0]);
}

// The countdown after n quiet samples: each one counts down, and 0 wraps to period − 1.
inline int countedDown(int countdown, int n, int period) {
    const int r = (countdown - n) % period;
    return r < 0 ? r + period : r;
}

// Two channels whose control state is identical stay identical when they get the same
// Setting, so the pair can run one control path and design once for both. Exact
// comparisons: a NaN anywhere simply makes them run apart.
bool sameControl(const Channel& a, const Channel& b) {
    if (a.ready != b.ready || a.countdown != b.countdown || a.xfade != b.xfade || a.xfadeDir != b.xfadeDir)
        return false;
    for (int i = 0; i < BAND_COUNT; ++i) {
        if (!(a.cur[i].lnFreq == b.cur[i].lnFreq && a.cur[i].lnQ == b.cur[i].lnQ && a.cur[i].db == b.cur[i].db))
            return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (!sameShape(a.hiBand[i], b.hiBand[i]) || !(a.hiBand[i].gain == b.hiBand[i].gain)) return false;
        if (!sameCoefs(a.hi[i], b.hi[i])) return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!sameCoefs(a.sec[i], b.sec[i])) return false;
    }
    return true;
}

void copyControl(Channel& to, const Channel& from) {
    for (int i = 0; i < BAND_COUNT; ++i) to.cur[i] = from.cur[i];
    for (int i = 0; i < 4; ++i) copyCoefs(to.sec[i], from.sec[i]);
    for (int i = 0; i < 2; ++i) {
        copyCoefs(to.hi[i], from.hi[i]);
        to.hiBand[i] = from.hiBand[i];
    }
    to.countdown = from.countdown;
    to.xfade = from.xfade;
    to.xfadeDir = from.xfadeDir;
    to.ready = from.ready;
}

inline const Biquad& sectionOf(const Channel& c, int s) { return s < 4 ? c.sec[s] : c.hi[s - 4]; }

void packCoefs(kernel::ChainCoefs& k, int lane, const Channel& c, unsigned mask) {
    for (int s = 0; s < kernel::SECTIONS; ++s) {
        if (!(mask & (1u << s))) continue;
        const Biquad& q = sectionOf(c, s);
        k.c[s][0][lane] = q.b0;
        k.c[s][1][lane] = q.b1;
        k.c[s][2][lane] = q.b2;
        k.c[s][3][lane] = -q.a1;
        k.c[s][4][lane] = -q.a2;
    }
}

// Each section's input history is the previous section's output history (they are set
// from the same values on every sample), so the chain state keeps it once.
void packState(kernel::ChainState& st, int lane, const Channel& c) {
    st.s[0][lane] = c.sec[0].x1;
    st.s[1][lane] = c.sec[0].x2;
    for (int s = 0; s < kernel::SECTIONS; ++s) {
        st.s[2 + 2 * s][lane] = sectionOf(c, s).y1;
        st.s[3 + 2 * s][lane] = sectionOf(c, s).y2;
    }
}

void unpackState(const kernel::ChainState& st, int lane, Channel& c) {
    double x1 = st.s[0][lane], x2 = st.s[1][lane];
    for (int s = 0; s < kernel::SECTIONS; ++s) {
        Biquad& q = s < 4 ? c.sec[s] : c.hi[s - 4];
        q.x1 = x1;
        q.x2 = x2;
        q.y1 = st.s[2 + 2 * s][lane];
        q.y2 = st.s[3 + 2 * s][lane];
        if (s < 4) x1 = q.y1, x2 = q.y2;  // both high sections take sec[3]'s output
    }
}

// The dry path, the EQ in/out blend and the store, for one chunk of one channel.
void finish(Channel& c, float* buf, int n, const double* wet, const Block& k) {
    const bool delayed = c.factor == 2;
    double m = c.mix;
    if (m == k.mixTarget && m * m * (3.0 - 2.0 * m) >= 1.0) {
        // EQ fully in: the dry path only has to remember its input.
        if (delayed) {
            const int first = std::min(n, Channel::DRY - c.dryPos);
            std::copy(buf, buf + first, c.dry + c.dryPos);
            std::copy(buf + first, buf + n, c.dry);
            c.dryPos = (c.dryPos + n) % Channel::DRY;
        }
        for (int j = 0; j < n; ++j) buf[j] = static_cast<float>(wet[j]);
        return;
    }
    for (int j = 0; j < n; ++j) {
        const double x = buf[j];
        double dry = x;
        if (delayed) {
            c.dry[c.dryPos] = x;
            if (c.dryPos < Channel::DRY - 1) {
                dry = c.dry[c.dryPos + 1];
                ++c.dryPos;
            } else {
                dry = c.dry[0];
                c.dryPos = 0;
            }
        }
        if (m != k.mixTarget) {
            if (m < k.mixTarget) {
                m += k.step;
                if (m > k.mixTarget) m = k.mixTarget;
            } else {
                m -= k.step;
                if (m < k.mixTarget) m = k.mixTarget;
            }
        }
        // Smoothstep: the blend starts and ends without a kink.
        const double t = m * m * (3.0 - 2.0 * m);
        const double out = t >= 1.0 ? wet[j] : t <= 0.0 ? dry : dry + (wet[j] - dry) * t;
        buf[j] = static_cast<float>(out);
    }
    c.mix = m;
}

// Every memory of the channel to zero: the sections, the oversampler histories and the dry
// path. Positions stay where they are: with every entry zero that is harmless.
void clearRunning(Channel& c) {
    for (Biquad& q : c.sec) clearMemory(q);
    for (Biquad& q : c.hi) clearMemory(q);
    std::fill(c.up, c.up + 2 * Channel::RING, 0.0);
    std::fill(c.down, c.down + 2 * Channel::RING, 0.0);
    std::fill(c.downOdd, c.downOdd + 2 * Channel::RING, 0.0);
    std::fill(c.dry, c.dry + Channel::DRY, 0.0);
}

// An infinity or NaN has an all-ones exponent, and only those carry into bit 31 when one
// is added below the exponent. An OR over integers vectorises where a float test would not.
bool allFinite(const float* buf, int n) {
    uint32_t carry = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, buf + i, sizeof bits);
        carry |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carry & 0x80000000u) == 0;
}

// The input is finite by the time it reaches a channel, but a sample near the float limit
// can still overflow on its way out, or leave a memory that would never decay. The channel
// starts again from rest rather than ringing with that for good; its control state (glides,
// crossfades) goes on, so a stereo pair stays in step.
void recoverFromOverflow(Channel& c, float* buf, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(buf[i])) buf[i] = 0.0f;
    clearRunning(c);
}

// Where a lone channel's silent second lane reads from and writes to.
constexpr double SILENCE[CHUNK] = {};

// Two settings that ask the same of a channel.
bool sameSetting(const Setting& a, const Setting& b) {
    for (int i = 0; i < 5; ++i)
        if (!(a.gain[i] == b.gain[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!(a.q[i] == b.q[i] && a.freq[i] == b.freq[i])) return false;
    return a.low == b.low && a.high == b.high && a.range == b.range && a.on == b.on;
}

// One block of one channel (count 1) or of a pair prepared at the same rate (count 2), the
// pair's samples side by side in the chain's two lanes, each channel towards its own setting.
void runBlock(Channel* const* ch, float* const* buf, int count, int n, const Setting* const* s) {
    for (int c = 0; c < count; ++c) {
        if (!ch[c]->ready) initialise(*ch[c], *s[c]);
    }
    const bool oneSetting = count == 1 || s[0] == s[1] || sameSetting(*s[0], *s[1]);
    Block blocks[2];
    blocks[0] = blockFor(*ch[0], *s[0]);
    blocks[1] = oneSetting ? blocks[0] : blockFor(*ch[1], *s[1]);
    if (n <= 0) return;

    const kernel::Table& K = kernel::active();
    const double* taps = halfbandEven();
    const double centre = halfband()[CENTRE];
    const int factor = ch[0]->factor;

    // In step, one control path drives both lanes and the right channel takes its result
    // at the end; apart (after mono blocks, say, or with settings of their own), each lane
    // follows its own channel.
    const bool lockstep = count == 2 && oneSetting && sameControl(*ch[0], *ch[1]);
    const int controls = count == 2 && !lockstep ? 2 : 1;

    kernel::ChainCoefs coefs;
    kernel::ChainState state = {};
    alignas(16) double xf[2];
    packCoefs(coefs, 0, *ch[0], ALL_SECTIONS);
    packCoefs(coefs, 1, *ch[controls - 1], ALL_SECTIONS);
    for (int c = 0; c < count; ++c) packState(state, c, *ch[c]);

    alignas(32) double first[2][CHUNK];   // first internal sample of each host sample
    alignas(32) double second[2][CHUNK];  // second one (factor 2)
    alignas(32) double sink[CHUNK];
    alignas(32) double wet[CHUNK];
    kernel::ChainIo io;
    // Internal samples at 2·E and 2·h[63]·x: ×2 restores the level lost to the zeros that
    // upsampling inserts.
    io.oddScale = 2.0 * centre;
    for (int c = count; c < 2; ++c) {
        io.in[0][c] = io.in[1][c] = SILENCE;
        io.out[0][c] = io.out[1][c] = sink;
    }

    for (int done = 0; done < n; done += CHUNK) {
        const int N = std::min(CHUNK, n - done);

        for (int c = 0; c < count; ++c) {
            Channel& C = *ch[c];
            const float* x = buf[c] + done;
            io.out[0][c] = first[c];
            io.out[1][c] = second[c];
            if (factor == 2) {
                // Polyphase interpolation. w[j + m] is the input of 63 − m host samples
                // before sample j; the even taps make the first internal sample, and of the
                // odd taps only the centre is not numerically zero, so the second is the
                // input of 31 host samples before, scaled.
                C.upPos = pushRing(C.up, C.upPos, x, N);
                const double* w = C.up + C.upPos + 65 - N;
                K.evenFir(taps, w, N, 2.0, first[c]);
                io.in[0][c] = first[c];
                io.in[1][c] = w + 32;
            } else {
                // One internal sample per host sample: the chain reads the input itself,
                // kept in second[], which this rate does not otherwise use.
                for (int j = 0; j < N; ++j) second[c][j] = x[j];
                io.in[0][c] = second[c];
            }
        }

        // Runs of samples with constant coefficients and crossfade position, cut at every
        // sample where either control path ticks with something to glide or fades.
        for (int j = 0; j < N;) {
            int run = N - j;
            bool stepped[2] = {false, false};
            for (int i = 0; i < controls; ++i) {
                Channel& C = *ch[i];
                const Block& k = blocks[i];
                if (atRest(C, k)) continue;
                stepped[i] = true;
                if (const unsigned changed = controlStep(C, k)) {
                    packCoefs(coefs, i, C, changed);
                    if (controls == 1) packCoefs(coefs, 1, C, changed);
                }
                run = std::min(run, C.xfadeDir != 0 ? 1 : C.countdown + 1);
            }
            for (int i = 0; i < controls; ++i)
                ch[i]->countdown = countedDown(ch[i]->countdown, stepped[i] ? run - 1 : run, blocks[i].period);
            xf[0] = ch[0]->xfade;
            xf[1] = ch[controls - 1]->xfade;
            K.chain(state, coefs, xf, io, j, run, factor);
            j += run;
        }

        for (int c = 0; c < count; ++c) {
            Channel& C = *ch[c];
            if (factor == 2) {
                // Decimation keeps every other filtered sample: the even taps meet the first
                // internal samples, the centre tap the second one of 32 host samples ago.
                pushRing(C.down, C.downPos, first[c], N);
                C.downPos = pushRing(C.downOdd, C.downPos, second[c], N);
                K.evenFir(taps, C.down + C.downPos + 65 - N, N, 1.0, wet);
                const double* odd = C.downOdd + C.downPos + 96 - N;
                for (int j = 0; j < N; ++j) wet[j] += centre * odd[j];
                finish(C, buf[c] + done, N, wet, blocks[c]);
            } else {
                finish(C, buf[c] + done, N, first[c], blocks[c]);
            }
        }
    }

    for (int c = 0; c < count; ++c) unpackState(state, c, *ch[c]);
    if (lockstep) copyControl(*ch[1], *ch[0]);
    for (int c = 0; c < count; ++c)
        if (!allFinite(buf[c], n)) recoverFromOverflow(*ch[c], buf[c], n);
}

}  // namespace

Channel::Channel() {
    halfband();
    designer.prepare(fsInternal);
}

void Channel::prepare(double rate) {
    fs = rate;
    factor = factorFor(rate);
    fsInternal = factor * rate;
    halfband();
    designer.prepare(fsInternal);
    std::fill(up, up + 2 * RING, 0.0);
    std::fill(down, down + 2 * RING, 0.0);
    std::fill(downOdd, downOdd + 2 * RING, 0.0);
    std::fill(dry, dry + DRY, 0.0);
    for (Biquad& q : sec) clearMemory(q);
    for (Biquad& q : hi) clearMemory(q);
    upPos = downPos = dryPos = 0;
    countdown = 0;
    ready = false;
}

void Channel::restart(const Setting& s) {
    clearRunning(*this);
    initialise(*this, s);
}

void Channel::process(float* buf, int n, const Setting& s) {
    Channel* ch[1] = {this};
    float* b[1] = {buf};
    const Setting* settings[1] = {&s};
    runBlock(ch, b, 1, n, settings);
}

void Channel::processPair(Channel& a, Channel& b, float* x, float* y, int n, const Setting& sa, const Setting& sb) {
    if (&a == &b || a.fs != b.fs || a.factor != b.factor || a.fsInternal != b.fsInternal) {
        a.process(x, n, sa);
        b.process(y, n, sb);
        return;
    }
    Channel* ch[2] = {&a, &b};
    float* bufs[2] = {x, y};
    const Setting* settings[2] = {&sa, &sb};
    runBlock(ch, bufs, 2, n, settings);
}

void Channel::processStereo(Channel& left, Channel& right, float* l, float* r, int n, const Setting& s) {
    processPair(left, right, l, r, n, s, s);
}

}  // namespace oeq
