// The state is the sixteen store values as text, one "id=value" line each.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/boundary.h"
#include "plugin/state.h"

size_t formatState(const std::atomic<double>* values, char* buf, size_t size) {
    size_t len = 0;
    for (int id = 0; id < PARAM_COUNT && len < size; ++id) {
        // %.17g round-trips every double exactly.
        const int w = std::snprintf(buf + len, size - len, "%d=%.17g\n", id, values[id].load());
        if (w < 0) break;
        len += static_cast<size_t>(w);
    }
    return len < size ? len : size - 1;
}

void parseState(const char* text, size_t len, std::atomic<double>* values) {
    bool seen[PARAM_COUNT] = {};
    std::string line;
    size_t pos = 0;
    while (pos < len) {
        const char* start = text + pos;
        const void* nl = std::memchr(start, '\n', len - pos);
        const size_t lineLen = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : len - pos;
        pos += lineLen + 1;
        // A copy ends the line with a terminator, so strtol/strtod cannot read past it
        // (and an embedded NUL simply ends the value early).
        line.assign(start, lineLen);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        line[eq] = '\0';
        const long key = std::strtol(line.c_str(), nullptr, 10);
        const double v = std::strtod(line.c_str() + eq + 1, nullptr);
        if (key < 0 || key >= PARAM_COUNT || !std::isfinite(v)) continue;
        values[key].store(clampParam(static_cast<int>(key), v));
        seen[key] = true;
    }
    for (int id = 0; id < PARAM_COUNT; ++id)
        if (!seen[id]) values[id].store(PD[id].def);
}

namespace {

// Saved states travel between machines, so their numbers are always written and
// read with a decimal point, whatever numeric locale the host runs under. The
// switch is per thread and undone on return.
class CNumbers {
public:
    CNumbers() {
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        old_ = c ? uselocale(c) : static_cast<locale_t>(0);
    }
    ~CNumbers() {
        if (old_) uselocale(old_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t old_;
};

bool st_save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    Plugin* p = self(plugin);
    if (!p || !stream || !stream->write) return false;
    try {
        char buf[STATE_BUFFER];
        size_t len;
        {
            CNumbers c;
            len = formatState(p->values, buf, sizeof buf);
        }
        size_t done = 0;
        while (done < len) {
            const int64_t w = stream->write(stream, buf + done, len - done);
            if (w <= 0) return false;
            done += static_cast<size_t>(w) < len - done ? static_cast<size_t>(w) : len - done;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool st_load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    Plugin* p = self(plugin);
    if (!p || !stream || !stream->read) return false;
    try {
        std::string text;
        char chunk[256];
        for (;;) {
            const int64_t r = stream->read(stream, chunk, sizeof chunk);
            if (r == 0) break;
            // An error mid-stream would otherwise load a truncated text and quietly
            // reset every parameter it did not reach.
            if (r < 0) return false;
            text.append(chunk, static_cast<size_t>(r) < sizeof chunk ? static_cast<size_t>(r) : sizeof chunk);
            if (text.size() > STATE_MAX_BYTES) return false;  // refused whole; the store is untouched
        }
        CNumbers c;
        parseState(text.data(), text.size(), p->values);
        p->changed.store(true);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

const clap_plugin_state_t EXT_STATE = {st_save, st_load};
