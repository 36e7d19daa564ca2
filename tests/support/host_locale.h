// The locale a Qt or GTK host sets on a German or French desktop (setlocale(LC_ALL, "")), in
// which the C library writes and reads a decimal comma. The machine's own locale is used when
// it has one; otherwise the locale is compiled into the build tree (make_locales.sh) and
// LOCPATH points there, which child processes inherit too.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace oeqtest {

constexpr const char* COMMA_LOCALES[] = {"de_DE.UTF-8", "fr_FR.UTF-8"};

// Makes `name` available to setlocale: "" when it is, otherwise why not. `skip` is set only
// when the machine has no localedef to make it with. The C library remembers a locale it did
// not find in a folder, so all of them are made at once, before LOCPATH names the folder.
inline std::string provideLocale(const char* name, bool& skip) {
    skip = false;
    const char* path = std::getenv("LOCPATH");
    if (path && std::string(path) == OEQ_LOCALE_DIR) return "";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool present = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    if (present) return "";
    std::string cmd = std::string("sh '") + OEQ_MAKE_LOCALES + "' '" + OEQ_LOCALE_DIR + "' '" + name + "'";
    for (const char* other : COMMA_LOCALES) cmd += std::string(" '") + other + "'";
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77) {
        skip = true;
        return "localedef is missing, so the locale " + std::string(name) + " cannot be made for this test";
    }
    if (rc != 0) return "make_locales.sh could not make " + std::string(name) + " (see its output above)";
    setenv("LOCPATH", OEQ_LOCALE_DIR, 1);
    return "";
}

// The environment a child process needs to run in `name`, for env(1).
inline std::string localeEnv(const char* name) {
    const char* path = std::getenv("LOCPATH");
    return std::string("LC_ALL=") + name + (path ? std::string(" LOCPATH=") + path : std::string());
}

// The process's locale set as a host sets it, for a scope; what it was comes back after.
class HostLocale {
public:
    explicit HostLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
        why_ = provideLocale(name, skip_);
        if (!why_.empty()) return;
        if (!std::setlocale(LC_ALL, name)) {
            why_ = std::string("setlocale(LC_ALL, \"") + name + "\") failed although the locale was made";
            return;
        }
        // A locale with a point would let every test pass whatever the code does.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        if (std::string(probe) != "1,5") why_ = std::string(name) + " writes 1.5 as " + probe + ", not with a comma";
    }
    ~HostLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    HostLocale(const HostLocale&) = delete;
    HostLocale& operator=(const HostLocale&) = delete;

    bool skip() const { return skip_; }
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    std::string before_, why_;
    bool skip_ = false;
};

}  // namespace oeqtest

// Enters a comma locale for the rest of the scope, or ends the test: skipped when the machine
// cannot make the locale at all, failed when it should have and did not.
#define OEQ_HOST_LOCALE(var, name)                                 \
    ::oeqtest::HostLocale var(name);                               \
    if (var.skip()) GTEST_SKIP() << var.why();                     \
    ASSERT_TRUE(var.ok()) << var.why()
