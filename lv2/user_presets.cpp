/*
 * Writes a user preset as its own LV2 bundle and builds the Turtle text that factory presets
 * share. writeUserPresetBundle derives the folder from the preset's name, creates it and takes the
 * port values from presetStateValues. It then writes preset.ttl, whose subject <> is the file
 * itself, and manifest.ttl, which points at it, each through a temporary file renamed into place.
 * removeUserPresetBundle deletes those two files, then the folder. appliesTo also names the mono
 * plug-in for stereo presets.
 */
#include "lv2/user_presets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lv2/ports.h"
#include "lv2/turtle.h"

namespace oeqlv2 {

namespace {

// Heads both files; the lv2:, pset: and rdfs: names used by presetTurtle and presetManifestEntry
// depend on these prefixes.
constexpr const char* PREFIXES =
    "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

// The plug-ins a preset of an edition applies to: the stereo edition's also to the mono
// plug-in, which has the same controls.
std::string appliesTo(const oeq::Edition& e) {
    std::string out;
    // EDITIONS[k] and PLUGIN_URIS[k] must describe the same plug-in, since one index serves both.
    // The URIs come out in EDITIONS order and are joined by ", ".
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) {
        const oeq::Edition& other = *oeq::EDITIONS[k];
        if (&other == &e || (&e == &oeq::STEREO_EDITION && &other == &oeq::MONO_EDITION))
            out += std::string(out.empty() ? "" : ", ") + "<" + PLUGIN_URIS[k] + ">";
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& text, std::string& why) {
    // Writing beside the target and then renaming replaces an existing file in one step, so a host
    // reading it sees either the old or the new text whole.
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        why = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition, so the file is closed even after a short write; rename
    // runs only if both writing and closing succeeded, and the temporary file is removed on any
    // failure.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string userPresetBundle(const std::string& lv2Dir, const std::string& name) {
    std::string slug;
    for (unsigned char c : name) {
        // Only ASCII letters, digits, '-' and '_' are kept; every other byte becomes '_', so "My
        // Air!" gives "My_Air_", and each byte of a multi-byte UTF-8 character becomes its own
        // '_'.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        slug += plain ? static_cast<char>(c) : '_';
    }
    // The hash also keeps apart long names that share their first 60 characters, since the slug is
    // cut there but the hash covers the whole name.
    uint32_t h = 2166136261u;  // FNV-1a of the whole name, so "a b" and "a_b" stay apart
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", h);
    // For example, "a b" under lv2Dir gives lv2Dir + "/ostrel-eq-a_b-" + eight hex digits +
    // ".lv2".
    return lv2Dir + "/ostrel-eq-" + slug.substr(0, 60) + "-" + hash + ".lv2";
}

std::string userLv2Dir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as absent, and writeUserPresetBundle refuses the empty result.
    return home && *home ? std::string(home) + "/.lv2" : std::string();
}

std::string presetTurtle(const std::string& subject, const oeq::Edition& e, const std::string& label,
                         const std::string& comment, const double* values) {
    // The result is one statement: the subject, its type, appliesTo and label, an optional
    // comment, then a single lv2:port followed by a comma-separated list of one bracketed
    // symbol/value node per parameter, closed by " .". With no parameters, no lv2:port is written.
    std::string t = subject + "\n    a pset:Preset ;\n    lv2:appliesTo " + appliesTo(e) + " ;\n    rdfs:label " +
                    quoted(label);
    if (!comment.empty()) t += " ;\n    rdfs:comment " + quoted(comment);
    for (int id = 0; id < e.paramCount; ++id)
        t += std::string(id ? " , " : " ;\n    lv2:port ") + "[\n        lv2:symbol " + quoted(e.params[id].symbol) +
             " ;\n        pset:value " + decimal(values[id], true) + "\n    ]";
    return t + " .\n";
}

std::string presetManifestEntry(const std::string& subject, const oeq::Edition& e, const std::string& file) {
    return subject + "\n    a pset:Preset ;\n    lv2:appliesTo " + appliesTo(e) + " ;\n    rdfs:seeAlso <" + file + "> .\n";
}

std::string factoryPresetUri(const oeq::FactoryPreset& p) {
    // For example, the key "stereo/gentle-air" becomes the fragment "stereo-gentle-air".
    std::string fragment = p.key;
    for (char& c : fragment)
        if (c == '/') c = '-';
    return std::string(OEQ_LV2_URI) + "/presets#" + fragment;
}

bool writeUserPresetBundle(const std::string& lv2Dir, const oeq::PresetFile& preset, std::string& why) {
    if (lv2Dir.empty()) {
        why = "there is no home folder for ~/.lv2";
        return false;
    }
    const std::string bundle = userPresetBundle(lv2Dir, preset.name);
    ::mkdir(lv2Dir.c_str(), 0755);
    // EEXIST is accepted, so saving a preset under the same name again overwrites the files in its
    // existing bundle.
    if (::mkdir(bundle.c_str(), 0755) != 0 && errno != EEXIST) {
        why = "cannot make " + bundle + ": " + std::strerror(errno);
        return false;
    }
    double values[oeq::MAX_PARAMS];
    oeq::presetStateValues(*preset.edition, preset.state, values);
    // <preset.ttl> in the manifest and <> in preset.ttl resolve to the same URI, so both files
    // describe one preset.
    const std::string manifest = std::string(PREFIXES) + presetManifestEntry("<preset.ttl>", *preset.edition, "preset.ttl");
    const std::string body =
        std::string(PREFIXES) + presetTurtle("<>", *preset.edition, preset.name, preset.description, values);
    // preset.ttl is written first; if it fails, the manifest is not touched.
    return writeFile(bundle + "/preset.ttl", body, why) && writeFile(bundle + "/manifest.ttl", manifest, why);
}

bool removeUserPresetBundle(const std::string& lv2Dir, const std::string& name, std::string& why) {
    const std::string bundle = userPresetBundle(lv2Dir, name);
    // Only what we write: the two files and the folder, which is then empty.
    for (const char* file : {"/manifest.ttl", "/preset.ttl"})
        if (std::remove((bundle + file).c_str()) != 0 && errno != ENOENT) {
            why = "cannot remove " + bundle + file + ": " + std::strerror(errno);
            return false;
        }
    // rmdir fails if the folder holds anything besides the two files, and then the folder stays
    // and false is returned.
    if (::rmdir(bundle.c_str()) != 0 && errno != ENOENT) {
        why = "cannot remove " + bundle + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace oeqlv2
