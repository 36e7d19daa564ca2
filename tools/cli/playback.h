#pragma once
// What `render` and `analyse` share: reading a sound file, and running its frames through the
// plug-in block by block as a host would play them.

#include "tools/cli/session.h"

#include "host/audio.h"
#include "host/events.h"

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oeqcli {

// Frames per process call.
constexpr uint32_t BLOCK = 512;

struct SndFile {
    SNDFILE* f;
    explicit SndFile(SNDFILE* file) : f(file) {}
    SndFile(SndFile&& other) noexcept : f(other.f) { other.f = nullptr; }
    ~SndFile() {
        if (f) sf_close(f);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    SndFile& operator=(SndFile&&) = delete;
};

// Opens a mono or stereo sound file for reading and fills `info`; a runtime failure naming the
// file when it cannot be read or has more channels.
SndFile openInput(const std::string& path, SF_INFO& info);

// The frames a file holds, as its header says; 0 when it does not say (a stream) or the file
// cannot be read, which the reading itself then reports.
int64_t knownFrames(const SF_INFO& info);
int64_t soundFrames(const std::string& path);

// Moves samples between a file and interleaved floats. Integer files go through libsndfile's
// 32-bit integer interface: its float interface reads with a scale of 1/32768 but writes with
// 32767, which would move every sample that passes through unchanged by up to one step. Here an
// unchanged sample comes back bit for bit and a changed one is rounded to the file's word length.
// Floating-point samples are read as they are stored, and those the plug-in takes as silence
// (NaN, infinities, doubles beyond the float range) are counted on the way.
class SampleIo {
public:
    SampleIo(int format, int channels);

    int64_t nonFinite() const { return nonFinite_; }

    sf_count_t read(SNDFILE* f, float* frames, sf_count_t n);
    sf_count_t write(SNDFILE* f, const float* frames, sf_count_t n);

private:
    float narrow(double d);

    int bits_;
    bool doubles_;
    int channels_;
    std::vector<int> ints_;
    std::vector<double> wide_;
    int64_t nonFinite_ = 0;
};

// The plug-in with ports for `channels` (configured before activation, as a host that can
// switch them does), activated at `rate` and processing, with this thread as the audio thread.
// Throws a runtime failure when it cannot run so.
class PluginPass {
public:
    PluginPass(oeqhost::Instance& inst, int rate, uint32_t channels);

    // Known only once active: it depends on the rate.
    int64_t latency() const { return latency_; }
    int64_t processed() const { return processed_; }

    // Runs n <= BLOCK interleaved frames through the plug-in, in place.
    void run(float* frames, uint32_t n);
    void stop();

private:
    oeqhost::Instance& inst_;
    uint32_t channels_;
    int64_t latency_ = 0, processed_ = 0;
    oeqhost::AudioBuffer in_, out_;
    oeqhost::InputEvents noEvents_;
    oeqhost::OutputEvents outEvents_;
    std::optional<oeqhost::Host::AudioThreadScope> audioThread_;
};

}  // namespace oeqcli
