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

// One setting's good lines as they are read: the last good line of an id wins.
struct SettingLines {
    bool seen[MAX_PARAMS] = {};
    double parsed[MAX_PARAMS] = {};
    bool any = false;
    bool oneSet = true;  // no good line above the ids of one control set

    void take(const Edition& e, long key, double v) {
        if (key < 0 || key >= e.paramCount || !std::isfinite(v)) return;
        parsed[key] = clampParam(e, static_cast<int>(key), v);
        seen[key] = true;
        any = true;
        oneSet = oneSet && key < PARAM_COUNT;
    }
    // Every value of the edition: a setting of one control set sets both sets of an edition
    // with two, and an id no good line named is at its default.
    void resolve(const Edition& e, double* out) {
        if (e.sets == 2 && oneSet) {
            for (int role = 0; role <= P_EQ_ON; ++role) {
                seen[role + SET_STRIDE] = seen[role];
                parsed[role + SET_STRIDE] = parsed[role];
            }
        }
        for (int id = 0; id < e.paramCount; ++id) out[id] = seen[id] ? parsed[id] : e.params[id].def;
    }
};

struct StateLines {
    SettingLines heard, kept;
    int keptSlot = SLOT_B;
};

// A kept setting's line: its slot's letter, a blank, the id and the value, each a number.
// Unlike an "id=value" line's, a key or value without digits makes no line of this kind.
bool keptLine(const std::string& line, int& slot, long& key, double& v) {
    if (line.size() < 2 || (line[0] != 'A' && line[0] != 'B') || (line[1] != ' ' && line[1] != '\t')) return false;
    slot = line[0] == 'B' ? SLOT_B : SLOT_A;
    const char* p = line.c_str() + 1;
    const char* end = nullptr;
    key = readInteger(p, &end);
    if (end == p) return false;
    p = end;
    v = readDecimal(p, &end);
    return end != p;
}

void readLines(const Edition& e, const char* text, size_t len, StateLines& r) {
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
        if (eq != std::string::npos) {
            line[eq] = '\0';
            r.heard.take(e, readInteger(line.c_str()), readDecimal(line.c_str() + eq + 1));
            continue;
        }
        int slot = SLOT_A;
        long key = 0;
        double v = 0.0;
        if (!keptLine(line, slot, key, v)) continue;
        // The first good line names the kept slot; a line of the other slot would describe
        // the heard setting, which the "id=value" lines hold.
        if (r.kept.any && slot != r.keptSlot) continue;
        const bool wasAny = r.kept.any;
        r.kept.take(e, key, v);
        if (!wasAny && r.kept.any) r.keptSlot = slot;
    }
}

}  // namespace

size_t formatState(const Edition& e, const std::atomic<double>* values, char* buf, size_t size,
                   const KeptSetting* kept) {
    size_t len = 0;
    for (int id = 0; id < e.paramCount && len < size; ++id) {
        // %.17g round-trips every double exactly.
        const int w = formatNumbers(buf + len, size - len, "%d=%.17g\n", id, values[id].load());
        if (w < 0) break;
        len += static_cast<size_t>(w);
    }
    if (len >= size) return size - 1;
    // One setting is written as it was before there were two.
    if (kept && !keptIsHeard(e, *kept, values)) len += formatKept(e, *kept, buf + len, size - len);
    return len < size ? len : size - 1;
}

size_t formatKept(const Edition& e, const KeptSetting& kept, char* buf, size_t size) {
    if (size == 0) return 0;
    buf[0] = '\0';
    size_t len = 0;
    const char letter = slotLetter(kept.keptSlot());
    for (int id = 0; id < e.paramCount && len < size; ++id) {
        const int w = formatNumbers(buf + len, size - len, "%c %d %.17g\n", letter, id, kept.values[id]);
        if (w < 0) break;
        len += static_cast<size_t>(w);
    }
    return len < size ? len : size - 1;
}

bool parseState(const Edition& e, const char* text, size_t len, std::atomic<double>* values, KeptSetting* kept) {
    StateLines r;
    readLines(e, text, len, r);
    double heard[MAX_PARAMS];
    r.heard.resolve(e, heard);
    bool changed = false;
    for (int id = 0; id < e.paramCount; ++id) changed |= store(values[id], heard[id]);
    if (kept) {
        *kept = KeptSetting{};  // A = B, A heard
        if (r.kept.any) {
            r.kept.resolve(e, kept->values);
            kept->heard = r.keptSlot == SLOT_B ? SLOT_A : SLOT_B;
            kept->same = false;
        }
    }
    return changed;
}

bool parseKept(const Edition& e, const char* text, size_t len, KeptSetting& kept) {
    StateLines r;
    readLines(e, text, len, r);
    if (!r.kept.any) return false;
    r.kept.resolve(e, kept.values);
    kept.heard = r.keptSlot == SLOT_B ? SLOT_A : SLOT_B;
    kept.same = false;
    return true;
}

}  // namespace oeq
