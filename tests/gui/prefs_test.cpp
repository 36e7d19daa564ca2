/*
 * Checks the preference record that prefs() loads from ui.conf in the configuration directory and
 * prefSave() writes back. Env points XDG_CONFIG_HOME and HOME somewhere chosen for one test,
 * usually a fresh mkdtemp directory, and restores them afterwards. Tests call prefsResetForTest()
 * before prefs() so that each case starts from a fresh read instead of the record an earlier case
 * left. The rows pin down the directory rule, how lines are parsed, how often the file is looked
 * at, how a save replaces the file, the analyser line, independence from the locale and the case
 * with no directory at all.
 */
#include "gui/prefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/host_locale.h"

namespace {

// Sets XDG_CONFIG_HOME and HOME (null: unset) for one test and puts them back after.
class Env {
public:
    // Both variables are saved before either is changed, so the destructor can put back exactly
    // what was there, unset included.
    Env(const char* xdg, const char* home) {
        save("XDG_CONFIG_HOME", savedXdg_);
        save("HOME", savedHome_);
        set("XDG_CONFIG_HOME", xdg);
        set("HOME", home);
    }
    // A variable that was unset is unset again, not set to an empty string.
    ~Env() {
        set("XDG_CONFIG_HOME", savedXdg_.first ? savedXdg_.second.c_str() : nullptr);
        set("HOME", savedHome_.first ? savedHome_.second.c_str() : nullptr);
    }

private:
    using Saved = std::pair<bool, std::string>;
    // The bool records whether the variable existed; the string alone could not tell unset from
    // empty.
    static void save(const char* name, Saved& s) {
        const char* v = std::getenv(name);
        s = {v != nullptr, v ? v : ""};
    }
    // Null unsets and an empty string sets the variable empty; the Directory rows need both, since
    // an empty HOME still gives "/.config/velmora".
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    Saved savedXdg_, savedHome_;
};

// mkdtemp fills in the XXXXXX in place, hence the writable &t[0]; on failure the empty string
// comes back, and every caller asserts on it.
std::string tempDir() {
    std::string t = ::testing::TempDir() + "oeq_prefs_XXXXXX";
    return ::mkdtemp(&t[0]) ? t : std::string();
}

// Truncates and writes in binary, so the file holds exactly these bytes.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void removeTree(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

TEST(Prefs, Directory) {
    const struct {
        const char* xdg;  // null: unset
        const char* home;
        // A set, non-empty XDG_CONFIG_HOME gives it plus "/velmora". Otherwise a set HOME, even an
        // empty one, gives HOME plus "/.config/velmora". With neither the result is "".
        const char* dir;
    } rows[] = {
        {"/x/cfg", "/h", "/x/cfg/velmora"},
        {"/x", nullptr, "/x/velmora"},
        {"", "/h", "/h/.config/velmora"},
        {nullptr, "/h", "/h/.config/velmora"},
        {nullptr, "", "/.config/velmora"},
        {"", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    // Each row's Env lives for that row only, so the variables are restored before the next row
    // sets its own.
    for (const auto& row : rows) {
        Env env(row.xdg, row.home);
        EXPECT_EQ(vmw::prefDir(), row.dir) << (row.xdg ? row.xdg : "(unset)") << " " << (row.home ? row.home : "(unset)");
    }
}

TEST(Prefs, Reading) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    Env env(root.c_str(), nullptr);
    ASSERT_EQ(::mkdir((root + "/velmora").c_str(), 0755), 0);
    const std::string file = root + "/velmora/ui.conf";

    // A line of a lowercase key, '=' and a number is read, and any non-zero number, even one too
    // long for an int, is true. A well-formed unknown key such as zoom is skipped. The first line
    // not of that shape ("Tips", a blank before '=', a '#') ends the reading, so "tips=0" after it
    // is not applied. An empty file changes nothing.
    const struct {
        const char* text;
        bool tips, bands;        // record before the read
        bool wantTips, wantBands;
    } rows[] = {
        {"tips=0\nbands=0\n", true, true, false, false},
        {"bands=0\n", false, true, false, false},  // a missing key keeps its field
        {"tips=2\n", false, false, true, false},
        {"tips=-1\n", false, false, true, false},
        // Beyond an int's range a number is still plainly not zero, and a long zero still zero.
        {"tips=4294967296\nbands=-99999999999999999999\n", false, false, true, true},
        {"tips=+00000000000000000000000\nbands=0\n", true, true, false, false},
        {"zoom=3\nbands=0\ntips=0\n", true, true, false, false},
        {"bands=0\nTips=1\ntips=0\n", true, true, true, false},
        {"bands=0\ntips = 0\n", true, true, true, false},
        {"bands=0\n# tips=0\ntips=0\n", true, true, true, false},
        {"", false, true, false, true},
    };
    // prefs() must hand back this same record each time; the rows set its fields directly before
    // the read to show which ones the file overrides.
    vmw::Prefs* p = vmw::prefs();
    for (const auto& row : rows) {
        // Reset first, so prefs() reads this row's file rather than keeping the record loaded a
        // row earlier.
        vmw::prefsResetForTest();
        p->tips = row.tips;
        p->bands = row.bands;
        write(file, row.text);
        vmw::Prefs* got = vmw::prefs();
        EXPECT_EQ(got, p);
        EXPECT_EQ(got->tips, row.wantTips) << row.text;
        EXPECT_EQ(got->bands, row.wantBands) << row.text;
    }
    removeTree(root);
}

TEST(Prefs, FileIsLookedAtAtMostOnceASecond) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    Env env(root.c_str(), nullptr);
    ASSERT_EQ(::mkdir((root + "/velmora").c_str(), 0755), 0);
    const std::string file = root + "/velmora/ui.conf";

    vmw::prefsResetForTest();
    write(file, "tips=0\nbands=0\n");
    // The first prefs() after the reset reads the file.
    EXPECT_FALSE(vmw::prefs()->bands);
    write(file, "tips=1\nbands=1\n");
    // The file was rewritten within the same second, so it is not read again and the old value
    // stays.
    EXPECT_FALSE(vmw::prefs()->bands);
    // After more than a second the next prefs() reads the file anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(vmw::prefs()->bands);
    EXPECT_TRUE(vmw::prefs()->tips);
    removeTree(root);
}

// For both directory rules the save must create the missing directory and its parent, write
// exactly the two lines, and leave no ui.conf.tmp behind.
TEST(Prefs, SaveWritesBothLinesThroughARename) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    const struct {
        std::string xdg, home;  // empty: unset
        std::string dir;        // neither it nor its parent exists yet
    } rows[] = {
        {root + "/cfg", "", root + "/cfg/velmora"},
        {"", root, root + "/.config/velmora"},
    };
    for (const auto& row : rows) {
        // An empty string in the row means unset and reaches Env as null.
        Env env(row.xdg.empty() ? nullptr : row.xdg.c_str(), row.home.empty() ? nullptr : row.home.c_str());
        vmw::prefsResetForTest();
        vmw::Prefs* p = vmw::prefs();
        p->tips = true;
        p->bands = false;
        vmw::prefSave();
        EXPECT_EQ(read(row.dir + "/ui.conf"), "tips=1\nbands=0\n") << row.dir;
        EXPECT_FALSE(exists(row.dir + "/ui.conf.tmp")) << row.dir;

        // An older file is replaced whole, keys it had and we do not write included.
        write(row.dir + "/ui.conf", "tips=0\nbands=1\nzoom=3\n");
        p->tips = false;
        vmw::prefSave();
        // zoom=3 is gone and bands now comes from the record, so the save writes its own keys
        // rather than merging them into the old file.
        EXPECT_EQ(read(row.dir + "/ui.conf"), "tips=0\nbands=0\n") << row.dir;
    }
    removeTree(root);
}

