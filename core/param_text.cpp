// The value texts of the parameters and the reading of typed texts back into knob positions.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/editions.h"
#include "core/numtext.h"
#include "core/params.h"
#include "core/shown_value.h"

namespace oeq {

bool paramText(const Edition& e, int id, double value, double rangeValue, char* buf, uint32_t size, TextForm form) {
    const int role = e.role(id);
    if (role < 0) return false;
    if (!buf || size == 0) return true;  // nothing can be written; the id itself is fine
    const ParamDesc& d = e.params[id];
    const Meaning m = meaningOf(role);
    if (d.valueNames) {
        const char* name = d.valueNames[switchIndex(value, d.valueCount - 1)];
        // The short form leaves out which buttons give the choice: "60 Hz bell (no button)".
        const char* buttons = form == TextForm::SHORT ? std::strstr(name, " (") : nullptr;
        std::snprintf(buf, size, "%.*s", buttons ? static_cast<int>(buttons - name) : static_cast<int>(std::strlen(name)),
                      name);
    } else if (m.law == Law::OUTPUT_DB) {
        formatNumbers(buf, size, "%+.1f dB", value);
    } else if (m.law == Law::GAIN) {
        formatNumbers(buf, size, "%+.1f dB", gainDb(normalised(m.law, value), rangeIndex(rangeValue)));
    } else if (m.law == Law::MID_FREQ) {
        const double f = midFreq(m.band - 1, normalised(m.law, value));
        if (f >= 1000.0)
            formatNumbers(buf, size, "%.2f kHz", f / 1000.0);
        else
            formatNumbers(buf, size, "%.0f Hz", f);
    } else {
        const double q = midQ(normalised(m.law, value));
        formatNumbers(buf, size, form == TextForm::SHORT ? "Q %.2f (%.1f oct)" : "Q %.2f (%.2f oct)", q, octaves(q));
    }
    return true;
}

namespace {

// A parameter's texts at any knob position, the store's range switch held.
struct Texts {
    const Edition& e;
    int id;
    double range;
    const ParamDesc& desc() const { return e.params[id]; }
    std::string at(double position) const {
        char buf[64];
        paramText(e, id, position, range, buf, sizeof buf);
        return buf;
    }
};

// Knob positions against the value one unit of their texts shows, turned around when the
// shown value falls as the knob turns up (octaves fall as Q rises), so that it always rises.
// Every continuous parameter's texts are monotonic in the knob.
class KnobSearch {
public:
    KnobSearch(const Texts& texts, Shown::Unit unit) : t_(texts), unit_(unit) {
        const ParamDesc& d = t_.desc();
        double atMin = 0, atMax = 0;
        usable_ = findShown(t_.at(d.min), unit, atMin) && findShown(t_.at(d.max), unit, atMax);
        sign_ = atMax >= atMin ? 1.0 : -1.0;
    }
    bool usable() const { return usable_; }

    // NaN when the text does not show the unit; bisection then takes it as out of reach.
    double shown(double position) const {
        double v = std::nan("");
        findShown(t_.at(position), unit_, v);
        return sign_ * v;
    }
    // The positions showing the value nearest to `wanted` that the knob reaches.
    void nearest(double wanted, double& from, double& to) const {
        const ParamDesc& d = t_.desc();
        const double t = std::fmin(std::fmax(sign_ * wanted, shown(d.min)), shown(d.max));
        const double above = shown(first(t)), below = shown(last(t));
        const double n = above - t <= t - below ? above : below;
        from = first(n);
        to = last(n);
    }

private:
    // The lowest position showing t or more; the highest must.
    double first(double t) const {
        double a = t_.desc().min, b = t_.desc().max;
        if (shown(a) >= t) return a;
        for (;;) {
            const double m = a + (b - a) / 2;
            if (m <= a || m >= b) return b;
            (shown(m) >= t ? b : a) = m;
        }
    }
    // The highest position showing t or less; the lowest must.
    double last(double t) const {
        double a = t_.desc().min, b = t_.desc().max;
        if (shown(b) <= t) return b;
        for (;;) {
            const double m = a + (b - a) / 2;
            if (m <= a || m >= b) return a;
            (shown(m) <= t ? a : b) = m;
        }
    }

