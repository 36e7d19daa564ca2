// Presets through the real .clap as a host finds and loads them: the preset-discovery
// factory's factory presets and the user's files (damaged ones among them), and preset-load.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/presets.h"
#include "fixture.h"
#include "host/presets.h"
#include "plugin/clap_editions.h"

namespace {

// Each test gets its own user data folder, set through XDG_DATA_HOME, and removes it again
// afterwards.
class Presets : public PluginTest {
protected:
    // The base fixture is set up first. The process id in the folder name keeps test processes
    // that run at once from sharing a folder. The final argument of 1 overwrites any XDG_DATA_HOME
    // the runner already had.
    void SetUp() override {
        PluginTest::SetUp();
        dataHome_ = testing::TempDir() + "oeq-presets-" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }
    // This undoes SetUp in reverse order: the folder tree goes first, then the variable, and the
    // base fixture is torn down last.
    void TearDown() override {
        std::system(("rm -rf '" + dataHome_ + "'").c_str());
        unsetenv("XDG_DATA_HOME");
        PluginTest::TearDown();
    }
    // A file in the user's preset folder, made as given.
    std::string userFile(const std::string& name, const std::string& text) {
        // mkdir -p on every call means a second file in the same folder does not fail.
        const std::string dir = oeq::userPresetDir();
        std::system(("mkdir -p '" + dir + "'").c_str());
        const std::string path = dir + "/" + name;
        // Binary mode writes the text byte for byte, with no newline translation. A std::string's
        // full length is written, so an embedded NUL reaches the file too.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string userText(const std::string& name, const oeq::Edition& e, const double* values) {
        oeq::PresetFile p;
        p.name = name;
        p.edition = &e;
        p.description = "mine";
        p.state = oeq::stateText(e, values);
        return oeq::formatPreset(p);
    }
    // Every value of an instance of `id` after loading `preset`.
    std::vector<double> loaded(const char* id, const oeqhost::IndexedPreset& preset) {
        // A fresh instance per call means no value is carried over from an earlier load. EXPECT
        // rather than ASSERT lets a failed load still return the instance's values for comparison.
        oeqhost::Instance i(module(), host, id);
        EXPECT_TRUE(oeqhost::loadPreset(i, preset)) << preset.name;
        std::vector<double> v;
        for (uint32_t p = 0; p < i.paramCount(); ++p) v.push_back(i.paramValue(p));
        return v;
    }

    std::string dataHome_;
};

// Every factory preset of the CLAP editions, once, as factory content for its own plug-in;
// loaded, it gives the table's values bit for bit and the host hears that it loaded.
TEST_F(Presets, FactoryPresetsAreFoundAndLoad) {
    const oeqhost::PresetIndex index = oeqhost::indexPresets(module());
    ASSERT_TRUE(index.ok);
    // gtest evaluates the streamed message only when the check fails, so front() is called only
    // when errors has an entry.
    EXPECT_TRUE(index.errors.empty()) << index.errors.front();
    EXPECT_EQ(index.extensions, std::vector<std::string>{oeq::PRESET_EXTENSION});
    int checked = 0;
    for (int k = 0; k < oeq::FACTORY_PRESET_COUNT; ++k) {
        const oeq::FactoryPreset& f = oeq::FACTORY_PRESETS[k];
        // Factory presets of editions without a CLAP id have no plug-in to load into and are not
        // counted.
        if (!oeqclap::idOf(*f.edition)) continue;
        const std::string pluginId = std::string("clap:") + oeqclap::idOf(*f.edition);
        const oeqhost::IndexedPreset* found = nullptr;
        for (const auto& p : index.presets)
            if (p.name == f.name && p.pluginIds == std::vector<std::string>{pluginId}) {
                EXPECT_EQ(found, nullptr) << f.name << " twice";
                found = &p;
            }
        ASSERT_NE(found, nullptr) << f.key;
        EXPECT_EQ(found->flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT)) << f.key;
        EXPECT_EQ(found->description, f.description);
        double want[oeq::MAX_PARAMS];
        ASSERT_TRUE(oeq::factoryPresetValues(f, want));
        // Clearing the records here means presetLoads() and rescans() see only the load below.
        host.clearRecords();
        const std::vector<double> got = loaded(oeqclap::idOf(*f.edition), *found);
        for (size_t id = 0; id < got.size(); ++id) EXPECT_EQ(got[id], want[id]) << f.key << " id " << id;
        ASSERT_EQ(host.presetLoads().size(), 1u);
        EXPECT_TRUE(host.presetLoads()[0].loaded);
        EXPECT_FALSE(host.rescans().empty()) << "the host redraws its knobs";
        ++checked;
    }
    // Twelve is the number of factory presets whose edition has a CLAP id.
    EXPECT_EQ(checked, 12);
}

