#pragma once
// What kind of sound file a command writes: the format the output's name stands for, and the
// sample format within it that keeps the input's samples as they are, or as near as it can.

#include <sndfile.h>

#include <string>
#include <vector>

namespace oeqcli {

// Word length of a file's integer samples; 0 when they are floating point or a codec decodes
// to float.
int wordBits(int format);

struct OutputFormat {
    int format = 0;  // libsndfile's major format and subtype (and byte order)
    // What the file loses against the render, one line each: a lossy codec, or samples
    // rounded to a shorter word.
    std::vector<std::string> warnings;
};

// The format of the output file `path` for a render of `in` (its format, channels and rate).
// The extension of the name, in any case, chooses the kind of file: every extension libsndfile
// lists for the formats it writes, and .aif, .ogg (Vorbis), .opus and .mp3; within it the
// input's sample format when the file can hold it, else the nearest it holds (float into
// FLAC gives 24-bit). A name without a known extension keeps the input's format. A runtime
// failure when libsndfile writes no file of that kind with the input's channels and rate.
OutputFormat outputFormat(const std::string& path, const SF_INFO& in);

}  // namespace oeqcli
