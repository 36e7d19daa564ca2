// clap.state: the core's state text through the host's streams: the heard setting, and the
// kept A/B setting while it differs.
#include <cstdint>
#include <string>

#include "core/phase.h"
#include "core/state_text.h"
#include "plugin/boundary.h"

namespace {

bool st_save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    Plugin* p = self(plugin);
    if (!p || !stream || !stream->write) return false;
    try {
        char buf[oeq::STATE_BUFFER];
        const oeq::KeptSetting kept = p->core.kept.load();
        size_t len = oeq::formatState(p->core.edition, p->core.values, buf, sizeof buf, &kept);
        len += oeq::formatPhaseLine(p->core.phase.load(), buf + len, sizeof buf - len);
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
            if (text.size() > oeq::STATE_MAX_BYTES) return false;  // refused whole; the store is untouched
        }
        oeq::KeptSetting kept;
        const bool changed = oeq::parseState(p->core.edition, text.data(), text.size(), p->core.values, &kept);
        p->core.kept.store(kept);
        p->core.changed.store(true);
        // A state without the line, as every state before the mode existed, is analog.
        choosePhase(*p, oeq::parsePhaseLine(text.data(), text.size()));
        if (changed) rescanParams(*p);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

const clap_plugin_state_t EXT_STATE = {st_save, st_load};
