#include "tools/cli/set_value.h"

#include "core/numtext.h"
#include "core/shown_value.h"
#include "tools/cli/session.h"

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
    const char* end = nullptr;
    oeq::readDecimal(text.c_str(), &end, oeq::Decimal::POINT_OR_COMMA);
    if (end == text.c_str()) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

// What the plug-in's own parser makes of a text, as a host sends what is typed into it.
double pluginValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text) {
    double v = 0;
    if (!inst.textToValue(info.id, text, v))
        throw badArgument("the plug-in cannot read '" + text + "' as a value of \"" + info.name + "\"");
    if (!std::isfinite(v)) throw badArgument("'" + text + "' for \"" + std::string(info.name) + "\" is not a finite number");
    return v;
}

// The plug-in reads a value beyond the knob's reach as the nearest it reaches, as a host's
// text field would; on the command line that is more likely a slip, so it is refused with
// the reach. A parameter whose texts do not show the unit takes no such value at all.
void checkReach(const oeqhost::Instance& inst, const clap_param_info_t& info, const oeq::Shown& wanted,
                const std::string& text) {
    const std::string name = info.name;
    double atMin = 0, atMax = 0;
    if (!std::isfinite(info.min_value) || !std::isfinite(info.max_value) || info.min_value > info.max_value ||
        !oeq::findShown(inst.valueText(info.id, info.min_value), wanted.unit, atMin) ||
        !oeq::findShown(inst.valueText(info.id, info.max_value), wanted.unit, atMax))
        throw badArgument("'" + text + "' is not a value of \"" + name + "\", which shows values such as \"" +
                          inst.valueText(info.id, info.default_value) + "\"");
    const double low = std::fmin(atMin, atMax), high = std::fmax(atMin, atMax);
    if (wanted.value < low || wanted.value > high)
        throw badArgument("'" + text + "' is outside the reach of \"" + name + "\": " +
                          oeq::formatShown({wanted.unit, low}) + " to " + oeq::formatShown({wanted.unit, high}));
}

// Whether the step the plug-in chose shows the value asked for, as "100 Hz" picks "100 Hz bell".
bool stepShows(const oeqhost::Instance& inst, const clap_param_info_t& info, double step, const oeq::Shown& wanted) {
    double v = 0;
    return oeq::findShown(inst.valueText(info.id, step), wanted.unit, v) && std::fabs(v - wanted.value) <= 1e-9 * std::fabs(v);
}

}  // namespace

// Every form goes to the plug-in's own parser, as a host sends what is typed into it: a choice
// name, a bare number (a knob position) or a number with a unit (the value the knob shows). The
// plug-in's parser reads anything, falling back to 0; refusing what it would only guess at keeps
// a mistyped choice from silently becoming the first one.
double parseValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text) {
    const std::vector<std::string> names = choices(inst, info);
    for (const std::string& c : names)
        if (!c.empty() && text.compare(0, c.size(), c) == 0) return pluginValue(inst, info, text);
    const bool stepped = info.flags & CLAP_PARAM_IS_STEPPED;
    const std::vector<oeq::Shown> asked = oeq::readShown(text, true);
    if (asked.empty() && isBareNumber(text)) return pluginValue(inst, info, text);
    if (!asked.empty() && !stepped) {
        checkReach(inst, info, asked.front(), text);
        return pluginValue(inst, info, text);
    }
    if (!asked.empty()) {
        const double step = pluginValue(inst, info, text);
        if (stepShows(inst, info, step, asked.front())) return step;
    }
    std::string hint = "give a number";
    for (size_t k = 0; k < names.size(); ++k) hint += (k ? ", \"" : " or one of \"") + names[k] + "\"";
    if (!stepped)
        hint = "give a knob position (a number from " + oeq::numbersText("%g", info.min_value) + " to " +
               oeq::numbersText("%g", info.max_value) +
               ") or a value as the plug-in shows it, such as \"" + inst.valueText(info.id, info.default_value) + "\"";
    throw badArgument("'" + text + "' is not a value of \"" + info.name + "\": " + hint);
}

}  // namespace oeqcli
