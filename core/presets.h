// Presets, the same in every format: the factory's table, and the user's preset files. A
// preset is a setting of an edition's parameters, nothing more; its text is the state text
// under a short header, so hosts, the command line and both plug-in formats read one thing.
#pragma once

#include <string>
#include <vector>

#include "core/editions.h"
#include "core/params.h"

namespace oeq {

struct FactoryPreset {
    const Edition* edition;
    const char* key;  // stable, for hosts that load it by key: "<edition>/<name in lower case>"
    const char* name;
    const char* description;  // one line
    // The controls it sets, in order, from the edition's defaults: a control set (0, or 1 for an
    // edition's second), a control's name as the stereo edition shows it and a value as the
    // command line's --set takes it. Ends with a null control.
    struct Control {
        int set;
        const char* control;
        const char* value;
    } controls[16];
};

extern const FactoryPreset FACTORY_PRESETS[];
extern const int FACTORY_PRESET_COUNT;

// Null when there is no factory preset with that key.
const FactoryPreset* factoryPreset(const std::string& key);
// The preset's values for its edition. False (and the defaults) when a control in the table
// is not one of the edition's, which the tests rule out.
bool factoryPresetValues(const FactoryPreset& p, double (&values)[MAX_PARAMS]);

// A user's preset file: "Ostrel EQ preset", "name: …", "edition: …", "description: …", an empty
// line, then the state text.
struct PresetFile {
    std::string name;
    const Edition* edition = &STEREO_EDITION;
    std::string description;
    std::string state;
};
constexpr const char* PRESET_EXTENSION = "oeqpreset";

std::string formatPreset(const PresetFile& p);
// False, with the reason, for anything that is not a whole preset of a known edition.
bool parsePreset(const std::string& text, PresetFile& out, std::string& why);

// Reads a preset file, at most a state's size; false with the reason (the system's, for a
// file that cannot be read) otherwise. `osError` is errno, or 0 when the file was read.
bool readPresetFile(const std::string& path, PresetFile& out, std::string& why, int& osError);

// A name a preset may have: UTF-8 text, not empty, at most 100 bytes, no path separator, no
// control character, not "." or "..". False with the reason otherwise.
bool validPresetName(const std::string& name, std::string& why);
// The file name of a preset (without the folder): the name with every byte but letters,
// digits, '-' and '_' written as %XX, so that any two names give two files.
std::string presetFileName(const std::string& name);

// The user's preset folder: $XDG_DATA_HOME/velmora/ostrel-eq/presets, or
// ~/.local/share/velmora/ostrel-eq/presets; empty when neither variable is set.
std::string userPresetDir();

// The edition's values of the state text of a preset, from its defaults (as a state load).
void presetStateValues(const Edition& e, const std::string& state, double (&values)[MAX_PARAMS]);
// The state text of values, as the plug-ins save it.
std::string stateText(const Edition& e, const double* values);

}  // namespace oeq
