#include "tools/cli/session.h"

#include "tools/cli/locate.h"

#include "host/events.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace oeqcli {

int report(const Failure& f) {
    if (f.showUsage) return usageError(f.message);
    std::fprintf(stderr, "ostrel-eq: %s\n", f.message.c_str());
    return f.exitCode;
}

bool optionValue(const Args& args, size_t& i, const char* name, std::string& value) {
    const std::string& a = args[i];
    const size_t n = std::strlen(name);
    if (a.compare(0, n, name) != 0) return false;
    if (a.size() == n) {
        if (i + 1 >= args.size()) throw usageFailure(std::string(name) + " needs a value");
        value = args[++i];
        return true;
    }
    if (a[n] != '=') return false;
    value = a.substr(n + 1);
    return true;
}

bool takePluginOption(const Args& args, size_t& i, PluginOptions& o) {
    std::string v;
    if (optionValue(args, i, "--plugin", o.plugin) || optionValue(args, i, "--state", o.state)) return true;
    if (!optionValue(args, i, "--set", v)) return false;
    // Parameter names hold no '=', so the first one ends the name.
    const size_t eq = v.find('=');
    if (eq == 0 || eq == std::string::npos) throw usageFailure("--set needs NAME=VALUE or ID=VALUE, not '" + v + "'");
    o.sets.push_back(v);
    return true;
}

std::string pluginPath(const std::string& option) {
    if (!option.empty()) return option;
    std::string path = locatePlugin();
    if (path.empty())
        throw runtimeFailure(std::string("no ") + PLUGIN_FILE +
                             " found in $CLAP_PATH, ~/.clap, /usr/lib/clap, /usr/local/lib/clap or the build tree (" +
                             buildTreePlugin() + ")");
    return path;
}

Session::Session(std::string path) : path_(std::move(path)) {
    std::string error;
    module_ = oeqhost::Module::load(path_, error);
    if (!module_) throw runtimeFailure(error);
    const clap_plugin_descriptor_t* desc = module_->descriptor(0);
    if (!desc || !desc->id) throw runtimeFailure(path_ + " lists no plug-in");
    instance_ = std::make_unique<oeqhost::Instance>(*module_, host_, desc->id);
    if (!instance_->ok()) throw runtimeFailure(instance_->error());
}

namespace {

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw runtimeFailure("cannot read state file " + path + ": " + std::strerror(errno));
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// By exact name first; a name made of digits alone is then taken as a parameter id.
bool findParam(const oeqhost::Instance& inst, const std::string& key, clap_param_info_t& found) {
    const uint32_t n = inst.paramCount();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && key.find_first_not_of("0123456789") != std::string::npos) break;
        for (uint32_t i = 0; i < n; ++i) {
            clap_param_info_t info{};
            if (!inst.paramInfo(i, info)) continue;
            info.name[CLAP_NAME_SIZE - 1] = 0;
            if (pass == 0 ? key == info.name : std::strtoul(key.c_str(), nullptr, 10) == info.id) {
                found = info;
                return true;
            }
        }
    }
    return false;
}

// The value texts of every step of a stepped parameter; what its text parser recognises besides numbers.
std::vector<std::string> choices(const oeqhost::Instance& inst, const clap_param_info_t& info) {
    std::vector<std::string> out;
    if (!(info.flags & CLAP_PARAM_IS_STEPPED) || !(info.max_value - info.min_value <= 64)) return out;
    for (double v = std::ceil(info.min_value); v <= info.max_value; v += 1) out.push_back(inst.valueText(info.id, v));
    return out;
}

bool startsWithNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

// The plug-in's own parser reads anything, falling back to 0; refusing what it would only
// guess at keeps a mistyped choice from silently becoming the first one.
double parseValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text) {
    const std::vector<std::string> names = choices(inst, info);
    bool known = startsWithNumber(text);
    for (const std::string& c : names) known = known || (!c.empty() && text.compare(0, c.size(), c) == 0);
    if (!known) {
        std::string hint = "give a number";
        for (size_t k = 0; k < names.size(); ++k) hint += (k ? ", \"" : " or one of \"") + names[k] + "\"";
        throw badArgument("'" + text + "' is not a value of \"" + info.name + "\": " + hint);
    }
    double v = 0;
    if (!inst.textToValue(info.id, text, v))
        throw badArgument("the plug-in cannot read '" + text + "' as a value of \"" + info.name + "\"");
    if (!std::isfinite(v)) throw badArgument("'" + text + "' for \"" + std::string(info.name) + "\" is not a finite number");
    return v;
}

}  // namespace

void applySettings(oeqhost::Instance& inst, const PluginOptions& o) {
    if (!o.state.empty() && !inst.loadState(readFile(o.state)))
        throw runtimeFailure("the plug-in rejected the state file " + o.state);
    if (o.sets.empty()) return;
    oeqhost::InputEvents events;
    for (const std::string& s : o.sets) {
        const size_t eq = s.find('=');
        const std::string key = s.substr(0, eq);
        clap_param_info_t info{};
        if (!findParam(inst, key, info))
            throw badArgument("unknown parameter '" + key + "' (ostrel-eq info lists them)");
        events.paramValue(info.id, parseValue(inst, info, s.substr(eq + 1)));
    }
    const auto* params = inst.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (!params || !params->flush) throw runtimeFailure("the plug-in takes no parameter changes outside processing");
    oeqhost::OutputEvents ignored;
    params->flush(inst.plugin(), events.list(), ignored.list());
}

void paramValues(const oeqhost::Instance& inst, double (&v)[16]) {
    for (int id = 0; id < 16; ++id) v[id] = inst.paramValue(static_cast<clap_id>(id));
}

}  // namespace oeqcli
