// ostrel-eq info: what a host learns about the plug-in when it scans it.

#include "core/numtext.h"
#include "plugin/clap_editions.h"
#include "tools/cli/commands.h"
#include "tools/cli/json.h"
#include "tools/cli/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace oeqcli {

namespace {

// One audio port as the plug-in reported it. The direction and the position in the plug-in's list
// are kept beside the CLAP info, because that struct carries only an id and does not record which
// list the port came from.
struct Port {
    bool input;
    uint32_t index;
    clap_audio_port_info_t info;
};

// One parameter, read once in collect so that printText and printJson show the same values.
// choices stays empty unless listable accepts the parameter's range.
struct Param {
    clap_param_info_t info;
    double value;
    std::string text;                  // value_to_text of the current value
    std::vector<std::string> choices;  // value texts of every step of an enumerated parameter
};

// The latency depends on the rate, so a host learns it only by activating the plug-in.
struct Latency {
    int rate;
    // When this is false, samples stays 0; printText prints a dash for it and printJson prints
    // null.
    bool active;  // false: the plug-in would not activate at this rate
    uint32_t samples;
};

// Everything collect gathers. desc is the pointer the session handed out, and runInfo uses the
// Report only while that Session is still alive.
struct Report {
    std::string path;
    const clap_plugin_descriptor_t* desc;
    std::vector<Port> ports;
    std::vector<Param> params;
    std::vector<Latency> latencies;
};

// The rates at which latency is probed, matching the 44.1, 48 and 96 kHz that the usage text
// promises.
const int LATENCY_RATES[] = {44100, 48000, 96000};
// The largest block passed to activate. Nothing is processed here; the value only lets the plug-in
// activate.
constexpr uint32_t MAX_FRAMES = 512;

// Null descriptor fields become empty strings, and printText then drops their rows.
std::string str(const char* s) { return s ? s : ""; }

// The short %g form (six significant digits) used for ranges and defaults in the text table; the
// JSON output uses jsonNumber to keep full precision.
std::string num(double v) { return oeq::numbersText("%g", v); }

// Gives major.minor.revision, for example {1, 2, 0} gives "1.2.0".
std::string version(const clap_version_t& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

std::vector<std::string> features(const clap_plugin_descriptor_t* d) {
    std::vector<std::string> out;
    // Walks the null-terminated features array; a null array pointer gives an empty list.
    for (const char* const* f = d->features; f && *f; ++f) out.emplace_back(*f);
    return out;
}

// The order of this table sets the order of the words in both outputs.
const struct {
    uint32_t bit;
    const char* word;
} PARAM_FLAGS[] = {
    {CLAP_PARAM_IS_AUTOMATABLE, "automatable"}, {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
    {CLAP_PARAM_IS_STEPPED, "stepped"},         {CLAP_PARAM_IS_ENUM, "enum"},
    {CLAP_PARAM_IS_PERIODIC, "periodic"},       {CLAP_PARAM_IS_BYPASS, "bypass"},
    {CLAP_PARAM_IS_READONLY, "read-only"},      {CLAP_PARAM_IS_HIDDEN, "hidden"},
    {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
};

// Bits that are not in PARAM_FLAGS give no word. The JSON output also prints the raw number, so
// those bits are not lost there.
std::vector<std::string> flagWords(uint32_t flags) {
    std::vector<std::string> out;
    for (const auto& f : PARAM_FLAGS)
        if (flags & f.bit) out.emplace_back(f.word);
    return out;
}

// For example, {"a", "b"} with ", " gives "a, b"; an empty vector gives "".
std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
    return out;
}

// A stepped range small enough to list every value.
bool listable(const clap_param_info_t& i) {
    // Only stepped parameters with finite, ordered bounds at most 64 apart qualify, so at most 65
    // texts are collected. For example, a stepped range of 0 to 3 gives four choices.
    return (i.flags & CLAP_PARAM_IS_STEPPED) && std::isfinite(i.min_value) && std::isfinite(i.max_value) &&
           i.max_value >= i.min_value && i.max_value - i.min_value <= 64;
}

// Inputs come before outputs, each in the plug-in's own order. A port or parameter whose info call
// fails is left out, so the index values in the report can have gaps.
Report collect(const std::string& path, const clap_plugin_descriptor_t* desc, oeqhost::Instance& inst) {
    Report r{path, desc, {}, {}, {}};
    for (bool input : {true, false}) {
        const uint32_t n = inst.audioPortCount(input);
        for (uint32_t i = 0; i < n; ++i) {
            Port p{input, i, {}};
            if (inst.audioPortInfo(i, input, p.info)) r.ports.push_back(p);
        }
    }
    const uint32_t n = inst.paramCount();
    for (uint32_t i = 0; i < n; ++i) {
        Param p{};
        if (!inst.paramInfo(i, p.info)) continue;
        // Forcing the last byte to NUL keeps a name that fills the whole buffer from running past
        // it when it is printed or copied into a std::string.
        p.info.name[CLAP_NAME_SIZE - 1] = 0;
        p.info.module[CLAP_PATH_SIZE - 1] = 0;
        p.value = inst.paramValue(p.info.id);
        p.text = inst.valueText(p.info.id, p.value);
        // Steps by 1 from ceil(min) up to max. For example, a range of -0.5 to 2 asks for the
        // texts of 0, 1 and 2.
        if (listable(p.info))
            for (double v = std::ceil(p.info.min_value); v <= p.info.max_value; v += 1)
                p.choices.push_back(inst.valueText(p.info.id, v));
        r.params.push_back(std::move(p));
    }
    for (int rate : LATENCY_RATES) {
        // Each rate gets its own activation. deactivate follows each attempt, so the next rate
        // starts from an inactive instance.
        Latency l{rate, inst.activate(rate, 1, MAX_FRAMES), 0};
        if (l.active) l.samples = inst.latency();
        inst.deactivate();
        r.latencies.push_back(l);
    }
    return r;
}

void printText(const Report& r) {
    const clap_plugin_descriptor_t* d = r.desc;
    std::printf("%s\n", str(d->name).c_str());
    const std::pair<const char*, std::string> rows[] = {
        {"id", str(d->id)},
        {"vendor", str(d->vendor)},
        {"version", str(d->version)},
        {"description", str(d->description)},
        {"features", join(features(d), ", ")},
        {"url", str(d->url)},
        {"CLAP", version(d->clap_version)},
        {"file", r.path},
    };
    for (const auto& row : rows)
        if (!row.second.empty()) std::printf("  %-12s %s\n", row.first, row.second.c_str());

    std::printf("\nAudio ports (%zu)\n", r.ports.size());
    for (const Port& p : r.ports) {
        const clap_audio_port_info_t& i = p.info;
        // A null or empty port type prints as "-", and the word "main" is appended only for a port
        // flagged as the main one.
        std::printf("  %-6s %u  %-16s %u ch  %-8s%s\n", p.input ? "input" : "output", p.index, i.name,
                    i.channel_count, i.port_type && *i.port_type ? i.port_type : "-",
                    (i.flags & CLAP_AUDIO_PORT_IS_MAIN) ? "  main" : "");
    }

    std::printf("\nLatency\n");
    for (const Latency& l : r.latencies) {
        if (l.active)
            std::printf("  %5d Hz  %u samples\n", l.rate, l.samples);
        else
            std::printf("  %5d Hz  - (does not activate)\n", l.rate);
    }

    // The widths start at the lengths of the headers "name", "range" and "value" (4, 5 and 5).
    // Each then grows to the widest entry, so every row lines up under its header.
    size_t nameW = 4, rangeW = 5, textW = 5;
    std::vector<std::string> ranges;
    for (const Param& p : r.params) {
        ranges.push_back(num(p.info.min_value) + " .. " + num(p.info.max_value));
        nameW = std::max(nameW, std::string(p.info.name).size());
        rangeW = std::max(rangeW, ranges.back().size());
        textW = std::max(textW, p.text.size());
    }
    // printf's * width takes an int, not a size_t.
    const int nw = static_cast<int>(nameW), rw = static_cast<int>(rangeW), tw = static_cast<int>(textW);
    std::printf("\nParameters (%zu)\n", r.params.size());
    std::printf("  %4s  %-*s  %-*s  %7s  %-*s  %s\n", "id", nw, "name", rw, "range", "default", tw, "value", "flags");
    for (size_t k = 0; k < r.params.size(); ++k) {
        const Param& p = r.params[k];
        // An empty value text prints as "-" so that the columns after it keep their places.
        std::printf("  %4u  %-*s  %-*s  %7s  %-*s  %s\n", p.info.id, nw, p.info.name, rw, ranges[k].c_str(),
                    num(p.info.default_value).c_str(), tw, p.text.empty() ? "-" : p.text.c_str(), join(flagWords(p.info.flags), ",").c_str());
    }
}

std::string jsonArray(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + jsonString(v[i]);
    return out + "]";
}

// Built by hand with printf. Every array element after the first starts with a comma, and the
// closing bracket is put on its own indented line only when the array had items, so an empty array
// prints as [].
void printJson(const Report& r) {
    const clap_plugin_descriptor_t* d = r.desc;
    std::printf("{\n  \"path\": %s,\n", jsonString(r.path).c_str());
    std::printf("  \"descriptor\": {\n");
    std::printf("    \"clap_version\": %s,\n", jsonString(version(d->clap_version)).c_str());
    const std::pair<const char*, const char*> fields[] = {
        {"id", d->id},           {"name", d->name},     {"vendor", d->vendor},
        {"url", d->url},         {"manual_url", d->manual_url},
        {"support_url", d->support_url},                {"version", d->version},
        {"description", d->description},
    };
    // A null descriptor field prints as "" through jsonString(const char*); every field ends with
    // a comma because features always follows.
    for (const auto& f : fields) std::printf("    \"%s\": %s,\n", f.first, jsonString(f.second).c_str());
    std::printf("    \"features\": %s\n  },\n", jsonArray(features(d)).c_str());

    std::printf("  \"audio_ports\": [");
    for (size_t k = 0; k < r.ports.size(); ++k) {
        const Port& p = r.ports[k];
        std::printf("%s\n    {\"direction\": \"%s\", \"index\": %u, \"id\": %u, \"name\": %s, \"channels\": %u, "
                    "\"type\": %s, \"flags\": %u}",
                    k ? "," : "", p.input ? "input" : "output", p.index, p.info.id, jsonString(p.info.name).c_str(),
                    p.info.channel_count, jsonString(p.info.port_type).c_str(), p.info.flags);
    }
    std::printf("%s],\n", r.ports.empty() ? "" : "\n  ");

    std::printf("  \"latency\": [");
    for (size_t k = 0; k < r.latencies.size(); ++k) {
        const Latency& l = r.latencies[k];
        std::printf("%s\n    {\"sample_rate\": %d, \"samples\": %s}", k ? "," : "", l.rate,
                    l.active ? std::to_string(l.samples).c_str() : "null");
    }
    std::printf("%s],\n", r.latencies.empty() ? "" : "\n  ");

    std::printf("  \"parameters\": [");
    for (size_t k = 0; k < r.params.size(); ++k) {
        const Param& p = r.params[k];
        std::printf("%s\n    {\"id\": %u, \"name\": %s, \"module\": %s, \"flags\": %u, \"flag_names\": %s, "
                    "\"min\": %s, \"max\": %s, \"default\": %s, \"value\": %s, \"text\": %s",
                    k ? "," : "", p.info.id, jsonString(p.info.name).c_str(), jsonString(p.info.module).c_str(),
                    p.info.flags, jsonArray(flagWords(p.info.flags)).c_str(), jsonNumber(p.info.min_value).c_str(),
                    jsonNumber(p.info.max_value).c_str(), jsonNumber(p.info.default_value).c_str(),
                    jsonNumber(p.value).c_str(), jsonString(p.text).c_str());
        // Only listable parameters get a "choices" key; the others leave it out entirely.
        if (!p.choices.empty()) std::printf(", \"choices\": %s", jsonArray(p.choices).c_str());
        std::printf("}");
    }
    std::printf("%s]\n}\n", r.params.empty() ? "" : "\n  ");
}

}  // namespace

// All options are parsed before any plug-in is loaded, so a usage error never loads one. Without
// --edition the stereo edition is used.
int runInfo(const Args& args) {
    std::string path, edition;
    bool json = false;
    const oeq::Edition* e = &oeq::STEREO_EDITION;
    std::optional<oeq::Phase> phase;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Any option that starts with --phase goes to takePhaseOption. A Failure that it throws is
        // turned into a usage error rather than a runtime one.
        if (a.rfind("--phase", 0) == 0) {
            try {
                if (!takePhaseOption(args, i, phase)) return usageError("info: unknown option '" + a + "'");
            } catch (const Failure& f) {
                return usageError("info: " + f.message);
            }
        } else if (a == "--json") {
            json = true;
        } else if (a == "--help" || a == "-h") {
            printUsage(stdout);
            return EXIT_OK;
        } else if (a == "--plugin") {
            if (i + 1 >= args.size()) return usageError("info: --plugin needs a path");
            path = args[++i];
        } else if (a.rfind("--plugin=", 0) == 0) {
            // 9 is the length of "--plugin=".
            path = a.substr(9);
        } else if (a == "--edition" || a.rfind("--edition=", 0) == 0) {
            if (a == "--edition" && i + 1 >= args.size()) return usageError("info: --edition needs a value");
            // 10 is the length of "--edition=".
            edition = a == "--edition" ? args[++i] : a.substr(10);
            e = oeq::editionByKey(edition.c_str());
            // A known edition key that has no CLAP id is refused in the same way as an unknown
            // key.
            if (!e || !oeqclap::idOf(*e)) return usageError("info: --edition takes stereo, ms or lr, not '" + edition + "'");
        } else {
            return usageError("info: unknown option '" + a + "'");
        }
    }
    try {
        Session session(pluginPath(path), *e);
        // The latency each mode has is what a host would read after activating it in that mode.
        if (phase) applyPhase(session.instance(), *phase);
        // session.path() rather than the option is used, so the report names the file that was
        // actually loaded.
        const Report r = collect(session.path(), session.descriptor(), session.instance());
        if (json)
            printJson(r);
        else
            printText(r);
        return EXIT_OK;
    } catch (const Failure& f) {
        return report(f);
    }
}

}  // namespace oeqcli
