// What the editor reads from an LV2 host's feature list: unusable entries count as not
// given, and the host rate only from an option whose type and size agree.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lv2/ui_features.h"
#include "tests/lv2/urid_map.h"

namespace {

using oeqtest::Urids;

// Does nothing but gives the ui:resize structure a non-null function, so that entry counts as
// usable.
int ignoreResize(LV2UI_Feature_Handle, int, int) { return 0; }

TEST(UiFeatures, HostRateFromTheOptions) {
    Urids urids;
    LV2_URID_Map map{&urids, Urids::map};
    // Maps through the same table the host map uses, so the option's key and type URIDs match what
    // readUiFeatures looks up.
    auto id = [&](const char* uri) { return Urids::map(&urids, uri); };
    const float f = 44100.0f;
    const double d = 96000.0, nan = NAN;
    const int32_t i = 48000;
    const int64_t l = 192000;
    // One sample-rate option: its type URI, size and value, and whether the rate should be known
    // and at what value.
    struct Row {
        const char* type;
        uint32_t size;
        const void* value;
        bool known;
        double rate;
    };
    // Float, Double, Int and Long are each taken as the rate. A Double with a float's 4 bytes, a
    // String type, or a NaN double leaves the rate unknown.
    const Row rows[] = {
        {LV2_ATOM__Float, sizeof f, &f, true, 44100.0}, {LV2_ATOM__Double, sizeof d, &d, true, 96000.0},
        {LV2_ATOM__Int, sizeof i, &i, true, 48000.0},   {LV2_ATOM__Long, sizeof l, &l, true, 192000.0},
        {LV2_ATOM__Double, sizeof f, &f, false, 0.0},   {LV2_ATOM__String, sizeof f, &f, false, 0.0},
        {LV2_ATOM__Double, sizeof nan, &nan, false, 0.0},
    };
    for (const Row& r : rows) {
        // The list ends with an entry whose key and value are zero and null.
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, id(LV2_PARAMETERS__sampleRate), r.size, id(r.type), r.value},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        // The const_cast is needed because LV2_Feature's data member is a non-const void pointer.
        const LV2_Feature mapF{LV2_URID__map, &map}, optF{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        // Without the map, no option is read, so the rate stays unknown even for the good rows.
        for (bool withMap : {true, false}) {
            std::vector<const LV2_Feature*> list{&optF};
            if (withMap) list.push_back(&mapF);
            list.push_back(nullptr);
            const oeqlv2::UiFeatures got = oeqlv2::readUiFeatures(list.data());
            EXPECT_EQ(got.rateKnown, withMap && r.known) << r.type;
            EXPECT_EQ(got.map, withMap ? &map : nullptr);
            if (withMap && r.known) {
                EXPECT_EQ(got.sampleRate, r.rate) << r.type;
            }
        }
    }
}

// A malformed entry is skipped, not fatal: the ui:parent entry after six bad ones is still read.
TEST(UiFeatures, UnusableEntriesCountAsNotGiven) {
    LV2UI_Resize noFunction{nullptr, nullptr}, resize{nullptr, ignoreResize};
    LV2UI_Touch noTouch{nullptr, nullptr};
    LV2_URID_Map noMap{nullptr, nullptr};
    const LV2_Feature badMap{LV2_URID__map, &noMap};
    const LV2_Feature noUri{nullptr, &resize}, parent{LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{0x1234})},
        badResize{LV2_UI__resize, &noFunction}, nullResize{LV2_UI__resize, nullptr}, badTouch{LV2_UI__touch, &noTouch},
        nullOptions{LV2_OPTIONS__options, nullptr}, goodResize{LV2_UI__resize, &resize};
    // A null feature list gives a zero parent.
    EXPECT_EQ(oeqlv2::readUiFeatures(nullptr).parent, 0u);
    const LV2_Feature* bad[] = {&noUri, &badResize, &nullResize, &badTouch, &nullOptions, &badMap, &parent, nullptr};
    const oeqlv2::UiFeatures got = oeqlv2::readUiFeatures(bad);
    EXPECT_EQ(got.parent, 0x1234u);
    EXPECT_EQ(got.resize, nullptr);
    EXPECT_EQ(got.touch, nullptr);
    // The only map entry has a null map function, so both the map and the rate count as not given.
    EXPECT_FALSE(got.rateKnown);
    EXPECT_EQ(got.map, nullptr);
    const LV2_Feature* good[] = {&goodResize, nullptr};
    EXPECT_EQ(oeqlv2::readUiFeatures(good).resize, &resize);
}

}  // namespace
