/*
 * Finds the plug-in file. It walks a directory list built from CLAP_PATH, the home directory and
 * two system directories, and then falls back to the path compiled in as OEQ_BUILD_PLUGIN.
 */
#include "tools/cli/locate.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef OEQ_BUILD_PLUGIN
// An empty value means there is no build-tree fallback, and both locatePlugin and the usage text
// test for that.
#define OEQ_BUILD_PLUGIN ""
#endif

namespace oeqcli {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* homeDir() {
    // A HOME that is set and not empty wins; otherwise the passwd entry of the real user is used,
    // and the result is null when neither exists.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    const passwd* pw = getpwuid(getuid());
    return pw ? pw->pw_dir : nullptr;
}

}  // namespace

std::vector<std::string> pluginSearchDirs(const char* clapPath, const char* home) {
    std::vector<std::string> dirs;
    if (clapPath) {
        std::string all = clapPath;
        size_t start = 0;
        // The test is <= so that the piece after the last colon is still read. For example, "a::b"
        // gives "a" and "b", and a trailing colon adds nothing.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) dirs.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    if (home && *home) dirs.push_back(std::string(home) + "/.clap");
    dirs.push_back("/usr/lib/clap");
    dirs.push_back("/usr/local/lib/clap");
    return dirs;
}

std::string buildTreePlugin() { return OEQ_BUILD_PLUGIN; }

std::string locatePlugin() {
    for (const std::string& dir : pluginSearchDirs(std::getenv("CLAP_PATH"), homeDir())) {
        const std::string path = dir + "/" + PLUGIN_FILE;
        if (isFile(path)) return path;
    }
    const std::string built = buildTreePlugin();
    // The baked-in path is returned only if a regular file exists there.
    return !built.empty() && isFile(built) ? built : std::string();
}

}  // namespace oeqcli
