/*
 * Keeps the factory presets as typed value texts per control, and the preset files as text: a
 * magic line, "key: value" header lines, an empty line, then a state text. factoryPresetValues
 * turns a factory preset into plain values through paramParse and clampParam, starting from the
 * edition's defaults. formatPreset and parsePreset write and read a file's text, and
 * readPresetFile feeds parsePreset from disk. validPresetName, presetFileName and userPresetDir
 * decide which names may be saved and where they go. presetStateValues and stateText move between
 * a state text and an array of plain values through the atomic store that parseState and
 * formatState work on.
 */
#include "core/presets.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/identity.h"
#include "core/state_text.h"
#include "core/utf8.h"

namespace oeq {

// Starting points for mastering, a few per edition. Gentle by design: a preset that moves a
// master by more than a couple of decibels is a decision, not a starting point.
const FactoryPreset FACTORY_PRESETS[] = {
    {&STEREO_EDITION, "stereo/gentle-air", "Gentle air", "A soft lift of the top octave for a mix that sounds closed",
     {{0, "Range (unit version)", "+/-6 dB"}, {0, "High: Frequency", "20 kHz shelf (no button)"}, {0, "High: Gain", "+1.5 dB"}}},
    {&STEREO_EDITION, "stereo/low-end-tighten", "Low-end tighten",
     "Less boom in the low bass and the low mids, for a bottom end that holds together",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "Low: Frequency", "60 Hz bell"},
      {0, "Low: Gain", "-1.5 dB"},
      {0, "Mid 1: Frequency", "180 Hz"},
      {0, "Mid 1: Q", "Q 1.4"},
      {0, "Mid 1: Gain", "-1 dB"}}},
    {&STEREO_EDITION, "stereo/mud-cut", "Mud cut", "A broad dip around 300 Hz, where a dense mix turns cloudy",
     {{0, "Range (unit version)", "+/-6 dB"}, {0, "Mid 2: Frequency", "300 Hz"}, {0, "Mid 2: Q", "Q 1"}, {0, "Mid 2: Gain", "-2 dB"}}},
    {&STEREO_EDITION, "stereo/presence-lift", "Presence lift", "A wide lift around 3.5 kHz that brings voices forward",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "Mid 3: Frequency", "3.5 kHz"},
      {0, "Mid 3: Q", "Q 0.9"},
      {0, "Mid 3: Gain", "+1.5 dB"}}},
    {&STEREO_EDITION, "stereo/loudness-smile", "Loudness smile",
     "Lows and highs up, the middle a touch down: fuller at low listening levels",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "Low: Frequency", "60 Hz bell"},
      {0, "Low: Gain", "+1.5 dB"},
      {0, "Mid 2: Frequency", "1 kHz"},
      {0, "Mid 2: Q", "Q 0.5"},
      {0, "Mid 2: Gain", "-1 dB"},
      {0, "High: Frequency", "20 kHz shelf (no button)"},
      {0, "High: Gain", "+1.5 dB"}}},

    // Two of the mid bands' narrower bells: the low band alone is too wide a bell to cut the
    // deep side without reaching into the low mids.
    {&MS_EDITION, "ms/mono-the-lows", "Mono the lows",
     "The side cut below about 100 Hz: a centred, mono-compatible bass that cuts well on vinyl and in clubs",
     {{0, "Range (unit version)", "+/-12 dB"},
      {1, "Mid 1: Frequency", "30 Hz"},
      {1, "Mid 1: Q", "Q 0.89"},
      {1, "Mid 1: Gain", "-6.6 dB"},
      {1, "Mid 2: Frequency", "74 Hz"},
      {1, "Mid 2: Q", "Q 1.67"},
      {1, "Mid 2: Gain", "-5 dB"}}},
    {&MS_EDITION, "ms/wide-air", "Wide air", "Air lifted in the side only: a wider top without a brighter centre",
     {{0, "Range (unit version)", "+/-6 dB"},
      {1, "High: Frequency", "20 kHz shelf (no button)"},
      {1, "High: Gain", "+2.5 dB"},
      {1, "Mid 3: Frequency", "8 kHz"},
      {1, "Mid 3: Q", "Q 0.7"},
      {1, "Mid 3: Gain", "+1 dB"}}},
    {&MS_EDITION, "ms/centre-focus", "Centre focus",
     "Presence up in the mid and a little down in the side: vocal and lead forward, the image intact",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "Mid 2: Frequency", "2 kHz"},
      {0, "Mid 2: Q", "Q 0.9"},
      {0, "Mid 2: Gain", "+1.5 dB"},
      {1, "Mid 2: Frequency", "2 kHz"},
      {1, "Mid 2: Q", "Q 0.9"},
      {1, "Mid 2: Gain", "-1 dB"}}},
    {&MS_EDITION, "ms/centre-mud-cut", "Centre mud cut", "The 300 Hz dip in the mid only, where the mud of a mix collects",
     {{0, "Range (unit version)", "+/-6 dB"}, {0, "Mid 1: Frequency", "300 Hz"}, {0, "Mid 1: Q", "Q 1"}, {0, "Mid 1: Gain", "-2 dB"}}},

    {&LR_EDITION, "lr/gentle-air", "Gentle air", "A soft lift of the top octave on both channels",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "High: Frequency", "20 kHz shelf (no button)"},
      {0, "High: Gain", "+1.5 dB"},
      {1, "High: Frequency", "20 kHz shelf (no button)"},
      {1, "High: Gain", "+1.5 dB"}}},
    {&LR_EDITION, "lr/mud-cut", "Mud cut", "A broad dip around 300 Hz on both channels",
     {{0, "Range (unit version)", "+/-6 dB"},
      {0, "Mid 2: Frequency", "300 Hz"},
      {0, "Mid 2: Q", "Q 1"},
      {0, "Mid 2: Gain", "-2 dB"},
      {1, "Mid 2: Frequency", "300 Hz"},
      {1, "Mid 2: Q", "Q 1"},
      {1, "Mid 2: Gain", "-2 dB"}}},
    {&LR_EDITION, "lr/balance-the-lows", "Balance the lows",
     "Low bass a little down on the left only: a start for a mix whose kick or bass leans left",
     {{0, "Range (unit version)", "+/-6 dB"}, {0, "Low: Frequency", "60 Hz bell"}, {0, "Low: Gain", "-1.5 dB"}}},
};
// Taken from the array's size, so an entry added above is counted without further change.
const int FACTORY_PRESET_COUNT = static_cast<int>(sizeof FACTORY_PRESETS / sizeof FACTORY_PRESETS[0]);

