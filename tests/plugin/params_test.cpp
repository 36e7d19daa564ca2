// The parameter list, value texts and typed values, as a host sees them.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/params.h"
#include "fixture.h"

namespace {

using Params = PluginTest;

TEST_F(Params, InfoTable) {
    struct Row {
        const char* name;
        double min, max, def;
        bool enumerated;
    };
    const Row rows[16] = {
        {"Low: Gain", -5, 5, 0, false},          {"Low: Frequency", 0, 3, 0, true},
        {"Mid 1: Gain", -5, 5, 0, false},        {"Mid 1: Q", 0, 10, 5, false},
        {"Mid 1: Frequency", 0, 10, 5, false},   {"Mid 2: Gain", -5, 5, 0, false},
        {"Mid 2: Q", 0, 10, 5, false},           {"Mid 2: Frequency", 0, 10, 5, false},
        {"Mid 3: Gain", -5, 5, 0, false},        {"Mid 3: Q", 0, 10, 5, false},
        {"Mid 3: Frequency", 0, 10, 5, false},   {"High: Gain", -5, 5, 0, false},
        {"High: Frequency", 0, 3, 0, true},      {"EQ on", 0, 1, 1, true},
        {"Range (unit version)", 0, 2, 1, true}, {"Output level (dB)", -24, 24, 0, false},
    };
    ASSERT_EQ(inst->paramCount(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        clap_param_info_t info;
        std::memset(&info, 0x7f, sizeof info);  // every byte must be written
        ASSERT_TRUE(inst->paramInfo(i, info));
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(info.flags, rows[i].enumerated ? 0x10021u : 0x20u);
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_STREQ(info.name, rows[i].name);
        EXPECT_STREQ(info.module, "Ostrel EQ");
        EXPECT_EQ(info.min_value, rows[i].min);
        EXPECT_EQ(info.max_value, rows[i].max);
        EXPECT_EQ(info.default_value, rows[i].def);
        EXPECT_EQ(info.name[255], '\0');
        EXPECT_EQ(info.module[1023], '\0');
        EXPECT_EQ(inst->paramValue(i), rows[i].def);
        // Every step of an enumerated parameter has a text.
        for (double v = info.min_value; rows[i].enumerated && v <= info.max_value; v += 1)
            EXPECT_FALSE(inst->valueText(i, v).empty());
    }
}

TEST_F(Params, IdsPastTheTableAreRefused) {
    const auto* params = inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    clap_param_info_t info;
    double v = 42;
    char buf[64];
    for (clap_id id : {16u, 100u, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->get_info(plugin, id, &info));
        EXPECT_FALSE(params->get_value(plugin, id, &v));
        EXPECT_FALSE(params->value_to_text(plugin, id, 0.0, buf, sizeof buf));
        EXPECT_FALSE(params->text_to_value(plugin, id, "1", &v));
    }
    EXPECT_EQ(v, 42);
}

TEST_F(Params, ValueTexts) {
    struct Row {
        clap_id id;
        double value;
        const char* text;
    };
    const Row rows[] = {
        {1, 2.6, "160 Hz bell (both buttons)"},
        {1, -1, "40 Hz bell (no button)"},
        {1, 1.49, "60 Hz bell"},
        {12, 9, "4 kHz bell (both buttons)"},
        {12, 0, "20 kHz shelf (no button)"},
        {13, 0.4, "Off (bypass)"},
        {13, 0.5, "On"},
        {14, 2, "+/-20 dB"},
        {15, 0, "+0.0 dB"},
        {15, -24, "-24.0 dB"},
        {15, 3.26, "+3.3 dB"},
        {0, 5, "+12.0 dB"},  // range ±12 in a fresh store
        {2, -4, "-10.4 dB"},
        {11, 0, "+0.0 dB"},
        {3, 0, "Q 0.18 (5.00 oct)"},
        {3, 5, "Q 0.89 (1.55 oct)"},
        {9, 10, "Q 4.32 (0.33 oct)"},
        {6, 12, "Q 4.32 (0.33 oct)"},
        {3, -3, "Q 0.18 (5.00 oct)"},
        {4, 0, "20 Hz"},
        {4, 5, "123 Hz"},
        {7, 9, "3.20 kHz"},
        {10, 10, "25.00 kHz"},
        {4, 10, "2.00 kHz"},
    };
    for (const Row& r : rows) EXPECT_EQ(inst->valueText(r.id, r.value), r.text) << "id " << r.id << " value " << r.value;
}

TEST_F(Params, GainTextFollowsTheRangeSwitchInTheStore) {
    struct Row {
        double range;
        const char* text;
    };
    const Row rows[] = {{0, "+6.0 dB"}, {1, "+12.0 dB"}, {2, "+20.0 dB"}, {1.6, "+20.0 dB"}, {0.4, "+6.0 dB"}};
    for (const Row& r : rows) {
        setParam(14, r.range);
        EXPECT_EQ(inst->valueText(5, 5.0), r.text) << r.range;
        EXPECT_EQ(inst->paramValue(5), 0.0) << "the gain value itself does not change";
    }
    // The range is never taken from the value being formatted.
    setParam(14, 0);
    EXPECT_EQ(inst->valueText(14, 2), "+/-20 dB");
    EXPECT_EQ(inst->valueText(0, 5), "+6.0 dB");
}

TEST_F(Params, TextIsTruncatedToTheBuffer) {
    const auto* params = inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    ASSERT_TRUE(params->value_to_text(plugin, 1, 3, buf, 5));
    EXPECT_STREQ(buf, "160 ");
    EXPECT_EQ(buf[5], 'x');
    EXPECT_TRUE(params->value_to_text(plugin, 1, 3, buf, 0));
    EXPECT_EQ(buf[0], '1');
}

TEST_F(Params, TypedValues) {
    struct Row {
        clap_id id;
        const char* text;
        double value;
    };
    const Row rows[] = {
        {13, "On", 1},
        {13, "Off (bypass)", 0},
        {13, "Off", 0},  // no name matches; the number reader finds none
        {14, "+/-12 dB", 1},
        {14, "+/-20 dB and more", 2},
        {1, "100 Hz bell, loud", 2},  // prefix match
        {1, "100", 100},  // no name is a prefix of a shorter text; not clamped
        {1, "160 hz", 3},  // a value with a unit picks the choice that shows it
        {12, "4 kHz bell (both buttons)", 3},
        {12, "8 KHZ", 2},
        {0, "abc", 0},
        {0, "3", 3},  // a bare number is a knob position
        {0, "0 dB", 0},
        {0, "+30 dB", 5},  // beyond the knob's reach: the nearest it reaches
        {0, "-30 dB", -5},
        {4, "5 kHz", 10},
        {15, "  -6.5 dB", -6.5},
        {15, "+3 DB", 3},
        {4, "", 0},
        // A decimal comma, as a European user types it, in any locale.
        {0, "2,5", 2.5},
        {15, " -6,5", -6.5},
        {15, "-6,5 dB", -6.5},
        {13, "0,9", 0.9},  // no choice name; the number reader takes the comma too
    };
    for (const Row& r : rows) {
        double v = -99;
        EXPECT_TRUE(inst->textToValue(r.id, r.text, v)) << r.text;
        EXPECT_EQ(v, r.value) << "id " << r.id << " text '" << r.text << "'";
    }
}

// A value typed as shown, in any case and with or without the digits the text has, turns the
// knob to where it shows that value; the gain texts follow the range switch.
TEST_F(Params, ValuesTypedAsShown) {
    struct Row {
        clap_id id;
        double range;
        const char* typed;
        const char* shown;
    };
    const Row rows[] = {
        {0, 1, "+3.0 dB", "+3.0 dB"},   {0, 1, "+3 db", "+3.0 dB"},       {0, 0, "-1.5 dB", "-1.5 dB"},
        {11, 2, "+15 dB", "+15.0 dB"},  {0, 1, "-0.0 dB", "-0.0 dB"},     {7, 1, "250 Hz", "250 Hz"},
        {7, 1, "1.2 kHz", "1.20 kHz"},  {10, 1, "1000 Hz", "1000 Hz"},    {10, 1, "1.00 kHz", "1.00 kHz"},
        {3, 1, "Q 1.5", "Q 1.50 (0.94 oct)"}, {6, 1, "0.97 oct", "Q 1.46 (0.97 oct)"}, {15, 1, "-6.5 dB", "-6.5 dB"},
        // The same typed with a decimal comma; "1,00 kHz" keeps to the positions that show
        // "1.00 kHz", as "1.00 kHz" does, not those that show "1000 Hz".
        {0, 0, "-1,5 dB", "-1.5 dB"},   {0, 1, "1,5 db", "+1.5 dB"},      {7, 1, "1,2 kHz", "1.20 kHz"},
        {10, 1, "1,00 kHz", "1.00 kHz"}, {3, 1, "Q 1,5", "Q 1.50 (0.94 oct)"}, {6, 1, "0,97 oct", "Q 1.46 (0.97 oct)"},
        {6, 1, "Q 0,89 (1,55 oct)", "Q 0.89 (1.55 oct)"},
    };
    for (const Row& r : rows) {
        setParam(oeq::P_RANGE, r.range);
        double v = -99;
        ASSERT_TRUE(inst->textToValue(r.id, r.typed, v)) << r.typed;
        EXPECT_EQ(inst->valueText(r.id, v), r.shown) << "id " << r.id << " typed '" << r.typed << "'";
    }
}

// Whatever a parameter shows, typed back, gives a value that shows the same, at every range.
TEST_F(Params, EveryShownTextReadsBackToItself) {
    std::mt19937 rng(5);
    for (double range : {0.0, 1.0, 2.0}) {
        setParam(oeq::P_RANGE, range);
        for (clap_id id = 0; id < oeq::PARAM_COUNT; ++id) {
            const oeq::ParamDesc& d = oeq::PD[id];
            std::uniform_real_distribution<double> anywhere(d.min, d.max);
            for (int k = 0; k < 120; ++k) {
                // The ends, evenly spread positions and random ones.
                const double x = k == 0 ? d.min : k == 1 ? d.max : k < 60 ? d.min + (d.max - d.min) * k / 60.0 : anywhere(rng);
                const std::string shown = inst->valueText(id, x);
                double back = -99;
                ASSERT_TRUE(inst->textToValue(id, shown, back));
                EXPECT_EQ(inst->valueText(id, back), shown) << "id " << id << " at " << x << ", range " << range;
            }
        }
    }
}

TEST_F(Params, HostValuesAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        clap_id id;
        double sent, stored;
    };
    const Row rows[] = {
        {3, 50, 10}, {3, nan, 10}, {0, 7.5, 5}, {0, -inf, -5}, {15, inf, 24},
        {1, 2.6, 2.6},  // enumerated values are stored unrounded
        {14, -1, 0},  {4, 3.5, 3.5},
    };
    for (const Row& r : rows) {
        setParam(r.id, r.sent);
        EXPECT_EQ(inst->paramValue(r.id), r.stored) << "id " << r.id << " sent " << r.sent;
    }
}

}  // namespace
