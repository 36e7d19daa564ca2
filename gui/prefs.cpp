// The preferences file is shared by every host process of the user, so it is re-read
// now and then rather than once, and written through a rename so that a reader never
// sees half of it.
#include "gui/prefs.h"

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/identity.h"

namespace vmw {

namespace {

// The record and its bookkeeping are statics of prefs(); the test hook can only ask
// prefs() to reset them.
bool resetRequested = false;

// A whole number in the form scanf's %d takes (blanks, a sign, digits), read as a switch: any
// number but zero is on. Reading digits instead of converting them lets a number of any length
// count as what it plainly is, where %d would overflow.
bool readFlag(FILE* f, bool& on) {
    int c;
    do c = std::getc(f);
    while (c != EOF && std::isspace(c));
    if (c == '+' || c == '-') c = std::getc(f);
    if (c == EOF || !std::isdigit(c)) return false;
    on = false;
    for (; c != EOF && std::isdigit(c); c = std::getc(f)) on = on || c != '0';
    if (c != EOF) std::ungetc(c, f);
    return true;
}

}  // namespace

std::string prefDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/" OEQ_VENDOR;
    // An empty HOME still names a place ("/.config"), unlike an empty XDG_CONFIG_HOME,
    // which the XDG rules treat as unset.
    const char* home = std::getenv("HOME");
    if (home) return std::string(home) + "/.config/" OEQ_VENDOR;
    return {};
}

Prefs* prefs() {
    using Clock = std::chrono::steady_clock;
    static Prefs p;
    static Clock::time_point last{};  // zero: never looked
    static bool fileOk = true;

    if (resetRequested) {
        resetRequested = false;
        p = Prefs{};
        last = Clock::time_point{};
        fileOk = true;
        return &p;
    }

    const Clock::time_point now = Clock::now();
    if (!fileOk) return &p;
    // Called on every repaint of every editor: opening the file each time would cost
    // more than the painting.
    if (last != Clock::time_point{} && now - last <= std::chrono::seconds(1)) return &p;
    last = now;

    const std::string dir = prefDir();
    if (dir.empty()) {
        fileOk = false;
        return &p;
    }
    FILE* f = std::fopen((dir + "/ui.conf").c_str(), "r");
    if (!f) return &p;  // no file yet; try again after the next interval
    char key[32];
    bool value = false;
    // Only written while on: a file without the line says off.
    p.analyser = false;
    // Anything not in the form we write ends the reading; what came before still counts.
    for (;;) {
        int afterEq = -1;  // %n is reached only when the '=' matched
        if (std::fscanf(f, " %31[a-z]=%n", key, &afterEq) != 1 || afterEq < 0 || !readFlag(f, value)) break;
        if (std::strcmp(key, "tips") == 0)
            p.tips = value;
        else if (std::strcmp(key, "bands") == 0)
            p.bands = value;
        else if (std::strcmp(key, "analyser") == 0)
            p.analyser = value;
    }
    std::fclose(f);
    return &p;
}

void prefSave() {
    const std::string dir = prefDir();
    if (dir.empty()) return;
    // Only the configuration root may be missing in practice (a fresh account); anything
    // deeper is the user's business. Failures show up when the file is opened.
    const std::string::size_type slash = dir.rfind('/');
    if (slash != std::string::npos && slash != 0) ::mkdir(dir.substr(0, slash).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);

    const std::string tmp = dir + "/ui.conf.tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return;
    const Prefs* r = prefs();
    std::fprintf(f, "tips=%d\nbands=%d\n", r->tips ? 1 : 0, r->bands ? 1 : 0);
    // Off is the default and leaves the file as editors before the analyser wrote it.
    if (r->analyser) std::fputs("analyser=1\n", f);
    std::fclose(f);
    std::rename(tmp.c_str(), (dir + "/ui.conf").c_str());
}

void prefsResetForTest() {
    resetRequested = true;
    prefs();
}

}  // namespace vmw