// The analyser's line is there only while it is on: a file without it says off, whatever
// the record held, and a file with it as the last line is read like the others.
TEST(Prefs, AnalyserLineOnlyWhileOn) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    Env env(root.c_str(), nullptr);
    ASSERT_EQ(::mkdir((root + "/velmora").c_str(), 0755), 0);
    const std::string file = root + "/velmora/ui.conf";

    // Any non-zero analyser value reads as on, even on the first line, and a file without the line
    // turns it off even when the record had it on.
    const struct {
        const char* text;
        bool before, want;
    } reads[] = {
        {"tips=1\nbands=1\nanalyser=1\n", false, true},
        {"tips=1\nbands=1\n", true, false},
        {"tips=1\nbands=0\nanalyser=0\n", true, false},
        {"analyser=7\ntips=0\n", false, true},
    };
    vmw::Prefs* p = vmw::prefs();
    for (const auto& row : reads) {
        vmw::prefsResetForTest();
        p->analyser = row.before;
        write(file, row.text);
        EXPECT_EQ(vmw::prefs()->analyser, row.want) << row.text;
    }

    const struct {
        bool tips, bands, analyser;
        const char* text;
    } saves[] = {
        {true, true, false, "tips=1\nbands=1\n"},
        {true, false, true, "tips=1\nbands=0\nanalyser=1\n"},
        {false, true, false, "tips=0\nbands=1\n"},
    };
    // There is no reset between saves; each save replaces the file whole, and the analyser line
    // follows the other two only while it is on.
    for (const auto& row : saves) {
        p->tips = row.tips;
        p->bands = row.bands;
        p->analyser = row.analyser;
        vmw::prefSave();
        EXPECT_EQ(read(file), row.text);
    }
    // Reset at the end so a later test starts from a fresh read, not from the record this test
    // changed.
    vmw::prefsResetForTest();
    removeTree(root);
}

