// ostrel-eq: command-line companion of the plug-in. One entry per subcommand below.

#include "tools/cli/commands.h"
#include "tools/cli/locate.h"
#include "tools/cli/session.h"

#include <cstring>
#include <exception>
#include <new>

namespace oeqcli {

namespace {

// This one table drives both dispatch and printUsage, and its order is the order of the usage
// text. Continuation lines in the strings start with six spaces so that they line up under the
// indent printUsage gives the first line.
const Command COMMANDS[] = {
    {"info", "[--plugin PATH] [--edition E] [--phase P] [--json]",
     "show the plug-in's descriptor, audio ports, latency at 44.1, 48 and 96 kHz (in the mode --phase\n"
     "      names) and parameters",
     runInfo},
    {"render", "IN OUT [--plugin PATH] [--edition E] [--phase P] [--preset NAME] [--set NAME=VALUE ...] [--state FILE]\n"
     "      [--save-state FILE] [--align]",
     "run a sound file through the plug-in into OUT, the kind of file OUT's extension names (.wav,\n"
     "      .flac, .aiff, .ogg, .opus, .mp3, ...; IN's own format without one), with IN's sample format\n"
     "      where that file holds it (--set: a parameter's name or id and a knob position, a value as\n"
     "      shown such as \"+3 dB\" or \"1.2 kHz\", or a choice; --align: remove the plug-in's latency)",
     runRender},
    {"response", "[--plugin PATH] [--edition E] [--phase P] [--preset NAME] [--set NAME=VALUE ...] [--state FILE] [--csv]",
     "print the response curve (dB at 160 frequencies from 20 Hz to 20 kHz) of a setting; with two\n"
     "      control sets, both curves (the first is the mid's or the left's)",
     runResponse},
    {"analyse", "IN [--plugin PATH] [--edition E] [--phase P] [--preset NAME] [--set NAME=VALUE ...] [--state FILE] [--csv]",
     "print IN's spectrum (dBFS, 1/6-octave bands, 20 Hz to 20 kHz) before and after a setting; with\n"
     "      two control sets, the mid and side (or left and right) spectra",
     runAnalyse},
    {"demo", "[--plugin PATH] [--dir DIR]",
     "write a short test signal to DIR and render it through the plug-in with an audible setting", runDemo},
    {"match", "REFERENCE IN [--edition E] [--amount PERCENT] [--keep NAME ...] [--save-state FILE]\n"
     "      [--save-preset NAME [--force]] [--csv] [--plugin PATH] [--preset NAME] [--set NAME=VALUE ...] [--state FILE]",
     "find the setting of the panel's controls that brings IN's tone toward REFERENCE's; prints it as\n"
     "      --set arguments, the level difference it leaves to you and how close it came (--amount: how\n"
     "      far to go, default 100; --keep: hold a control where --set or --state put it, repeatable;\n"
     "      --save-preset: keep the result as a user preset; --csv: per band\n"
     "      frequency_hz,target_db,fitted_db)",
     runMatch},
    {"preset", "save NAME [--edition E] [--description TEXT] [--force] [--preset NAME] [--set NAME=VALUE ...]\n"
     "      [--state FILE] [--plugin PATH] | list [--edition E] | delete NAME",
     "the user's presets, which CLAP and LV2 hosts list: save one from a setting (--force replaces one\n"
     "      of that name), list them with the factory presets, delete one",
     runPreset},
    {"snapshot", "OUT.png [--width W] [--plugin PATH] [--edition E] [--phase P] [--preset NAME] [--set NAME=VALUE ...]\n"
     "      [--state FILE] [--analyse IN]",
     "paint one editor frame of a setting into a PNG image (W: 700 to 2600 pixels, default 1400);\n"
     "      no X server needed; --analyse shows IN's long-term spectrum before and after the setting",
     runSnapshot},
};

}  // namespace

// For each command, prints the name and synopsis on one line with the summary indented below, then
// the notes shared by all commands. The sentence about the build tree appears only when a
// build-tree path was compiled in.
void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: ostrel-eq <command> [options]\n\ncommands:\n");
    for (const Command& c : COMMANDS) std::fprintf(to, "  %s %s\n      %s\n", c.name, c.synopsis, c.summary);
    std::fprintf(to,
                 "\n--edition E chooses the plug-in: stereo (the default), ms (mid/side) or lr (left/right);\n"
                 "with ms and lr every band control has its set's letter first (\"S Low: Gain\").\n"
                 "--preset NAME starts from a factory or user preset of the edition (ostrel-eq preset list);\n"
                 "--state FILE from a saved state instead; the --set values then apply on top, in order.\n"
                 "--phase P chooses the mode: analog (as the unit, minimum phase; the default) or linear\n"
                 "(linear phase, the same magnitude, 210 ms of latency and pre-ring); a state carries it.\n"
                 "\nWithout --plugin the plug-in is looked for as ostrel-eq.clap in each directory of\n"
                 "$CLAP_PATH, then ~/.clap, /usr/lib/clap and /usr/local/lib/clap%s.\n",
                 buildTreePlugin().empty() ? "" : ", and finally in the\nbuild tree this program was built in");
}

// Writes the message, a blank line and the whole usage text, all on stderr. It returns EXIT_USAGE
// (2), so a command can write return usageError(...).
int usageError(const std::string& message) {
    std::fprintf(stderr, "ostrel-eq: %s\n\n", message.c_str());
    printUsage(stderr);
    return EXIT_USAGE;
}

}  // namespace oeqcli

namespace {

int dispatch(int argc, char** argv) {
    using namespace oeqcli;
    // With no command at all, the result is a usage error that exits with 2.
    if (argc < 2) return usageError("no command given");
    const std::string name = argv[1];
    // help, --help and -h print the usage on stdout and succeed, unlike a usage error.
    if (name == "help" || name == "--help" || name == "-h") {
        printUsage(stdout);
        return EXIT_OK;
    }
    for (const Command& c : COMMANDS)
        if (name == c.name) return c.run(Args(argv + 2, argv + argc));
    return usageError("unknown command '" + name + "'");
}

// One line, built without allocating: it may report that memory ran out.
int fail(const char* what) {
    // The format is a literal and the message a plain char pointer, so no std::string has to be
    // built.
    std::fprintf(stderr, "ostrel-eq: %s\n", what);
    return oeqcli::EXIT_FAILED;
}

}  // namespace

// The commands end their own failures; whatever still escapes them (memory running out, a
// library's exception) ends here in one line instead of in std::terminate.
int main(int argc, char** argv) {
    // The order of the handlers matters. Failure comes first so that it gets the commands' own
    // report, and bad_alloc must come before std::exception, which it derives from, or it would be
    // caught as a generic exception. Exit code 1 is returned for everything except what report
    // decides for a Failure.
    try {
        return dispatch(argc, argv);
    } catch (const oeqcli::Failure& f) {
        return oeqcli::report(f);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected error");
    }
}
