#pragma once
// What the commands that drive the plug-in share: the options that choose it and set its
// parameters, the loaded instance, and failures that end a command with one line.

#include "tools/cli/commands.h"

#include "core/editions.h"
#include "core/phase.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace oeqcli {

// Ends a command: "ostrel-eq: <message>" on stderr (followed by the usage text when showUsage)
// and the exit code.
struct Failure {
    int exitCode;
    std::string message;
    bool showUsage = false;
};

// A malformed command line: the message and the usage text.
inline Failure usageFailure(const std::string& message) { return {EXIT_USAGE, message, true}; }
// A well-formed command line that asks for something that does not exist, such as an unknown
// parameter; the usage text would not help.
inline Failure badArgument(const std::string& message) { return {EXIT_USAGE, message, false}; }
inline Failure runtimeFailure(const std::string& message) { return {EXIT_FAILED, message, false}; }

// Prints the failure and returns its exit code.
int report(const Failure& f);

// "ostrel-eq: warning: <message>" on stderr: something the user should know, which does not
// stop the command.
void warn(const std::string& message);
// The warning for input samples the plug-in took as silence, when there were any.
void warnNonFinite(int64_t count);

// "--name VALUE" or "--name=VALUE" at args[i]: stores VALUE, moves i onto the last word used and
// returns true. False when args[i] is another word; throws a usage failure when VALUE is missing.
bool optionValue(const Args& args, size_t& i, const char* name, std::string& value);

// Splits a command line into its file arguments, which it returns, and its options: "--" ends
// the options, --help or -h sets `help`, and every other option goes to `option`, which takes
// it (moving i over a value, as optionValue does) or returns false to have it refused.
std::vector<std::string> splitArgs(const Args& args, bool& help,
                                   const std::function<bool(const std::string&, size_t&)>& option);

// --plugin, --edition, --preset, --state and --set.
struct PluginOptions {
    std::string plugin;                                    // empty: locatePlugin()
    const oeq::Edition* edition = &oeq::STEREO_EDITION;  // --edition stereo|ms|lr
    std::string preset;             // a factory or user preset, loaded first
    std::string state;              // a saved state text, loaded instead of a preset
    std::vector<std::string> sets;  // "NAME=VALUE" or "ID=VALUE", applied last, in this order
    std::optional<oeq::Phase> phase;  // --phase, where a command takes it: over the state's
};

// Takes args[i] if it is one of the PluginOptions (see optionValue); --phase is not one.
bool takePluginOption(const Args& args, size_t& i, PluginOptions& o);
// Takes args[i] if it is --phase analog|linear.
bool takePhaseOption(const Args& args, size_t& i, std::optional<oeq::Phase>& phase);

// The plug-in file loaded and one instance of an edition's plug-in created, on this thread as
// the host's main thread. Throws a runtime failure naming the reason.
class Session {
public:
    explicit Session(std::string path, const oeq::Edition& edition = oeq::STEREO_EDITION);
    oeqhost::Instance& instance() { return *instance_; }
    const oeq::Edition& edition() const { return edition_; }
    // The descriptor of the edition's plug-in.
    const clap_plugin_descriptor_t* descriptor() const { return descriptor_; }
    const oeqhost::Module& module() const { return *module_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    const oeq::Edition& edition_;
    const clap_plugin_descriptor_t* descriptor_ = nullptr;
    std::unique_ptr<oeqhost::Module> module_;
    oeqhost::Host host_;
    std::unique_ptr<oeqhost::Instance> instance_;
};

// The path from --plugin, else the installed or build-tree plug-in; throws when there is none.
std::string pluginPath(const std::string& option);

// Loads --preset or --state and then sends the --set values through params flush, so the plug-in parses and
// clamps them itself, and --phase as applyPhase does. Call before activation. An unknown
// parameter or a value that is neither one of its choices nor a number is a badArgument failure.
void applySettings(oeqhost::Instance& inst, const PluginOptions& o);
// The phase mode, which is no parameter, through the plug-in's state: its own text with the
// mode's line added. Call before activation, where the plug-in takes a new mode.
void applyPhase(oeqhost::Instance& inst, oeq::Phase phase);
// The mode the plug-in holds, as its state says.
oeq::Phase phaseOf(const oeqhost::Instance& inst);

// The parameter values as the plug-in holds them, as many as it has (and the rest 0).
void paramValues(const oeqhost::Instance& inst, double (&v)[oeq::MAX_PARAMS]);

}  // namespace oeqcli
