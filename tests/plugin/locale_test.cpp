// The plug-in in a host that set a comma locale, as Qt and GTK hosts on a German or French
// desktop do: value texts, typed texts, factory presets loaded by key and the state are what
// they are in C, through the real .clap.
#include <cmath>
#include <string>
#include <vector>

#include "core/presets.h"
#include "fixture.h"
#include "host/presets.h"
#include "plugin/clap_editions.h"
#include "tests/support/host_locale.h"

namespace {

class Locale : public PluginTest {
protected:
    // Every parameter's text at positions across its travel, at every range, and what typed
    // texts read as: everything a host shows and sends, in whatever locale is set now.
    struct Seen {
        std::vector<std::string> texts;
        std::vector<double> typed;
    };
    Seen textsAndTypedValues() {
        static const char* const TYPED[] = {
            "+1.5 dB", "1,5 dB", "-6,5 dB", "2,5",  " -0,25", "1.2 kHz", "1,2 kHz", "1,00 kHz", "250 Hz",
            "Q 1.5",   "Q 1,5",  "0,97 oct", "Q 0,89 (1,55 oct)", "100 Hz bell", "+/-12 dB", "8 kHz", "On",
        };
        Seen out;
        for (double range : {0.0, 1.0, 2.0}) {
            setParam(oeq::P_RANGE, range);
            for (clap_id id = 0; id < oeq::PARAM_COUNT; ++id) {
                const oeq::ParamDesc& d = oeq::PD[id];
                for (int k = 0; k <= 12; ++k)
                    out.texts.push_back(inst->valueText(id, d.min + (d.max - d.min) * k / 12.0));
                for (const char* typed : TYPED) {
                    double v = NAN;
                    EXPECT_TRUE(inst->textToValue(id, typed, v));
                    out.typed.push_back(v);
                }
            }
        }
        return out;
    }

    // Every value of an instance of each CLAP factory preset's edition, loaded by its key
    // through preset-load, as a host that kept the key in its project does.
    std::vector<double> factoryPresetsByKey() {
        std::vector<double> out;
        for (int k = 0; k < oeq::FACTORY_PRESET_COUNT; ++k) {
            const oeq::FactoryPreset& f = oeq::FACTORY_PRESETS[k];
            if (!oeqclap::idOf(*f.edition)) continue;
            oeqhost::Instance i(module(), host, oeqclap::idOf(*f.edition));
            oeqhost::IndexedPreset preset;
            preset.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
            preset.hasLoadKey = true;
            preset.loadKey = f.key;
            EXPECT_TRUE(oeqhost::loadPreset(i, preset)) << f.key;
            for (uint32_t p = 0; p < i.paramCount(); ++p) out.push_back(i.paramValue(p));
        }
        return out;
    }
};

TEST_F(Locale, TextsTypedValuesAndFactoryPresetsAreThoseOfC) {
    const Seen inC = textsAndTypedValues();
    const std::vector<double> presets = factoryPresetsByKey();
    // What the comparison rests on, in C: the comma is read, the point is written.
    double v = 0;
    ASSERT_TRUE(inst->textToValue(0, "1,5 dB", v));
    EXPECT_EQ(inst->valueText(0, v), "+1.5 dB");
    for (const char* name : oeqtest::COMMA_LOCALES) {
        OEQ_HOST_LOCALE(inLocale, name);
        const Seen there = textsAndTypedValues();
        EXPECT_EQ(there.texts, inC.texts) << name;
        EXPECT_EQ(there.typed, inC.typed) << name;
        EXPECT_EQ(factoryPresetsByKey(), presets) << name;
    }
}

}  // namespace
