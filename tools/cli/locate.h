#pragma once
// Where the tool looks for the plug-in when no --plugin is given.

#include <string>
#include <vector>

namespace oeqcli {

constexpr const char* PLUGIN_FILE = "ostrel-eq.clap";

// Directories in search order: the entries of CLAP_PATH (colon-separated, empty ones skipped),
// ~/.clap, /usr/lib/clap, /usr/local/lib/clap. Null arguments count as unset.
std::vector<std::string> pluginSearchDirs(const char* clapPath, const char* home);

// The first PLUGIN_FILE in pluginSearchDirs(from the environment), else the plug-in of the build
// tree if it exists; empty when neither is there.
std::string locatePlugin();

// The build-tree plug-in path baked in at compile time (may not exist).
std::string buildTreePlugin();

}  // namespace oeqcli
