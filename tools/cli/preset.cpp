// ostrel-eq preset: the user's presets, which both plug-in formats list: save one from a
// setting, list them all (the factory's too), delete one.

#include "plugin/clap_editions.h"
#include "tools/cli/commands.h"
#include "tools/cli/session.h"
#include "tools/cli/user_presets.h"

#include <cstdio>
#include <string>
#include <vector>

namespace oeqcli {

namespace {

// Builds a preset from the state the plug-in itself writes once the given settings are applied.
int save(const Args& args) {
    PluginOptions po;
    std::string description;
    bool force = false, help = false;
    const std::vector<std::string> names = splitArgs(args, help, [&](const std::string& a, size_t& i) {
        if (a == "--force") return force = true;
        // --force is the only flag. Every other argument must be the description or a plug-in
        // option.
        return optionValue(args, i, "--description", description) || takePluginOption(args, i, po);
    });
    if (help) {
        printUsage(stdout);
        return EXIT_OK;
    }
    // Exactly one name is required, checked after --help so that help needs none.
    if (names.size() != 1) throw usageFailure("preset save needs one NAME");
    // The session exists only so the plug-in can produce the state for these settings.
    Session session(pluginPath(po.plugin), *po.edition);
    applySettings(session.instance(), po);
    oeq::PresetFile preset;
    preset.name = names[0];
    preset.edition = po.edition;
    preset.description = description;
    if (!session.instance().saveState(preset.state)) throw runtimeFailure("the plug-in did not give its state");
    saveUserPreset(preset, force);
    // The edition's key and the name are printed as stored.
    std::printf("saved the %s preset \"%s\"\n", po.edition->key, preset.name.c_str());
    // LV2 hosts read the presets' bundles when they scan for plug-ins, not while they run.
    std::printf("LV2 hosts that are already running list it after they rescan their plug-ins or restart\n");
    return EXIT_OK;
}

int list(const Args& args) {
    const oeq::Edition* only = nullptr;
    bool help = false;
    std::string value;
    const std::vector<std::string> rest = splitArgs(args, help, [&](const std::string&, size_t& i) {
        // --edition is the only option. A key that names no edition, or an edition without an
        // identifier, is a usage failure.
        if (!optionValue(args, i, "--edition", value)) return false;
        only = oeq::editionByKey(value.c_str());
        if (!only || !oeqclap::idOf(*only)) throw usageFailure("--edition takes stereo, ms or lr, not '" + value + "'");
        return true;
    });
    if (help) {
        printUsage(stdout);
        return EXIT_OK;
    }
    if (!rest.empty()) throw usageFailure("preset list takes no file or name");
    for (const ListedPreset& p : listPresets()) {
        // A damaged entry is printed whatever --edition says, since it has no edition to compare.
        if (!p.damaged.empty()) {
            // Listed, so the user finds it, with why no plug-in shows it.
            std::printf("user     -       %s  (cannot be loaded: %s)\n", p.file.c_str(), p.damaged.c_str());
            continue;
        }
        // The filter compares edition pointers, so it relies on both sides pointing into the same
        // set of editions.
        if (only && p.edition != only) continue;
        // The source is padded to 8 columns and the edition key to 6. The description follows " -
        // " only when there is one.
        std::printf("%-8s %-6s  %s%s%s\n", p.factory ? "factory" : "user", p.edition->key, p.name.c_str(),
                    p.description.empty() ? "" : "  - ", p.description.c_str());
    }
    return EXIT_OK;
}

int remove(const Args& args) {
    bool help = false;
    // The handler declines every argument, so delete takes no options and anything given counts as
    // a name.
    const std::vector<std::string> names = splitArgs(args, help, [](const std::string&, size_t&) { return false; });
    if (help) {
        printUsage(stdout);
        return EXIT_OK;
    }
    if (names.size() != 1) throw usageFailure("preset delete needs one NAME");
    deleteUserPreset(names[0]);
    std::printf("deleted the preset \"%s\"\n", names[0].c_str());
    return EXIT_OK;
}

}  // namespace

int runPreset(const Args& args) {
    try {
        if (args.empty()) throw usageFailure("preset needs save, list or delete");
        // The first argument picks the subcommand; the rest are handed to it.
        const std::string what = args[0];
        const Args rest(args.begin() + 1, args.end());
        if (what == "save") return save(rest);
        if (what == "list") return list(rest);
        if (what == "delete") return remove(rest);
        if (what == "--help" || what == "-h") {
            printUsage(stdout);
            return EXIT_OK;
        }
        throw usageFailure("preset takes save, list or delete, not '" + what + "'");
    } catch (Failure& f) {
        // Failures from any subcommand get the "preset: " prefix here.
        f.message = "preset: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
