/*
 * Implements the shared command-line machinery: option helpers that move the argument index over
 * any value they consume, Failure values that are thrown and turned into one stderr line and an
 * exit code by report, and a Session that loads the plug-in module, picks the descriptor whose id
 * matches the chosen edition and creates one instance. Commands then call applySettings, which
 * loads a preset or state first, then the phase mode, then each --set value in order. They read
 * the result back with paramValues or phaseOf.
 */
#include "tools/cli/session.h"

#include "tools/cli/locate.h"
#include "tools/cli/set_value.h"
#include "tools/cli/user_presets.h"

#include "core/numtext.h"
#include "core/state_text.h"
#include "host/events.h"
#include "plugin/clap_editions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace oeqcli {

int report(const Failure& f) {
    // With showUsage the message goes to usageError and its return value, not f.exitCode, becomes
    // the exit code.
    if (f.showUsage) return usageError(f.message);
    std::fprintf(stderr, "ostrel-eq: %s\n", f.message.c_str());
    return f.exitCode;
}

void warn(const std::string& message) { std::fprintf(stderr, "ostrel-eq: warning: %s\n", message.c_str()); }

void warnNonFinite(int64_t count) {
    // A count of zero prints nothing.
    if (count) warn(std::to_string(count) + " non-finite input samples were treated as silence");
}

bool optionValue(const Args& args, size_t& i, const char* name, std::string& value) {
    const std::string& a = args[i];
    const size_t n = std::strlen(name);
    // A prefix match only; the check below still refuses a longer word such as "--settings" for
    // "--set".
    if (a.compare(0, n, name) != 0) return false;
    if (a.size() == n) {
        if (i + 1 >= args.size()) throw usageFailure(std::string(name) + " needs a value");
        value = args[++i];
        return true;
    }
    // Anything other than '=' right after the name means a different option, so false is returned
    // and i is left alone.
    if (a[n] != '=') return false;
    value = a.substr(n + 1);
    return true;
}

std::vector<std::string> splitArgs(const Args& args, bool& help,
                                   const std::function<bool(const std::string&, size_t&)>& option) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Empty words and words not starting with '-' are files, as is every word after "--".
        if (optionsEnded || a.empty() || a[0] != '-')
            files.push_back(a);
        else if (a == "--")
            optionsEnded = true;
        else if (a == "--help" || a == "-h")
            help = true;
        else if (!option(a, i))
            throw usageFailure("unknown option '" + a + "'");
    }
    return files;
}

bool takePluginOption(const Args& args, size_t& i, PluginOptions& o) {
    std::string v;
    // Short-circuit: at most one of these consumes args[i]. The conflict check then runs after
    // either of --preset or --state, so it fires whichever comes second.
    if (optionValue(args, i, "--plugin", o.plugin) || optionValue(args, i, "--state", o.state) ||
        optionValue(args, i, "--preset", o.preset)) {
        if (!o.state.empty() && !o.preset.empty()) throw usageFailure("--preset and --state both give a whole setting; give one");
        return true;
    }
    if (optionValue(args, i, "--edition", v)) {
        const oeq::Edition* e = oeq::editionByKey(v.c_str());
        // An edition is refused both when the key is unknown and when it has no plug-in id.
        if (!e || !oeqclap::idOf(*e)) throw usageFailure("--edition takes stereo, ms or lr, not '" + v + "'");
        o.edition = e;
        return true;
    }
    if (!optionValue(args, i, "--set", v)) return false;
    // Parameter names hold no '=', so the first one ends the name.
    const size_t eq = v.find('=');
    // eq == 0 is an empty name and npos is no '=' at all; an empty value after '=' is kept and
    // left to parseValue.
    if (eq == 0 || eq == std::string::npos) throw usageFailure("--set needs NAME=VALUE or ID=VALUE, not '" + v + "'");
    o.sets.push_back(v);
    return true;
}

bool takePhaseOption(const Args& args, size_t& i, std::optional<oeq::Phase>& phase) {
    std::string v;
    if (!optionValue(args, i, "--phase", v)) return false;
    oeq::Phase p;
    if (!oeq::phaseByName(v.c_str(), p)) throw usageFailure("--phase takes analog or linear, not '" + v + "'");
    phase = p;
    return true;
}

std::string pluginPath(const std::string& option) {
    if (!option.empty()) return option;
    std::string path = locatePlugin();
    if (path.empty())
        throw runtimeFailure(std::string("no ") + PLUGIN_FILE + " found in $CLAP_PATH, ~/.clap, /usr/lib/clap" +
                             (buildTreePlugin().empty() ? " or /usr/local/lib/clap"
                                                        : ", /usr/local/lib/clap or the build tree (" + buildTreePlugin() + ")"));
    return path;
}