    const Texts& t_;
    Shown::Unit unit_;
    double sign_ = 1.0;
    bool usable_ = false;
};

// The edge between a position showing `text` and one that does not, found from the side
// that does; the positions showing one text lie together.
double edgeOf(const Texts& t, const std::string& text, double showing, double other) {
    for (;;) {
        const double m = showing + (other - showing) / 2;
        if (m == showing || m == other) return showing;
        (t.at(m) == text ? showing : other) = m;
    }
}

// The shortest decimal close to the middle of the positions [from, to] that show one text:
// a saved state then holds 6 rather than 5.9999999999999991, and the value still lies well
// inside the text's rounding.
double tidyPosition(double from, double to) {
    const double mid = from + (to - from) / 2, slack = (to - from) / 20;
    double scale = 1;
    for (int places = 0; places <= 15; ++places, scale *= 10) {
        const double v = std::round(mid * scale) / scale + 0.0;  // + 0.0: no negative zero
        if (std::fabs(v - mid) <= slack && v >= from && v <= to) return v;
    }
    return mid;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The knob position showing the values a text asks for: the nearest of the first, narrowed
// by a second one in brackets ("Q 0.89 (1.55 oct)") and then to the positions showing the
// very text typed (its decimal commas as points), where some do, so that every shown text
// reads back to itself ("1000 Hz" and "1.00 kHz" both show 1000 Hz, "-0.0 dB" and "+0.0 dB"
// both 0 dB). False when the parameter shows none of those units.
bool positionShowing(const Texts& t, const std::vector<Shown>& asked, const std::string& text, double* out) {
    const KnobSearch first(t, asked[0].unit);
    if (!first.usable()) return false;
    double lo, hi;
    first.nearest(asked[0].value, lo, hi);
    if (asked.size() > 1) {
        const KnobSearch second(t, asked[1].unit);
        double a, b;
        if (second.usable()) {
            second.nearest(asked[1].value, a, b);
            if (std::fmax(a, lo) <= std::fmin(b, hi)) lo = std::fmax(a, lo), hi = std::fmin(b, hi);
        }
    }
    const std::string typed = trimmed(text);
    const double mid = lo + (hi - lo) / 2;
    if (t.at(mid) != typed) {
        for (const double p : {lo, mid, hi}) {
            if (t.at(p) != typed) continue;
            const double a = p == lo ? lo : edgeOf(t, typed, p, lo);
            hi = p == hi ? hi : edgeOf(t, typed, p, hi);
            lo = a;
            break;
        }
    }
    // A value at or beyond the end of the knob's travel turns it all the way.
    const ParamDesc& d = t.desc();
    *out = lo == d.min ? lo : hi == d.max ? hi : tidyPosition(lo, hi);
    return true;
}

// The step whose choice text shows `wanted`, as "100 Hz" picks "100 Hz bell"; -1 when none does.
int choiceShowing(const ParamDesc& d, const Shown& wanted) {
    for (int k = 0; k < d.valueCount; ++k) {
        double v = 0;
        if (findShown(d.valueNames[k], wanted.unit, v) && std::fabs(v - wanted.value) <= 1e-9 * std::fabs(v)) return k;
    }
    return -1;
}

}  // namespace

bool paramParse(const Edition& e, int id, const char* text, double rangeValue, double* out) {
    if (e.role(id) < 0) return false;
    if (!text) text = "";
    double v = 0.0;
    const ParamDesc& d = e.params[id];
    for (int i = 0; d.valueNames && i < d.valueCount; ++i) {
        if (std::strncmp(text, d.valueNames[i], std::strlen(d.valueNames[i])) == 0) {
            if (out) *out = i;
            return true;
        }
    }
    std::string pointed;
    const std::vector<Shown> asked = readShown(text, false, &pointed);
    if (!asked.empty()) {
        if (d.valueNames) {
            const int k = choiceShowing(d, asked[0]);
            if (k >= 0) {
                if (out) *out = k;
                return true;
            }
        } else if (positionShowing(Texts{e, id, rangeValue}, asked, pointed, &v)) {
            if (out) *out = v;
            return true;
        }
    }
    // A bare number is a knob position, not clamped here: the host's following parameter
    // event is clamped on arrival. Typed, so "2,5" is 2.5 as well.
    v = readDecimal(text, nullptr, Decimal::POINT_OR_COMMA);
    if (out) *out = v;
    return true;
}

}  // namespace oeq
