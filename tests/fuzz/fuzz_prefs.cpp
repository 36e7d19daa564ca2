// The editor preferences file read from arbitrary bytes, and written back now and then.
//
// Input: the whole input is ui.conf. When its last byte is odd, the record is also saved
// and read back: the file must then hold exactly the lines of the record (the analyser's
// only while it is on), and a fresh reading must give the same record.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/prefs.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// A private configuration root per fuzzing process, removed when it ends; in memory when
// the system offers it, since every run writes the file.
struct ConfigRoot {
    std::string root;
    std::string dir;
    ConfigRoot() {
        std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        tmpl += "/oeq-fuzz-prefs-XXXXXX";
        FUZZ_CHECK(::mkdtemp(&tmpl[0]) != nullptr);
        root = tmpl;
        dir = root + "/velmora";
        FUZZ_CHECK(::mkdir(dir.c_str(), 0755) == 0);
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        FUZZ_CHECK(vmw::prefDir() == dir);
    }
    ~ConfigRoot() {
        std::remove((dir + "/ui.conf").c_str());
        std::remove((dir + "/ui.conf.tmp").c_str());
        ::rmdir(dir.c_str());
        ::rmdir(root.c_str());
    }
};

std::string readFile(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Reads the file as a fresh process would.
vmw::Prefs fresh() {
    vmw::prefsResetForTest();
    const vmw::Prefs* p = vmw::prefs();
    // A bool holding anything but 0 or 1 is caught here by UBSan's bool check.
    const vmw::Prefs copy = *p;
    FUZZ_CHECK(copy.tips == true || copy.tips == false);
    FUZZ_CHECK(copy.analyser == true || copy.analyser == false);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ConfigRoot config;
    const std::string file = config.dir + "/ui.conf";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        FUZZ_CHECK(f != nullptr);
        if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
        std::fclose(f);
    }
    const vmw::Prefs read = fresh();
    if (size == 0 || (data[size - 1] & 1u) == 0) return 0;

    vmw::prefSave();
    char expected[48];
    std::snprintf(expected, sizeof expected, "tips=%d\nbands=%d\n%s", read.tips ? 1 : 0, read.bands ? 1 : 0,
                  read.analyser ? "analyser=1\n" : "");
    FUZZ_CHECK(readFile(file) == expected);
    FUZZ_CHECK(::access((config.dir + "/ui.conf.tmp").c_str(), F_OK) != 0);
    const vmw::Prefs again = fresh();
    FUZZ_CHECK(again.tips == read.tips && again.bands == read.bands && again.analyser == read.analyser);
    return 0;
}