// Members are destroyed in reverse order, so instance_ goes before host_ and module_, which it
// uses.
Session::Session(std::string path, const oeq::Edition& edition) : path_(std::move(path)), edition_(edition) {
    std::string error;
    module_ = oeqhost::Module::load(path_, error);
    if (!module_) throw runtimeFailure(error);
    // The !descriptor_ test stops at the first match; descriptors or ids that are null are
    // skipped.
    for (uint32_t i = 0; i < module_->pluginCount() && !descriptor_; ++i) {
        const clap_plugin_descriptor_t* d = module_->descriptor(i);
        if (d && d->id && std::strcmp(d->id, oeqclap::idOf(edition)) == 0) descriptor_ = d;
    }
    if (!descriptor_) throw runtimeFailure(path_ + " has no " + edition.name);
    instance_ = std::make_unique<oeqhost::Instance>(*module_, host_, descriptor_->id);
    if (!instance_->ok()) throw runtimeFailure(instance_->error());
}

namespace {

// Reads at most one byte more than the plug-in would take, so that a huge file or a device
// such as /dev/zero is refused at once instead of filling the memory.
std::string readStateFile(const std::string& path) {
    // With room for one byte over the limit, a read that fills the buffer proves the file is too
    // big without reading the rest.
    std::string text(oeq::STATE_MAX_BYTES + 1, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw runtimeFailure("cannot read state file " + path + ": " + std::strerror(errno));
    const size_t n = std::fread(&text[0], 1, text.size(), f);
    // errno is taken before fclose, which could change it.
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error) throw runtimeFailure("cannot read state file " + path + ": " + std::strerror(error));
    if (n > oeq::STATE_MAX_BYTES)
        throw runtimeFailure("the state file " + path + " is larger than the " + std::to_string(oeq::STATE_MAX_BYTES) +
                             " bytes a saved state can have");
    text.resize(n);
    return text;
}

// By exact name first; a name made of digits alone is then taken as a parameter id.
bool findParam(const oeqhost::Instance& inst, const std::string& key, clap_param_info_t& found) {
    const uint32_t n = inst.paramCount();
    for (int pass = 0; pass < 2; ++pass) {
        // Example: "12" is first looked up as a name, then as id 12; "Gain" never reaches the id
        // pass.
        if (pass == 1 && key.find_first_not_of("0123456789") != std::string::npos) break;
        for (uint32_t i = 0; i < n; ++i) {
            clap_param_info_t info{};
            if (!inst.paramInfo(i, info)) continue;
            // Forces termination in case the plug-in filled the whole name field.
            info.name[CLAP_NAME_SIZE - 1] = 0;
            if (pass == 0 ? key == info.name : oeq::readUnsigned(key.c_str()) == info.id) {
                found = info;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void applySettings(oeqhost::Instance& inst, const PluginOptions& o) {
    // Phase is applied after the preset or state, so --phase overrides the mode those hold, and
    // each --set then lands on top of all of them.
    if (!o.preset.empty() && !inst.loadState(presetState(o.preset, *o.edition)))
        throw runtimeFailure("the plug-in rejected the preset " + o.preset);
    if (!o.state.empty() && !inst.loadState(readStateFile(o.state)))
        throw runtimeFailure("the plug-in rejected the state file " + o.state);
    if (o.phase) applyPhase(inst, *o.phase);
    if (o.sets.empty()) return;
    const auto* params = inst.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (!params || !params->flush) throw runtimeFailure("the plug-in takes no parameter changes outside processing");
    // One flush per value, in order: a later value in dB is then read from the texts of the
    // setting so far, as the gain texts follow the range switch.
    for (const std::string& s : o.sets) {
        // takePluginOption already refused values without '=', so eq is a real position here.
        const size_t eq = s.find('=');
        const std::string key = s.substr(0, eq);
        clap_param_info_t info{};
        if (!findParam(inst, key, info))
            throw badArgument("unknown parameter '" + key + "' (ostrel-eq info lists them)");
        oeqhost::InputEvents events;
        events.paramValue(info.id, parseValue(inst, info, s.substr(eq + 1)));
        oeqhost::OutputEvents ignored;
        // Output events from the flush are discarded.
        params->flush(inst.plugin(), events.list(), ignored.list());
    }
}

void applyPhase(oeqhost::Instance& inst, oeq::Phase phase) {
    std::string text;
    if (!inst.saveState(text)) throw runtimeFailure("the plug-in did not save its state");
    // The current setting is saved and reloaded with the phase line appended, so the parameter
    // values survive the mode change.
    if (!inst.loadState(text + oeq::phaseLine(phase))) throw runtimeFailure("the plug-in rejected the phase mode");
}

oeq::Phase phaseOf(const oeqhost::Instance& inst) {
    std::string text;
    if (!inst.saveState(text)) throw runtimeFailure("the plug-in did not save its state");
    return oeq::parsePhaseLine(text.data(), text.size());
}

void paramValues(const oeqhost::Instance& inst, double (&v)[oeq::MAX_PARAMS]) {
    const uint32_t n = inst.paramCount();
    // Each index is passed as a parameter id, so ids 0 to n-1 are read and slots from n up are 0.
    for (uint32_t id = 0; id < static_cast<uint32_t>(oeq::MAX_PARAMS); ++id) v[id] = id < n ? inst.paramValue(id) : 0.0;
}

}  // namespace oeqcli
