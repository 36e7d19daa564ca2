#include "core/phase.h"

#include <cstring>
#include <strings.h>

#include "dsp/channel.h"
#include "dsp/fir_plan.h"

namespace oeq {

namespace {

constexpr const char* NAMES[] = {"analog", "linear"};
constexpr char KEY[] = "phase";

}  // namespace

const char* phaseName(Phase p) { return NAMES[p == Phase::Linear ? 1 : 0]; }

bool phaseByName(const char* word, Phase& p) {
    for (int k = 0; k < 2; ++k)
        if (word && strcasecmp(word, NAMES[k]) == 0) {
            p = static_cast<Phase>(k);
            return true;
        }
    return false;
}

unsigned latencyOf(Phase p, double rate) {
    if (p == Phase::Linear) return static_cast<unsigned>(firPlan(rate).latency);
    return Channel::factorFor(rate) == 2 ? OVERSAMPLER_LATENCY : 0;
}

std::string phaseLine(Phase p) { return std::string(KEY) + ' ' + phaseName(p) + '\n'; }

size_t formatPhaseLine(Phase p, char* buf, size_t size) {
    if (size > 0) buf[0] = '\0';
    if (p == Phase::Analog) return 0;
    const std::string line = phaseLine(p);
    if (line.size() + 1 > size) return 0;
    std::memcpy(buf, line.c_str(), line.size() + 1);
    return line.size();
}

Phase parsePhaseLine(const char* text, size_t len) {
    Phase found = Phase::Analog;
    for (size_t pos = 0; pos < len;) {
        const char* start = text + pos;
        const void* nl = std::memchr(start, '\n', len - pos);
        size_t lineLen = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : len - pos;
        pos += lineLen + 1;
        // A line as a Windows editor leaves it reads the same.
        if (lineLen > 0 && start[lineLen - 1] == '\r') --lineLen;
        const size_t key = sizeof KEY - 1;
        if (lineLen <= key + 1 || std::memcmp(start, KEY, key) != 0 || start[key] != ' ') continue;
        char word[8] = {};
        const size_t wordLen = lineLen - key - 1;
        // The word is all of the rest of the line: a NUL in it would end it early as a C
        // string, and "linear\0…" is no mode.
        if (wordLen >= sizeof word || std::memchr(start + key + 1, '\0', wordLen)) continue;
        std::memcpy(word, start + key + 1, wordLen);
        Phase p;
        if (phaseByName(word, p)) found = p;
    }
    return found;
}

}  // namespace oeq
