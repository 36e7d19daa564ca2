#include "core/state_text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/numtext.h"

namespace oeq {

namespace {

// A store write that tells whether it changed the value; NaN never reaches the store.
bool store(std::atomic<double>& slot, double v) {
    const bool differs = slot.load() != v;
    slot.store(v);
    return differs;
}

}  // namespace

size_t formatState(const Edition& e, const std::atomic<double>* values, char* buf, size_t size) {
    size_t len = 0;
    for (int id = 0; id < e.paramCount && len < size; ++id) {
        // %.17g round-trips every double exactly.
        const int w = formatNumbers(buf + len, size - len, "%d=%.17g\n", id, values[id].load());
        if (w < 0) break;
        len += static_cast<size_t>(w);
    }
    return len < size ? len : size - 1;
}

bool parseState(const Edition& e, const char* text, size_t len, std::atomic<double>* values) {
    bool seen[MAX_PARAMS] = {};
    double parsed[MAX_PARAMS];
    bool oneSet = true;
    std::string line;
    size_t pos = 0;
    while (pos < len) {
        const char* start = text + pos;
        const void* nl = std::memchr(start, '\n', len - pos);
        const size_t lineLen = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : len - pos;
        pos += lineLen + 1;
        // A copy ends the line with a terminator, so the readers cannot read past it (and an
        // embedded NUL simply ends the value early). A state is a machine text that we always
        // write with a point, so it is read as strtod in the C locale reads it, on every
        // machine alike: "0,5" is 0, as "0;5" is.
        line.assign(start, lineLen);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        line[eq] = '\0';
        const long key = readInteger(line.c_str());
        const double v = readDecimal(line.c_str() + eq + 1);
        if (key < 0 || key >= e.paramCount || !std::isfinite(v)) continue;
        parsed[key] = clampParam(e, static_cast<int>(key), v);
        seen[key] = true;
        oneSet = oneSet && key < PARAM_COUNT;
    }
    if (e.sets == 2 && oneSet) {
        // A setting of one control set: the second set starts as a copy of the first.
        for (int role = 0; role <= P_EQ_ON; ++role) {
            seen[role + SET_STRIDE] = seen[role];
            parsed[role + SET_STRIDE] = parsed[role];
        }
    }
    bool changed = false;
    for (int id = 0; id < e.paramCount; ++id) changed |= store(values[id], seen[id] ? parsed[id] : e.params[id].def);
    return changed;
}

}  // namespace oeq
