#include "tools/cli/set_value.h"

#include "tools/cli/session.h"
#include "tools/cli/shown_value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace oeqcli {

namespace {

// The value texts of every step of a stepped parameter; what its text parser recognises besides numbers.
std::vector<std::string> choices(const oeqhost::Instance& inst, const clap_param_info_t& info) {
    std::vector<std::string> out;
    if (!(info.flags & CLAP_PARAM_IS_STEPPED) || !(info.max_value - info.min_value <= 64)) return out;
    for (double v = std::ceil(info.min_value); v <= info.max_value; v += 1) out.push_back(inst.valueText(info.id, v));
    return out;
}

// A number and nothing else but blanks: a knob position, as the plug-in's text parser reads it.
bool isBareNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Knob positions against the value one unit of their texts shows, turned around when the
// shown value falls as the knob turns up (octaves fall as Q rises), so that it always rises.
// Every continuous parameter's texts are monotonic in the knob.
class KnobSearch {
public:
    KnobSearch(const oeqhost::Instance& inst, const clap_param_info_t& info, Shown::Unit unit, double sign)
        : inst_(inst), info_(info), unit_(unit), sign_(sign) {}

    double sign() const { return sign_; }

    // NaN when the text does not show the unit; bisection then just takes it as out of reach.
    double shown(double position) const {
        double v = std::nan("");
        findShown(inst_.valueText(info_.id, position), unit_, v);
        return sign_ * v;
    }
    // The lowest position showing t or more; the highest must.
    double first(double t) const {
        double a = info_.min_value, b = info_.max_value;
        if (shown(a) >= t) return a;
        for (;;) {
            const double m = a + (b - a) / 2;
            if (m <= a || m >= b) return b;
            (shown(m) >= t ? b : a) = m;
        }
    }
    // The highest position showing t or less; the lowest must.
    double last(double t) const {
        double a = info_.min_value, b = info_.max_value;
        if (shown(b) <= t) return b;
        for (;;) {
            const double m = a + (b - a) / 2;
            if (m <= a || m >= b) return a;
            (shown(m) <= t ? a : b) = m;
        }
    }

private:
    const oeqhost::Instance& inst_;
    const clap_param_info_t& info_;
    Shown::Unit unit_;
    double sign_;
};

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

// The knob position whose text shows `wanted`: the middle of the positions showing it, or of
// those showing the nearest text when it falls between two.
double positionShowing(const oeqhost::Instance& inst, const clap_param_info_t& info, const Shown& wanted,
                       const std::string& text) {
    const std::string name = info.name;
    double atMin = 0, atMax = 0;
    if (!std::isfinite(info.min_value) || !std::isfinite(info.max_value) || info.min_value > info.max_value ||
        !findShown(inst.valueText(info.id, info.min_value), wanted.unit, atMin) ||
        !findShown(inst.valueText(info.id, info.max_value), wanted.unit, atMax))
        throw badArgument("'" + text + "' is not a value of \"" + name + "\", which shows values such as \"" +
                          inst.valueText(info.id, info.default_value) + "\"");
    const double low = std::fmin(atMin, atMax), high = std::fmax(atMin, atMax);
    if (wanted.value < low || wanted.value > high)
        throw badArgument("'" + text + "' is outside the reach of \"" + name + "\": " +
                          formatShown({wanted.unit, low}) + " to " + formatShown({wanted.unit, high}));
    const KnobSearch knob(inst, info, wanted.unit, atMax >= atMin ? 1.0 : -1.0);
    const double t = knob.sign() * wanted.value;
    const double above = knob.shown(knob.first(t)), below = knob.shown(knob.last(t));
    const double nearest = above - t <= t - below ? above : below;
    return tidyPosition(knob.first(nearest), knob.last(nearest));
}

// The step whose choice text shows `wanted`, as "100 Hz" picks "100 Hz bell"; -1 when none does.
double choiceShowing(const std::vector<std::string>& names, const clap_param_info_t& info, const Shown& wanted) {
    for (size_t k = 0; k < names.size(); ++k) {
        double v = 0;
        if (findShown(names[k], wanted.unit, v) && std::fabs(v - wanted.value) <= 1e-9 * std::fabs(v))
            return std::ceil(info.min_value) + static_cast<double>(k);
    }
    return -1;
}

// What the plug-in's own parser makes of a text, as a host sends what is typed into it.
double pluginValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text) {
    double v = 0;
    if (!inst.textToValue(info.id, text, v))
        throw badArgument("the plug-in cannot read '" + text + "' as a value of \"" + info.name + "\"");
    if (!std::isfinite(v)) throw badArgument("'" + text + "' for \"" + std::string(info.name) + "\" is not a finite number");
    return v;
}

}  // namespace

// A choice name or a bare number goes to the plug-in's own parser, which takes the number as a
// knob position. A number with a unit is what the knob shows, found through the plug-in's
// texts. The plug-in's parser reads anything, falling back to 0; refusing what it would only
// guess at keeps a mistyped choice from silently becoming the first one.
double parseValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text) {
    const std::vector<std::string> names = choices(inst, info);
    for (const std::string& c : names)
        if (!c.empty() && text.compare(0, c.size(), c) == 0) return pluginValue(inst, info, text);
    const bool stepped = info.flags & CLAP_PARAM_IS_STEPPED;
    const std::vector<Shown> asked = readShown(text, true);
    if (asked.empty() && isBareNumber(text)) return pluginValue(inst, info, text);
    if (!asked.empty() && !stepped) return positionShowing(inst, info, asked.front(), text);
    if (!asked.empty()) {
        const double step = choiceShowing(names, info, asked.front());
        if (step >= 0) return step;
    }
    std::string hint = "give a number";
    for (size_t k = 0; k < names.size(); ++k) hint += (k ? ", \"" : " or one of \"") + names[k] + "\"";
    if (!stepped)
        hint = "give a knob position (a number from " + num(info.min_value) + " to " + num(info.max_value) +
               ") or a value as the plug-in shows it, such as \"" + inst.valueText(info.id, info.default_value) + "\"";
    throw badArgument("'" + text + "' is not a value of \"" + info.name + "\": " + hint);
}


}  // namespace oeqcli