// A linear search by key; null when no preset has it.
const FactoryPreset* factoryPreset(const std::string& key) {
    for (const FactoryPreset& p : FACTORY_PRESETS)
        if (key == p.key) return &p;
    return nullptr;
}

namespace {

// Ids beyond the edition's own parameters get 0.0, so all MAX_PARAMS entries are defined; the
// stereo edition fills 16.
void defaults(const Edition& e, double (&v)[MAX_PARAMS]) {
    for (int id = 0; id < MAX_PARAMS; ++id) v[id] = id < e.paramCount ? e.params[id].def : 0.0;
}

}  // namespace

// Each control names its stereo parameter, found among PD's names and moved to the preset's set
// through idOf. Controls run in listed order, and each gain text is read against the range value
// set so far, so the range entry comes first: "+1.5 dB" asks another knob position under +/-6 dB
// than under the default +/-12 dB. The list ends at the first null control; an unknown name or a
// set the edition lacks resets every value to the defaults and returns false.
bool factoryPresetValues(const FactoryPreset& p, double (&values)[MAX_PARAMS]) {
    const Edition& e = *p.edition;
    defaults(e, values);
    for (const FactoryPreset::Control* c = p.controls; c->control; ++c) {
        int role = -1;
        for (int id = 0; id < PARAM_COUNT; ++id)
            if (std::strcmp(PD[id].name, c->control) == 0) role = id;
        if (role < 0 || c->set >= e.sets) {
            defaults(e, values);
            return false;
        }
        const int id = e.idOf(role, c->set);
        double v = 0.0;
        // values[P_RANGE] serves every edition, since each puts its one range switch at id 14.
        paramParse(e, id, c->value, values[P_RANGE], &v);
        // Clamped because paramParse leaves a bare number as typed.
        values[id] = clampParam(e, id, v);
    }
    return true;
}

namespace {

// The first line of every preset file; parsePreset refuses a text without it.
constexpr const char* MAGIC = "Ostrel EQ preset";

// "key: value" of a header line.
bool headerField(const std::string& line, const char* key, std::string& value) {
    // The key must be followed by exactly ": ", so "name:x" or "name :x" does not match; the value
    // may be empty.
    const size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0 || line.compare(n, 2, ": ") != 0) return false;
    value = line.substr(n + 2);
    return true;
}

}  // namespace

// Writes the magic line, the name, edition and description headers, an empty line, then the state
// text unchanged: the layout parsePreset reads back.
std::string formatPreset(const PresetFile& p) {
    // The header holds one line each: a line break in the text would end it early.
    auto oneLine = [](std::string s) {
        for (char& c : s)
            if (c == '\n' || c == '\r') c = ' ';
        return s;
    };
    return std::string(MAGIC) + "\nname: " + oneLine(p.name) + "\nedition: " + p.edition->key +
           "\ndescription: " + oneLine(p.description) + "\n\n" + p.state;
}

