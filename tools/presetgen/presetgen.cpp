// Writes the factory presets of the editions CLAP offers as preset files, one preset each,
// into the folder the .clap looks for beside itself. Run at build time.
//   oeq_presetgen OUTDIR
#include <cstdio>
#include <string>

#include "core/presets.h"
#include "plugin/clap_editions.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: oeq_presetgen OUTDIR\n");
        return 2;
    }
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        if (!oeqclap::idOf(*p.edition)) continue;
        double values[oeq::MAX_PARAMS];
        if (!oeq::factoryPresetValues(p, values)) {
            std::fprintf(stderr, "oeq_presetgen: %s names a control its edition does not have\n", p.key);
            return 1;
        }
        oeq::PresetFile file;
        file.name = p.name;
        file.edition = p.edition;
        file.description = p.description;
        file.state = oeq::stateText(*p.edition, values);
        // "stereo/gentle-air" → "stereo-gentle-air": the key, as a file name.
        std::string name = p.key;
        for (char& c : name)
            if (c == '/') c = '-';
        const std::string path = std::string(argv[1]) + "/" + name + "." + oeq::PRESET_EXTENSION;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string text = oeq::formatPreset(file);
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "oeq_presetgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
