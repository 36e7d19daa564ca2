// A fresh, private configuration directory for the whole test program: editor clicks
// write the preferences file, and must never touch the user's own.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace oeqtest {

struct PrivateConfig {
    std::string dir;
    explicit PrivateConfig(const char* name) {
        std::string t = std::string("/tmp/oeq-") + name + "-XXXXXX";
        dir = mkdtemp(&t[0]);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~PrivateConfig() { std::system(("rm -rf " + dir).c_str()); }
    // The editor's preferences file as it stands; empty while there is none.
    std::string prefsText() const {
        std::ifstream f(dir + "/velmora/ui.conf");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    PrivateConfig(const PrivateConfig&) = delete;
    PrivateConfig& operator=(const PrivateConfig&) = delete;
};

}  // namespace oeqtest
