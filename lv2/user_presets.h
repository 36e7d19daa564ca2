// The user's presets as LV2 hosts find them: one bundle per preset under the user's LV2
// folder (~/.lv2), as hosts write their own, holding the preset's port values, its name and
// its description. The factory's presets are in the plug-ins' own bundle, in the same Turtle.
#pragma once

#include <string>

#include "core/presets.h"

namespace oeqlv2 {

// The bundle folder of a preset, under lv2Dir: "ostrel-eq-<name>-<hash>.lv2", the name kept
// to letters, digits, '-' and '_' for a plain file URI, the hash keeping names apart.
std::string userPresetBundle(const std::string& lv2Dir, const std::string& name);
// The user's LV2 folder: $HOME/.lv2; empty without HOME.
std::string userLv2Dir();

// Writes (or replaces) the preset's bundle; false with the reason.
bool writeUserPresetBundle(const std::string& lv2Dir, const oeq::PresetFile& preset, std::string& why);
// Removes the preset's bundle, if it is there and ours; false with the reason otherwise.
bool removeUserPresetBundle(const std::string& lv2Dir, const std::string& name, std::string& why);

// The Turtle of a preset applying to an edition's plug-in(s): its label, comment and the
// value of every control port. `subject` is the preset's URI as written (<> for the file).
std::string presetTurtle(const std::string& subject, const oeq::Edition& e, const std::string& label,
                         const std::string& comment, const double* values);
// A bundle manifest's entry for that preset, which is what hosts search for a plug-in's
// presets: its type, the plug-in(s) it applies to and the file (relative to the bundle)
// that holds the rest.
std::string presetManifestEntry(const std::string& subject, const oeq::Edition& e, const std::string& file);

// A factory preset's URI: the bundle's, then "/presets#" and the preset's key with '/' as
// '-' (…/presets#stereo-gentle-air), as stable as the key is.
std::string factoryPresetUri(const oeq::FactoryPreset& p);

}  // namespace oeqlv2