// A host's comma locale changes neither what is read nor what is written, in a file that
// every host process of the user shares: each file read and saved again gives what C gives.
TEST(Prefs, FileIsTheSameInEveryLocale) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    Env env(root.c_str(), nullptr);
    ASSERT_EQ(::mkdir((root + "/velmora").c_str(), 0755), 0);
    const std::string file = root + "/velmora/ui.conf";
    const struct {
        const char* text;
        const char* saved;
    } rows[] = {
        {"tips=0\nbands=0\nanalyser=1\n", "tips=0\nbands=0\nanalyser=1\n"},
        {"bands=0\ntips=+7\n", "tips=1\nbands=0\n"},
        {"tips = 0\nbands=0\n", "tips=1\nbands=1\n"},  // the blank before '=' ends the reading
    };
    // Every comma locale in turn: each row's file is read and saved straight back, and the
    // expected text is what the C locale gives. "+7" is non-zero and so saved as 1, and the third
    // row's reading ends at its first line, so the defaults of a reset record are saved.
    for (const char* name : oeqtest::COMMA_LOCALES) {
        OEQ_HOST_LOCALE(inLocale, name);
        for (const auto& row : rows) {
            write(file, row.text);
            vmw::prefsResetForTest();
            // Only the read is wanted here; prefSave writes the record it loaded.
            vmw::prefs();
            vmw::prefSave();
            EXPECT_EQ(read(file), row.saved) << name << ": " << row.text;
        }
    }
    vmw::prefsResetForTest();
    removeTree(root);
}

TEST(Prefs, WithoutADirectoryNothingIsWrittenAndDefaultsStay) {
    const std::string root = tempDir();
    ASSERT_FALSE(root.empty());
    {
        // With both variables unset prefDir is "" (see the Directory rows), so there is no place
        // for the file.
        Env env(nullptr, nullptr);
        vmw::prefsResetForTest();
        vmw::Prefs* p = vmw::prefs();
        EXPECT_TRUE(p->tips);
        EXPECT_TRUE(p->bands);
        p->bands = false;
        vmw::prefSave();
        // Looks in the root and in the working directory, where a save onto an empty directory
        // path could land.
        EXPECT_FALSE(exists("/ui.conf"));
        EXPECT_FALSE(exists("/ui.conf.tmp"));
        EXPECT_FALSE(exists("ui.conf.tmp"));
        // Bands is put back on so that the checks below, which expect both to be true, would show
        // any read of the new file.
        p->bands = true;
    }
    // Once no directory was found, the file is never looked for again in this process.
    Env env(root.c_str(), nullptr);
    ASSERT_EQ(::mkdir((root + "/velmora").c_str(), 0755), 0);
    write(root + "/velmora/ui.conf", "tips=0\nbands=0\n");
    // Waiting past the one-second limit leaves only the rule that an absent directory is never
    // looked for again to keep the file's zeros out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(vmw::prefs()->tips);
    EXPECT_TRUE(vmw::prefs()->bands);
    removeTree(root);
}

}  // namespace
