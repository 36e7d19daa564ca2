#include "tools/cli/sound_format.h"

#include "tools/cli/session.h"

#include <cctype>
#include <iterator>
#include <optional>

namespace oeqcli {

namespace {

// How a subtype holds samples: integers of `bits`, or floating point; `lossy` when a codec
// keeps less than its decoded word shows (perceptual codecs, companding, ADPCM).
struct Samples {
    enum Kind { INT, FLOAT, DOUBLE } kind;
    int bits;
    bool lossy;
};

Samples samplesOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
            return {Samples::FLOAT, 24, false};
        case SF_FORMAT_DOUBLE:
            return {Samples::DOUBLE, 53, false};
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_DWVW_12:
        case SF_FORMAT_DWVW_16:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_DPCM_8:
        case SF_FORMAT_DPCM_16:
        case SF_FORMAT_ALAC_16:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32:
            return {Samples::INT, wordBits(format), false};
        default: {
            const int bits = wordBits(format);
            return {bits ? Samples::INT : Samples::FLOAT, bits ? bits : 24, true};
        }
    }
}

// Whether every sample of `from` comes through `to` unchanged.
bool holds(const Samples& from, const Samples& to) {
    switch (to.kind) {
        case Samples::DOUBLE:
            return true;
        case Samples::FLOAT:
            return from.kind == Samples::FLOAT || (from.kind == Samples::INT && from.bits <= 24);
        default:
            return from.kind == Samples::INT && from.bits <= to.bits;
    }
}

std::string wordName(const Samples& s) {
    if (s.kind == Samples::FLOAT) return "float";
    if (s.kind == Samples::DOUBLE) return "64-bit float";
    return std::to_string(s.bits) + "-bit";
}

// libsndfile's name of a major format or a subtype without its gloss: "FLAC", "Vorbis".
std::string formatName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name) return "?";
    const std::string name = info.name;
    return name.substr(0, name.find(" ("));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension of the name's last component, in lower case; empty when it has none (a hidden
// file's leading dot starts no extension).
std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start) return "";
    return lower(path.substr(dot + 1));
}

// A kind of file: a major format, and the subtype the name asks for (0: any).
struct Kind {
    int major, subtype;
};

// Names libsndfile's table leaves out or spells otherwise (its Ogg says .oga, its MPEG .m1a).
const struct {
    const char* extension;
    Kind kind;
} ALIASES[] = {
    {"aif", {SF_FORMAT_AIFF, 0}},
    {"ogg", {SF_FORMAT_OGG, 0}},
    {"opus", {SF_FORMAT_OGG, SF_FORMAT_OPUS}},
    {"mp3", {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III}},
};

std::optional<Kind> kindOf(const std::string& extension, int inputMajor) {
    if (extension.empty()) return std::nullopt;
    for (const auto& a : ALIASES)
        if (extension == a.extension) return a.kind;
    // An extension several formats share (.wav: WAV, WAVEX, NIST) keeps the input's among
    // them, else takes the first libsndfile lists.
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::optional<Kind> first;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.extension) continue;
        if (lower(info.extension) != extension) continue;
        if (info.format == inputMajor) return Kind{inputMajor, 0};
        if (!first) first = Kind{info.format, 0};
    }
    return first;
}

// Subtypes for samples like those of `subtype`, nearest first: the same, the same kind with the
// same word or a longer one, then shorter ones, then the lossy codecs, the only ones Ogg and
// MPEG files hold. A lossy subtype comes first among those: an exact one is never re-encoded
// lossy, even where the file could (MP3 inside a WAV).
std::vector<int> nearest(int subtype) {
    const Samples s = samplesOf(subtype);
    std::vector<int> order;
    if (!s.lossy) order.push_back(subtype);
    if (s.kind == Samples::DOUBLE) order.insert(order.end(), {SF_FORMAT_DOUBLE, SF_FORMAT_FLOAT});
    if (s.kind == Samples::FLOAT) order.insert(order.end(), {SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE});
    if (s.kind != Samples::INT) {
        order.insert(order.end(), {SF_FORMAT_PCM_32, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8});
    } else {
        const struct {
            int bits, subtype;
        } PCM[] = {{8, SF_FORMAT_PCM_S8},  {8, SF_FORMAT_PCM_U8},  {16, SF_FORMAT_PCM_16},
                   {24, SF_FORMAT_PCM_24}, {32, SF_FORMAT_PCM_32}};
        for (const auto& p : PCM)
            if (p.bits >= s.bits) order.push_back(p.subtype);
        // A float holds 24-bit integers exactly, a double every integer word.
        if (s.bits <= 24) order.push_back(SF_FORMAT_FLOAT);
        order.push_back(SF_FORMAT_DOUBLE);
        if (s.bits > 24) order.push_back(SF_FORMAT_FLOAT);
        for (auto p = std::rbegin(PCM); p != std::rend(PCM); ++p)
            if (p->bits < s.bits) order.push_back(p->subtype);
    }
    if (s.lossy) order.push_back(subtype);
    order.insert(order.end(), {SF_FORMAT_VORBIS, SF_FORMAT_OPUS, SF_FORMAT_MPEG_LAYER_III});
    return order;
}

// Every subtype libsndfile knows, in its order: the last resort for a format that holds none
// of the usual ones.
std::vector<int> allSubtypes() {
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    std::vector<int> all;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0) all.push_back(info.format);
    }
    return all;
}

}  // namespace

int wordBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return 0;
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_DPCM_8:
            return 8;
        case SF_FORMAT_DWVW_12:
            return 12;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return 32;
        default:
            return 16;  // 16-bit PCM, and the companded and ADPCM codecs, which carry no more
    }
}

OutputFormat outputFormat(const std::string& path, const SF_INFO& in) {
    const int inputMajor = in.format & SF_FORMAT_TYPEMASK, inputSubtype = in.format & SF_FORMAT_SUBMASK;
    OutputFormat out;
    out.format = in.format;
    if (const std::optional<Kind> kind = kindOf(extensionOf(path), inputMajor)) {
        std::vector<int> subtypes;
        if (kind->subtype) {
            subtypes = {kind->subtype};
        } else {
            subtypes = nearest(inputSubtype);
            const std::vector<int> rest = allSubtypes();
            subtypes.insert(subtypes.end(), rest.begin(), rest.end());
        }
        out.format = 0;
        for (int subtype : subtypes) {
            SF_INFO probe{};
            probe.samplerate = in.samplerate;
            probe.channels = in.channels;
            probe.format = kind->major | subtype;
            if (sf_format_check(&probe)) {
                out.format = probe.format;
                break;
            }
        }
        if (!out.format)
            throw runtimeFailure("cannot write " + path + ": libsndfile writes no " + (in.channels == 1 ? "mono " : "stereo ") +
                                 formatName(kind->major) + " file at " + std::to_string(in.samplerate) + " Hz");
        // The same kind of file keeps the input's byte order as well.
        if (out.format == (in.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK))) out.format = in.format;
    }

    const Samples from = samplesOf(in.format), to = samplesOf(out.format);
    if (to.lossy)
        out.warnings.push_back(path + " is written as " + formatName(out.format & SF_FORMAT_SUBMASK) + ", a lossy format");
    else if (!from.lossy && !holds(from, to))
        out.warnings.push_back(path + " is written as " + wordName(to) + " " + formatName(out.format & SF_FORMAT_TYPEMASK) +
                               ": " + wordName(from) + " to " + wordName(to) + " loses resolution");
    return out;
}

}  // namespace oeqcli
