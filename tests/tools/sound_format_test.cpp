// The kind of file a render writes, chosen from the output's name and the input's format.

#include <gtest/gtest.h>

#include "tools/cli/session.h"
#include "tools/cli/sound_format.h"

#include <sndfile.h>

#include <string>

namespace {

using oeqcli::outputFormat;

SF_INFO input(int format, int channels = 2, int rate = 48000) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    return info;
}

TEST(SoundFormat, TheNameChoosesTheFileAndTheInputItsSamples) {
    const int FLOAT_WAV = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const struct {
        int in;
        const char* name;
        int out;
        const char* warning;  // after the name; empty: none
    } rows[] = {
        // The extension, in any case, and libsndfile's own list beyond the usual ones.
        {FLOAT_WAV, "m.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        {FLOAT_WAV, "m.AIF", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        {FLOAT_WAV, "m.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, ""},
        {FLOAT_WAV, "m.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, ""},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "m.Wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
        // Without a known extension the input's format stays, byte order and all.
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "m", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "m.final", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, "m.mix", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, ""},
        {FLOAT_WAV, "take.2/m", FLOAT_WAV, ""},  // a dot in a folder's name
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "dir/.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},  // a hidden file
        // A name several formats share keeps the input's among them.
        {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, "m.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, ""},
        {SF_FORMAT_NIST | SF_FORMAT_PCM_16, "m.WAV", SF_FORMAT_NIST | SF_FORMAT_PCM_16, ""},
        {SF_FORMAT_RF64 | SF_FORMAT_PCM_24, "m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, ""},
        // The nearest sample format the file holds, and what is lost on the way.
        {FLOAT_WAV, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "is written as 24-bit FLAC: float to 24-bit loses resolution"},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         "is written as 24-bit FLAC: 32-bit to 24-bit loses resolution"},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         "is written as 24-bit FLAC: 64-bit float to 24-bit loses resolution"},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "m.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, ""},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, ""},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, "m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, ""},
        {SF_FORMAT_CAF | SF_FORMAT_ALAC_20, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ""},
        {SF_FORMAT_CAF | SF_FORMAT_ALAC_20, "m.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_20, ""},
        {SF_FORMAT_CAF | SF_FORMAT_ALAC_20, "m.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, ""},
        {SF_FORMAT_WAV | SF_FORMAT_ULAW, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        // Lossy files: the codec's own name, and no word of resolution beside it.
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "m.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "is written as Vorbis, a lossy format"},
        {FLOAT_WAV, "m.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "is written as Vorbis, a lossy format"},
        {FLOAT_WAV, "m.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "is written as Opus, a lossy format"},
        {SF_FORMAT_OGG | SF_FORMAT_OPUS, "m.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, "is written as Opus, a lossy format"},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "m.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "is written as Opus, a lossy format"},
        {FLOAT_WAV, "m.MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "is written as MPEG Layer III, a lossy format"},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "m", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "is written as Vorbis, a lossy format"},
        {SF_FORMAT_WAV | SF_FORMAT_ULAW, "m", SF_FORMAT_WAV | SF_FORMAT_ULAW, "is written as U-Law, a lossy format"},
        // Out of a lossy file nothing is exact to lose, and nothing is coded lossy again where
        // the file holds an exact format.
        {SF_FORMAT_WAV | SF_FORMAT_ULAW, "m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ""},
        {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "m.wav", FLOAT_WAV, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " from format " + std::to_string(row.in));
        const oeqcli::OutputFormat f = outputFormat(row.name, input(row.in));
        EXPECT_EQ(f.format, row.out) << std::hex << f.format << " against " << row.out;
        if (*row.warning) {
            ASSERT_EQ(f.warnings.size(), 1u);
            EXPECT_EQ(f.warnings[0], std::string(row.name) + " " + row.warning);
        } else {
            EXPECT_TRUE(f.warnings.empty()) << f.warnings[0];
        }
    }
}

// A kind of file that cannot take the input's channels is a failure naming the output, not a
// file in some other format.
TEST(SoundFormat, AFileThatCannotHoldTheInputIsAFailure) {
    EXPECT_EQ(outputFormat("m.wve", input(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000)).format,
              SF_FORMAT_WVE | SF_FORMAT_ALAW);  // libsndfile's only subtype for it
    try {
        outputFormat("m.wve", input(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000));
        FAIL() << "no failure";
    } catch (const oeqcli::Failure& f) {
        EXPECT_EQ(f.exitCode, oeqcli::EXIT_FAILED);
        EXPECT_EQ(f.message, "cannot write m.wve: libsndfile writes no stereo WVE file at 8000 Hz");
    }
}

}  // namespace
