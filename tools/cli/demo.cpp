// ostrel-eq demo: makes a short test signal and renders it through the plug-in with a
// clearly audible setting, so a new install can be heard straight away.
#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/cli/commands.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/session.h"

namespace oeqcli {

namespace {

constexpr int RATE = 48000;
constexpr int SECONDS = 6;

// Pink-ish noise (a few one-pole stages) under a slow sine sweep: broadband enough
// that every band's boost or cut is audible.
std::vector<float> demoSignal() {
    std::vector<float> s(static_cast<size_t>(RATE) * SECONDS * 2);
    std::mt19937 rng(418);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    double b0 = 0, b1 = 0, b2 = 0, phase = 0;
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const double w = white(rng);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double pink = (b0 + b1 + b2 + w * 0.1848) * 0.05;
        const double t = double(i) / RATE;
        phase += 2 * pi * 40.0 * std::pow(400.0, t / SECONDS) / RATE;  // 40 Hz → 16 kHz
        const double tone = 0.1 * std::sin(phase);
        const double fade = std::fmin(1.0, std::fmin(t, SECONDS - t) / 0.05);
        s[2 * i] = static_cast<float>((pink + tone) * fade);
        s[2 * i + 1] = static_cast<float>((pink * 0.9 + tone) * fade);
    }
    return s;
}

// Like render's output: complete under a temporary name, then renamed, so an earlier dry file
// survives a failed run whole.
void writeWav(const std::string& path, const std::vector<float>& frames) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    PendingFile file(path);
    SNDFILE* f = sf_open_fd(file.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!f) throw runtimeFailure("cannot write " + path + ": " + sf_strerror(nullptr));
    const sf_count_t n = static_cast<sf_count_t>(frames.size() / 2);
    const sf_count_t written = sf_writef_float(f, frames.data(), n);
    const std::string error = written == n ? "" : sf_strerror(f);
    const int closed = sf_close(f);
    if (written != n) throw runtimeFailure("cannot write " + path + ": " + error);
    if (closed != 0) throw runtimeFailure("cannot write " + path + ": " + sf_error_number(closed));
    file.commit();
}

}  // namespace

int runDemo(const Args& args) {
    try {
        std::string dir = ".";
        std::string plugin;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                printUsage(stdout);
                return EXIT_OK;
            }
            if (!optionValue(args, i, "--dir", dir) && !optionValue(args, i, "--plugin", plugin))
                throw usageFailure("unknown option '" + args[i] + "'");
        }
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            throw runtimeFailure("cannot create the folder " + dir);
        const std::string dry = dir + "/ostrel-eq-demo-dry.wav";
        const std::string wet = dir + "/ostrel-eq-demo-eq.wav";
        writeWav(dry, demoSignal());
        // Warmth at 100 Hz, a dip in the low mids, presence and air.
        Args render = {dry, wet, "--align",
                       "--set", "Low: Frequency=100 Hz bell", "--set", "Low: Gain=3",
                       "--set", "Mid 2: Frequency=5", "--set", "Mid 2: Gain=-2",
                       "--set", "Mid 3: Frequency=8", "--set", "Mid 3: Gain=2.5",
                       "--set", "High: Gain=3"};
        if (!plugin.empty()) render.insert(render.end(), {"--plugin", plugin});
        const int rc = runRender(render);
        if (rc != EXIT_OK) return rc;
        std::printf("Demo signal:        %s\nThrough Ostrel EQ:  %s\n", dry.c_str(), wet.c_str());
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "demo: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
