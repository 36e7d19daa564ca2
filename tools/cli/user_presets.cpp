/*
 * Finds, lists, saves and deletes presets for the command line, and reports every failure as a
 * badArgument or runtimeFailure. Factory presets come from the built-in table and are listed
 * first, in table order; user presets are the files with the preset extension in the user preset
 * folder, read with readPresetFile and sorted by name. Saving writes a PendingFile, then the LV2
 * bundle, and commits the file only after the bundle succeeds. presetState looks at factory
 * presets before user files, so a factory preset of that name and edition hides any user file.
 */
#include "tools/cli/user_presets.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lv2/user_presets.h"
#include "plugin/clap_editions.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/session.h"

namespace oeqcli {

namespace {

std::string userDir() {
    const std::string dir = oeq::userPresetDir();
    if (dir.empty()) throw runtimeFailure("neither XDG_DATA_HOME nor HOME is set: there is no folder for presets");
    return dir;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// mkdir -p of the preset folder: a fresh account has none of it.
void makeFolders(const std::string& dir) {
    // The search starts at index 1 so that an absolute path does not try to make "". Each prefix
    // up to a slash is made, then the whole path once find returns npos: "/a/b" makes "/a", then
    // "/a/b". A folder that already exists gives EEXIST and is passed over.
    for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw runtimeFailure("cannot make " + part + ": " + std::strerror(errno));
        if (at == std::string::npos) return;
    }
}

void checkName(const std::string& name) {
    std::string why;
    if (!oeq::validPresetName(name, why)) throw badArgument("'" + name + "' cannot name a preset: " + why);
}

}  // namespace

std::vector<ListedPreset> listPresets() {
    std::vector<ListedPreset> out;
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        // A factory preset is listed only when oeqclap::idOf of its edition is nonzero.
        if (oeqclap::idOf(*p.edition)) out.push_back({true, p.name, p.description, "", p.edition, ""});
    }
    const std::string dir = oeq::userPresetDir();
    std::vector<ListedPreset> user;
    // With no preset folder, or one that cannot be opened, only the factory presets are listed and
    // nothing fails.
    if (DIR* d = dir.empty() ? nullptr : opendir(dir.c_str())) {
        const std::string suffix = std::string(".") + oeq::PRESET_EXTENSION;
        while (const dirent* e = readdir(d)) {
            const std::string file = e->d_name;
            // The name must be longer than the suffix, so a file named just ".<extension>" is
            // skipped.
            if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            oeq::PresetFile p;
            std::string why;
            int osError = 0;
            const bool ok = oeq::readPresetFile(dir + "/" + file, p, why, osError);
            // An unreadable file is still listed, under its file name, with a null edition and the
            // reason in damaged.
            user.push_back({false, ok ? p.name : file, p.description, dir + "/" + file, ok ? p.edition : nullptr, ok ? "" : why});
        }
        closedir(d);
    }
    std::sort(user.begin(), user.end(), [](const ListedPreset& a, const ListedPreset& b) { return a.name < b.name; });
    out.insert(out.end(), user.begin(), user.end());
    return out;
}

std::string presetState(const std::string& name, const oeq::Edition& edition) {
    // Editions are compared by address. A stereo preset also fits any edition with two sets.
    auto fits = [&](const oeq::Edition& of) { return &of == &edition || (&of == &oeq::STEREO_EDITION && edition.sets == 2); };
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        // The factory lookup needs the exact edition, without the stereo rule that fits applies.
        if (name != p.name || &*p.edition != &edition) continue;
        double values[oeq::MAX_PARAMS];
        oeq::factoryPresetValues(p, values);
        return oeq::stateText(edition, values);
    }
    // The name is checked only after the factory lookup, so factory names never go through
    // validPresetName.
    checkName(name);
    const std::string path = userDir() + "/" + oeq::presetFileName(name);
    if (!exists(path)) {
        std::string names;
        for (const ListedPreset& p : listPresets())
            if (p.damaged.empty() && fits(*p.edition)) names += (names.empty() ? "\"" : ", \"") + p.name + "\"";
        throw badArgument("no preset called '" + name + "' for the " + edition.key + " edition (there are " + names + ")");
    }
    oeq::PresetFile p;
    std::string why;
    int osError = 0;
    if (!oeq::readPresetFile(path, p, why, osError)) throw runtimeFailure("cannot load the preset " + path + ": " + why);
    if (!fits(*p.edition))
        throw badArgument("the preset '" + name + "' is for the " + p.edition->key + " edition, not " + edition.key);
    return p.state;
}

void saveUserPreset(const oeq::PresetFile& preset, bool force) {
    checkName(preset.name);
    const std::string dir = userDir();
    const std::string path = dir + "/" + oeq::presetFileName(preset.name);
    // Without force, an existing file is refused before any folder or file is made.
    if (!force && exists(path)) throw badArgument("a preset called '" + preset.name + "' exists; --force replaces it");
    makeFolders(dir);
    PendingFile file(path);
    file.write(oeq::formatPreset(preset));
    file.finish();
    // The LV2 bundle first, then the file: a failure leaves neither new one in place.
    std::string why;
    if (!oeqlv2::writeUserPresetBundle(oeqlv2::userLv2Dir(), preset, why)) throw runtimeFailure(why);
    file.commit();
}

void deleteUserPreset(const std::string& name) {
    checkName(name);
    const std::string path = userDir() + "/" + oeq::presetFileName(name);
    if (!exists(path)) {
        // A name with no user file that matches a factory preset gets its own message.
        for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i)
            if (name == oeq::FACTORY_PRESETS[i].name) throw badArgument("'" + name + "' is a factory preset");
        throw badArgument("there is no user preset called '" + name + "'");
    }
    std::string why;
    if (!oeqlv2::removeUserPresetBundle(oeqlv2::userLv2Dir(), name, why)) throw runtimeFailure(why);
    if (std::remove(path.c_str()) != 0) throw runtimeFailure("cannot remove " + path + ": " + std::strerror(errno));
}

}  // namespace oeqcli
