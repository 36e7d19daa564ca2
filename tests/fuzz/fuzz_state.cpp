// st_load on arbitrary bytes, read through a stream whose chunk sizes come from the input.
//
// Input: byte 0 = flags; its low three bits say how many chunk-size bytes follow (0: one
// read takes all it asks for). A chunk byte 0 hands out as much as asked, 255 makes that
// read fail, anything else is the most bytes handed out by that read; the sizes repeat.
// When the top five bits are all set, the text gets a last line without "=" that brings it
// to 65535, 65536 or 65537 bytes (chunk count modulo 3), to reach the size limit. The rest
// of the input is the state text.
//
// Checks: the load succeeds exactly when the stream neither fails nor exceeds 64 KiB;
// a refused load leaves the store untouched; an accepted one leaves every value finite
// and in range, equal bit for bit to a plain re-reading of the text, the phase mode the
// text's last "phase analog|linear" line names (analog without one), and its saved text
// loads back to the identical text.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/phase.h"
#include "core/state_text.h"
#include "host/streams.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

struct ChunkedStream {
    const std::string* text = nullptr;
    std::vector<uint8_t> chunks;
    size_t pos = 0;
    size_t call = 0;
    bool failed = false;
    clap_istream_t stream{this, read};

    static int64_t read(const clap_istream_t* s, void* buffer, uint64_t size) {
        auto* self = static_cast<ChunkedStream*>(s->ctx);
        const size_t left = self->text->size() - self->pos;
        if (left == 0) return 0;
        uint64_t n = size;
        if (!self->chunks.empty()) {
            const uint8_t c = self->chunks[self->call++ % self->chunks.size()];
            if (c == 255) {
                self->failed = true;
                return -1;
            }
            if (c != 0 && c < n) n = c;
        }
        if (n > left) n = left;
        std::memcpy(buffer, self->text->data() + self->pos, n);
        self->pos += n;
        return static_cast<int64_t>(n);
    }
};

std::string save(const LocalInstance& inst) {
    oeqhost::OStream out;
    FUZZ_CHECK(fuzz::ext<clap_plugin_state_t>(inst, CLAP_EXT_STATE)->save(inst.plugin, out.stream()));
    return out.data;
}

bool load(const LocalInstance& inst, const std::string& text) {
    oeqhost::IStream in(text);
    return fuzz::ext<clap_plugin_state_t>(inst, CLAP_EXT_STATE)->load(inst.plugin, in.stream());
}

// The load rules written out plainly: lines at line feeds, key by strtol before the first
// "=", value by strtod after it, finite values for ids 0…15 clamped, the last one wins,
// unnamed ids at their defaults.
void referenceLoad(const std::string& text, double (&v)[oeq::PARAM_COUNT]) {
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) v[id] = oeq::PD[id].def;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const long key = std::strtol(line.substr(0, eq).c_str(), nullptr, 10);
        const double x = std::strtod(line.c_str() + eq + 1, nullptr);
        if (key < 0 || key >= oeq::PARAM_COUNT || !std::isfinite(x)) continue;
        // "Not above min gives min" also turns -0 into +0 at a lower bound of 0.
        const double c = x < oeq::PD[key].max ? x : oeq::PD[key].max;
        v[key] = c > oeq::PD[key].min ? c : oeq::PD[key].min;
    }
}

// The mode's rule written out plainly: the last line "phase WORD" (a carriage return before
// its line feed ignored) whose word is a mode's in any case.
oeq::Phase referencePhase(const std::string& text) {
    oeq::Phase p = oeq::Phase::Analog;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("phase ", 0) != 0) continue;
        std::string word = line.substr(6);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "analog") p = oeq::Phase::Analog;
        if (word == "linear") p = oeq::Phase::Linear;
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LocalInstance inst(fuzz::host());
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const size_t nChunks = flags & 7u;
    if (size < 1 + nChunks) return 0;

    ChunkedStream stream;
    stream.chunks.assign(data + 1, data + 1 + nChunks);
    std::string text(reinterpret_cast<const char*>(data + 1 + nChunks), size - 1 - nChunks);
    if ((flags & 0xf8u) == 0xf8u) {
        const size_t target = oeq::STATE_MAX_BYTES - 1 + nChunks % 3;
        text += '\n';
        if (text.size() < target) text.append(target - text.size(), 'x');
    }
    stream.text = &text;

    const std::string before = save(inst);
    const bool ok = fuzz::ext<clap_plugin_state_t>(inst, CLAP_EXT_STATE)->load(inst.plugin, &stream.stream);
    FUZZ_CHECK(ok == (!stream.failed && text.size() <= oeq::STATE_MAX_BYTES));
    if (!ok) {
        FUZZ_CHECK(save(inst) == before);
        return 0;
    }

    double expected[oeq::PARAM_COUNT];
    referenceLoad(text, expected);
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
        const double v = inst.rec->core.values[id].load();
        FUZZ_CHECK(std::isfinite(v) && fuzz::inRange(id, v));
        FUZZ_CHECK(std::memcmp(&v, &expected[id], sizeof v) == 0);
    }

    FUZZ_CHECK(inst.rec->core.phase.load() == referencePhase(text));

    const std::string first = save(inst);
    FUZZ_CHECK(first.size() < oeq::STATE_BUFFER);
    FUZZ_CHECK(load(inst, first));
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
        const double v = inst.rec->core.values[id].load();
        FUZZ_CHECK(std::memcmp(&v, &expected[id], sizeof v) == 0);
    }
    FUZZ_CHECK(save(inst) == first);
    return 0;
}
