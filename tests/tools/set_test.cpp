// --set values through the session the commands share, against the real plug-in's texts.

#include "tools/cli/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace oeqcli;

// The usage text belongs to the dispatcher in the executable, which these tests do not link;
// the session shows it only for a malformed command line, which they never give.
int oeqcli::usageError(const std::string& message) {
    ADD_FAILURE() << "usage error: " << message;
    return EXIT_USAGE;
}

namespace {

std::string shown(const std::vector<std::string>& sets) {
    std::string s;
    for (const std::string& set : sets) s += set + "; ";
    return s;
}

}  // namespace

// A number with a unit is the value the knob shows; a bare number is a knob position; a choice
// name is a choice.
TEST(CliSet, ValuesAreReadAsTheKnobsShowThem) {
    const struct {
        std::vector<std::string> sets;
        clap_id id;
        const char* text;  // the value text afterwards
        double knob;       // NaN: whatever position shows the text
    } rows[] = {
        {{"Mid 2: Gain=+3 dB"}, 5, "+3.0 dB", NAN},
        {{"Mid 2: Gain=-1.5db"}, 5, "-1.5 dB", NAN},
        {{"Range (unit version)=+/-20 dB", "Mid 2: Gain=+3 dB"}, 5, "+3.0 dB", NAN},  // read at the new range
        {{"Mid 2: Gain=0 dB"}, 5, "+0.0 dB", 0},
        {{"Output level (dB)=+6 dB"}, 15, "+6.0 dB", 6},
        {{"Mid 2: Frequency=250 hz"}, 7, "250 Hz", NAN},
        {{"Mid 3: Frequency=1.2 kHz"}, 10, "1.20 kHz", NAN},
        {{"Mid 1: Frequency=1KHZ"}, 4, "1.00 kHz", NAN},
        {{"Mid 3: Frequency=1.234 kHz"}, 10, "1.23 kHz", NAN},  // between two texts: the nearer
        {{"Mid 2: Q=Q 1.5"}, 6, "Q 1.50 (0.94 oct)", NAN},
        {{"Mid 2: Q=0.97 oct"}, 6, "Q 1.46 (0.97 oct)", NAN},
        {{"Mid 2: Q=Q 0.89 (1.55 oct)"}, 6, "Q 0.89 (1.55 oct)", NAN},  // a text as the host shows it
        {{"Mid 2: Gain=3"}, 5, "+8.1 dB", 3},
        {{"Output level (dB)=-6.5"}, 15, "-6.5 dB", -6.5},
        {{"Low: Frequency=100 Hz bell"}, 1, "100 Hz bell", 2},
        {{"Low: Frequency=100 Hz"}, 1, "100 Hz bell", 2},
        {{"High: Frequency=8 kHz"}, 12, "8 kHz bell", 2},
        // A decimal comma, as a European user types it.
        {{"Mid 2: Gain=1,5 dB"}, 5, "+1.5 dB", NAN},
        {{"Mid 3: Frequency=1,2 kHz"}, 10, "1.20 kHz", NAN},
        {{"Mid 2: Q=Q 1,5"}, 6, "Q 1.50 (0.94 oct)", NAN},
        {{"Output level (dB)=-6,5"}, 15, "-6.5 dB", -6.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(shown(row.sets));
        Session session(OEQ_PLUGIN_PATH);
        PluginOptions o;
        o.sets = row.sets;
        applySettings(session.instance(), o);
        const double knob = session.instance().paramValue(row.id);
        EXPECT_EQ(session.instance().valueText(row.id, knob), row.text);
        if (!std::isnan(row.knob)) {
            EXPECT_EQ(knob, row.knob);
        }
    }
}

TEST(CliSet, ValuesNoKnobShowsAreRefusedNamingWhatItCan) {
    const struct {
        const char* set;
        const char* says;
    } rows[] = {
        {"Mid 2: Gain=+30 dB", "outside the reach of \"Mid 2: Gain\": -12 dB to +12 dB"},
        {"Mid 1: Frequency=5 kHz", "20 Hz to 2 kHz"},
        {"Mid 2: Q=Q 9", "Q 0.18 to Q 4.32"},
        {"Mid 2: Q=9 oct", "0.33 oct to 5 oct"},
        {"Mid 2: Gain=3 Hz", "shows values such as \"+0.0 dB\""},
        {"Mid 2: Gain=3 dbs", "a value as the plug-in shows it"},
        {"Low: Frequency=50 Hz", "\"100 Hz bell\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        Session session(OEQ_PLUGIN_PATH);
        PluginOptions o;
        o.sets = {row.set};
        try {
            applySettings(session.instance(), o);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& f) {
            EXPECT_EQ(f.exitCode, EXIT_USAGE);
            EXPECT_FALSE(f.showUsage);
            EXPECT_NE(f.message.find(row.says), std::string::npos) << f.message;
        }
    }
}