// Header lines may come in any order, a repeated key keeps its last value and unknown keys are
// skipped; the first empty line ends the header, and all that follows is the state. out is written
// only when every check passes, so a refused text leaves it as it was.
bool parsePreset(const std::string& text, PresetFile& out, std::string& why) {
    if (text.size() > STATE_MAX_BYTES) {
        why = "it is larger than a preset can be (" + std::to_string(STATE_MAX_BYTES) + " bytes)";
        return false;
    }
    size_t pos = 0;
    // Cuts the next line at a newline and drops one trailing carriage return, so CRLF files read
    // the same; false once the text is used up.
    auto nextLine = [&](std::string& line) {
        if (pos >= text.size()) return false;
        const size_t nl = text.find('\n', pos);
        line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    std::string line, edition, value;
    if (!nextLine(line) || line != MAGIC) {
        why = "it does not start with \"" + std::string(MAGIC) + "\"";
        return false;
    }
    PresetFile p;
    bool ended = false;
    while (nextLine(line)) {
        if (line.empty()) {
            ended = true;
            break;
        }
        if (headerField(line, "name", value))
            p.name = value;
        else if (headerField(line, "edition", value))
            edition = value;
        else if (headerField(line, "description", value))
            p.description = value;
    }
    if (!ended) {
        why = "its header has no end (an empty line before the values)";
        return false;
    }
    std::string nameWhy;
    if (!validPresetName(p.name, nameWhy)) {
        why = "its name is not usable: " + nameWhy;
        return false;
    }
    p.edition = editionByKey(edition.c_str());
    if (!p.edition) {
        why = "its edition '" + edition + "' is none of stereo, mono, ms and lr";
        return false;
    }
    // Checked only in the state part, from the first byte after the empty line.
    if (text.find('\0', pos) != std::string::npos) {
        why = "its values hold a NUL byte";
        return false;
    }
    p.state = text.substr(pos);
    out = p;
    return true;
}

// osError stays 0 unless opening or reading fails; it then holds that failure's errno, or EIO when
// a failed read left errno at 0. Refusals by parsePreset leave it at 0.
bool readPresetFile(const std::string& path, PresetFile& out, std::string& why, int& osError) {
    osError = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        osError = errno;
        why = std::strerror(osError);
        return false;
    }
    // One byte more than a preset may have, so an oversized file is refused, not cut.
    std::string text(STATE_MAX_BYTES + 1, '\0');
    const size_t n = std::fread(&text[0], 1, text.size(), f);
    const bool failed = std::ferror(f) != 0;
    if (failed) osError = errno ? errno : EIO;
    std::fclose(f);
    if (failed) {
        why = std::strerror(osError);
        return false;
    }
    // Keeps the bytes actually read; a file of more than STATE_MAX_BYTES leaves one byte over the
    // limit, which parsePreset refuses.
    text.resize(n);
    return parsePreset(text, out, why);
}

// The limit of 100 counts bytes, not characters. The checks run in the order shown, and why holds
// the first one that fails.
bool validPresetName(const std::string& name, std::string& why) {
    if (name.empty()) {
        why = "a preset needs a name";
        return false;
    }
    if (name.size() > 100) {
        why = "a preset name has at most 100 bytes";
        return false;
    }
    if (name == "." || name == "..") {
        why = "'" + name + "' names a folder, not a preset";
        return false;
    }
    // Hosts show the name as text: an LV2 host's Turtle reader takes well-formed UTF-8 only.
    if (!isUtf8(name)) {
        why = "a preset name is UTF-8 text";
        return false;
    }
    // Bytes at 0x80 and above pass here, having been checked as UTF-8 already.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\') {
            why = "a preset name has no path separator ('/' or '\\')";
            return false;
        }
        if (c < 0x20 || c == 0x7f) {
            why = "a preset name has no control characters";
            return false;
        }
    }
    return true;
}

// Every byte outside A-Z, a-z, 0-9, '-' and '_' becomes '%' and two upper-case hex digits, '%'
// itself included, so distinct names give distinct file names and none holds a dot or a separator:
// "Mud cut" becomes "Mud%20cut", then "." and PRESET_EXTENSION.
std::string presetFileName(const std::string& name) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out + "." + PRESET_EXTENSION;
}

// XDG_DATA_HOME when it is set and not empty, else HOME's .local/share; an empty string when
// neither is set.
std::string userPresetDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/" OEQ_VENDOR "/ostrel-eq/presets";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" OEQ_VENDOR "/ostrel-eq/presets";
    return {};
}

// The store is zeroed first, so any id that parseState leaves unwritten reads back as 0.0 rather
// than as a default.
void presetStateValues(const Edition& e, const std::string& state, double (&values)[MAX_PARAMS]) {
    std::atomic<double> store[MAX_PARAMS];
    for (int id = 0; id < MAX_PARAMS; ++id) store[id].store(0.0);
    parseState(e, state.data(), state.size(), store);
    for (int id = 0; id < MAX_PARAMS; ++id) values[id] = store[id].load();
}

// values must hold MAX_PARAMS entries; they are copied into the atomic store that formatState
// reads, and the result is the n bytes it wrote into the buffer.
std::string stateText(const Edition& e, const double* values) {
    std::atomic<double> store[MAX_PARAMS];
    for (int id = 0; id < MAX_PARAMS; ++id) store[id].store(values[id]);
    char buf[STATE_BUFFER];
    const size_t n = formatState(e, store, buf, sizeof buf);
    return std::string(buf, n);
}

}  // namespace oeq
