#pragma once
// The user's presets from the command line: found by name, saved to both the CLAP folder and
// an LV2 bundle, listed and deleted. Failures are the command line's.

#include <string>
#include <vector>

#include "core/presets.h"

namespace oeqcli {

struct ListedPreset {
    bool factory;
    std::string name, description, file;  // file: a user preset's path
    const oeq::Edition* edition;
    std::string damaged;  // why a user preset file cannot be read; empty when it can
};

// Every factory preset, then every user preset file (damaged ones with the reason), by name.
std::vector<ListedPreset> listPresets();

// The state text of the preset called `name` for the edition: a factory preset of that
// edition, else a user preset. A stereo preset also serves the two-set editions (both sets
// get it, as with a state). A badArgument failure naming the presets there are when none has
// that name, a runtime failure saying why when the user's file cannot be read.
std::string presetState(const std::string& name, const oeq::Edition& edition);

// Writes a user preset (the CLAP folder's file and the LV2 bundle, both or neither); a
// badArgument failure for a bad name or, without `force`, a name already taken.
void saveUserPreset(const oeq::PresetFile& preset, bool force);
// Removes a user preset; a badArgument failure when there is none of that name.
void deleteUserPreset(const std::string& name);

}  // namespace oeqcli