// The user's folder: good files are user content of their edition; a damaged file is passed
// over with its reason, and loading it fails with that reason to the host; a stereo preset
// sets both sets of an M/S instance.
TEST_F(Presets, UserFilesAndDamagedOnes) {
    // One value per parameter of the stereo edition, at ids 0 to 15.
    double warm[oeq::MAX_PARAMS] = {2, 1, 0, 5, 5, 0, 5, 5, 0, 5, 5, -1, 2, 1, 2, -3};
    userFile("warm.oeqpreset", userText("Warm", oeq::STEREO_EDITION, warm));
    struct Bad {
        const char* file;
        std::string text;
    };
    // Each text is malformed in its own way. The nul row passes an explicit length of 49 so the
    // string keeps its embedded NUL: 17 + 10 + 16 + 1 + 3 characters, then the NUL and the final
    // newline.
    const Bad bad[] = {
        {"empty.oeqpreset", ""},
        {"stranger.oeqpreset", "Some other preset\nname: x\n\n0=1\n"},
        {"nameless.oeqpreset", "Ostrel EQ preset\nedition: stereo\n\n0=1\n"},
        {"quad.oeqpreset", "Ostrel EQ preset\nname: Quad\nedition: quad\n\n0=1\n"},
        {"endless.oeqpreset", "Ostrel EQ preset\nname: Endless\nedition: stereo\n0=1\n"},
        {"huge.oeqpreset", "Ostrel EQ preset\nname: Huge\nedition: stereo\n\n" + std::string(70000, '#')},
        {"slash.oeqpreset", "Ostrel EQ preset\nname: a/b\nedition: stereo\n\n0=1\n"},
        {"nul.oeqpreset", std::string("Ostrel EQ preset\nname: Nul\nedition: stereo\n\n0=1\0\n", 49)},
    };
    for (const Bad& b : bad) userFile(b.file, b.text);
    userFile("notes.txt", "not a preset");

    const oeqhost::PresetIndex index = oeqhost::indexPresets(module());
    const oeqhost::IndexedPreset* mine = nullptr;
    for (const auto& p : index.presets)
        if (p.name == "Warm") mine = &p;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    EXPECT_EQ(mine->pluginIds, std::vector<std::string>{"clap:net.velmora.ostrel-eq"});
    // The count equals the eight damaged files. notes.txt does not count as an error, and the next
    // line checks that it is not indexed either.
    EXPECT_EQ(index.errors.size(), std::size(bad)) << "each damaged file reported once";
    for (const auto& p : index.presets) EXPECT_EQ(p.location.find("notes.txt"), std::string::npos);

    const std::vector<double> stereo = loaded("net.velmora.ostrel-eq", *mine);
    for (int id = 0; id < 16; ++id) EXPECT_EQ(stereo[id], warm[id]) << id;
    const std::vector<double> ms = loaded("net.velmora.ostrel-eq.ms", *mine);
    // The M/S instance's second set starts at id 16, and only ids 0 to 13 of the preset are
    // compared against it.
    for (int id = 0; id <= 13; ++id) EXPECT_EQ(ms[id + 16], warm[id]) << "second set " << id;

    // The user preset is copied with only its location swapped. Loading then fails, and the host's
    // single record carries a message naming the file.
    oeqhost::IndexedPreset broken = *mine;
    broken.location = oeq::userPresetDir() + "/quad.oeqpreset";
    oeqhost::Instance i(module(), host);
    host.clearRecords();
    EXPECT_FALSE(oeqhost::loadPreset(i, broken));
    ASSERT_EQ(host.presetLoads().size(), 1u);
    EXPECT_FALSE(host.presetLoads()[0].loaded);
    EXPECT_NE(host.presetLoads()[0].message.find("quad"), std::string::npos) << host.presetLoads()[0].message;
    broken.location = oeq::userPresetDir() + "/missing.oeqpreset";
    EXPECT_FALSE(oeqhost::loadPreset(i, broken));
    // These key loads run on the same instance after the failures above. An unknown key is
    // refused, and a known factory key still loads.
    oeqhost::IndexedPreset unknown;
    unknown.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
    unknown.hasLoadKey = true;
    unknown.loadKey = "stereo/no-such-preset";
    EXPECT_FALSE(oeqhost::loadPreset(i, unknown));
    unknown.loadKey = "stereo/gentle-air";
    EXPECT_TRUE(oeqhost::loadPreset(i, unknown)) << "a factory preset is still loaded by its key";
}

}  // namespace
