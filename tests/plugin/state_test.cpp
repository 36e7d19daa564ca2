// Saving and recalling the sixteen values through host streams.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include <unistd.h>

#include "core/params.h"
#include "fixture.h"
#include "tests/support/host_locale.h"

namespace {

const char FRESH[] =
    "0=0\n1=0\n2=0\n3=5\n4=5\n5=0\n6=5\n7=5\n8=0\n9=5\n10=5\n11=0\n12=0\n13=1\n14=1\n15=0\n";
const double DEFAULTS[16] = {0, 0, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 0, 1, 1, 0};

class State : public PluginTest {
protected:
    const clap_plugin_state_t* st() { return inst->ext<clap_plugin_state_t>(CLAP_EXT_STATE); }

    bool load(const std::string& text, size_t chunk = SIZE_MAX) {
        oeqhost::IStream in(text, chunk);
        return st()->load(plugin, in.stream());
    }
    std::string save() {
        oeqhost::OStream out;
        EXPECT_TRUE(st()->save(plugin, out.stream()));
        return out.data;
    }
    // Moves every value away from its default, so a load that forgets one shows.
    void scramble() {
        const double odd[16] = {1, 2, 3, 1, 2, 4, 9, 9, 4, 1, 1, 3, 3, 0, 2, 7};
        for (clap_id id = 0; id < 16; ++id) setParam(id, odd[id]);
    }
};

TEST_F(State, FreshInstanceSavesTheDefaultText) {
    const std::string text = save();
    EXPECT_EQ(text, FRESH);
    EXPECT_EQ(text.size(), 70u);
}

TEST_F(State, RoundTripIsBitExact) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20; ++round) {
        for (clap_id id = 0; id < 16; ++id) {
            clap_param_info_t info;
            ASSERT_TRUE(inst->paramInfo(id, info));
            std::uniform_real_distribution<double> d(info.min_value, info.max_value);
            setParam(id, round == 0 ? (id % 2 ? 0.1 : -2.5) : d(rng));
        }
        const std::string text = save();
        oeqhost::Instance other(module(), host);
        const auto* st2 = other.ext<clap_plugin_state_t>(CLAP_EXT_STATE);
        oeqhost::IStream in(text, 3);  // a host that hands over three bytes per read
        ASSERT_TRUE(st2->load(other.plugin(), in.stream()));
        for (clap_id id = 0; id < 16; ++id) {
            const double a = inst->paramValue(id), b = other.paramValue(id);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "id " << id << ": " << a << " vs " << b;
        }
    }
    setParam(4, 0.1);
    EXPECT_NE(save().find("\n4=0.10000000000000001\n"), std::string::npos);
}

TEST_F(State, LoadRules) {
    struct Case {
        const char* text;
        std::map<int, double> changed;  // ids that differ from their defaults afterwards
    };
    const Case cases[] = {
        {"", {}},
        {"3=7.5\n", {{3, 7.5}}},
        {"13=0", {{13, 0}}},  // no trailing line feed
        {"1=9", {{1, 3}}},
        {"0=-100", {{0, -5}}},
        {"16=1\n-1=1\n0=nan\n0=1e999\n0=-inf", {}},
        {"x=2", {{0, 2}}},  // a key without digits reads as 0
        {"3=7.5\r\n4=2\r\n", {{3, 7.5}, {4, 2}}},
        {"0=1\n0=2\n", {{0, 2}}},  // the later line wins
        {"0=1\n0=nan\n", {{0, 1}}},  // a rejected line does not undo an earlier one
        {"no equals sign\n\n2=1\n", {{2, 1}}},
        {" 5 = 2.5 dB\n", {{5, 2.5}}},
        {"6=\n", {{6, 0}}},  // a value without a number reads as 0
        {"15=3=4\n", {{15, 3}}},  // split at the first '='
        {"99999999999999999999=1\n", {}},
        {"12=2.5\n14=0\n", {{12, 2.5}, {14, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        scramble();
        ASSERT_TRUE(load(c.text));
        for (int id = 0; id < 16; ++id) {
            const auto it = c.changed.find(id);
            EXPECT_EQ(inst->paramValue(id), it == c.changed.end() ? DEFAULTS[id] : it->second) << "id " << id;
        }
    }
}

// A host learns of a load that changed values and redraws its knobs and lanes; a load that
// changes nothing, and a host without the params extension, are left alone.
TEST_F(State, LoadThatChangesValuesAsksForARescan) {
    host.clearRecords();
    ASSERT_TRUE(load("3=7.5\n"));
    EXPECT_EQ(host.rescans(), std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES});
    ASSERT_TRUE(load("3=7.5\n"));
    EXPECT_EQ(host.rescans().size(), 1u) << "nothing changed the second time";
    EXPECT_TRUE(host.threadViolations().empty());

    oeqhost::Host::Options bare;
    bare.params = false;
    oeqhost::Host plain(bare);
    oeqhost::Instance other(module(), plain);
    oeqhost::IStream in("3=7.5\n");
    EXPECT_TRUE(other.ext<clap_plugin_state_t>(CLAP_EXT_STATE)->load(other.plugin(), in.stream()));
    EXPECT_EQ(other.paramValue(3), 7.5);
}

TEST_F(State, SizeLimit) {
    // Padding lines without '=' are skipped, so only the length matters.
    std::string text = "3=7.5\n";
    text.append(65536 - text.size(), '#');
    ASSERT_EQ(text.size(), 65536u);
    scramble();
    EXPECT_TRUE(load(text, 1000));
    EXPECT_EQ(inst->paramValue(3), 7.5);
    EXPECT_EQ(inst->paramValue(0), 0.0);

    scramble();
    const std::string before = save();
    EXPECT_FALSE(load(text + "#"));
    EXPECT_EQ(save(), before) << "a refused state leaves the store as it was";
    EXPECT_FALSE(load(std::string(10 << 20, '#'), 1 << 16));
    EXPECT_EQ(save(), before);
}

TEST_F(State, PartialAndFailingStreams) {
    setParam(7, 2.2);
    const std::string expected = save();

    oeqhost::OStream tenBytes(10);
    ASSERT_TRUE(st()->save(plugin, tenBytes.stream()));
    EXPECT_EQ(tenBytes.data, expected);
    EXPECT_GE(tenBytes.calls, static_cast<int>(expected.size() / 10));

    oeqhost::OStream failing(SIZE_MAX, true);
    EXPECT_FALSE(st()->save(plugin, failing.stream()));
    EXPECT_EQ(failing.calls, 1) << "a failed write is not retried";

    // A read error is not the end of the data: the load fails and nothing changes,
    // rather than resetting the settings to their defaults.
    oeqhost::IStream broken("3=1\n", SIZE_MAX, true);
    EXPECT_FALSE(st()->load(plugin, broken.stream()));
    EXPECT_EQ(save(), expected);

    EXPECT_FALSE(st()->save(plugin, nullptr));
    EXPECT_FALSE(st()->load(plugin, nullptr));
}

// The text of a stereo state: the heard values, then the kept setting's lines in slot
// `letter` when one is given. Ids missing from a map are at their defaults.
std::string stereoState(const std::map<int, double>& heard, char letter = 0, const std::map<int, double>& kept = {}) {
    std::string text;
    char line[64];
    for (int id = 0; id < 16; ++id) {
        const auto it = heard.find(id);
        std::snprintf(line, sizeof line, "%d=%.17g\n", id, it == heard.end() ? DEFAULTS[id] : it->second);
        text += line;
    }
    for (int id = 0; letter && id < 16; ++id) {
        const auto it = kept.find(id);
        std::snprintf(line, sizeof line, "%c %d %.17g\n", letter, id, it == kept.end() ? DEFAULTS[id] : it->second);
        text += line;
    }
    return text;
}

// A/B: the kept setting is saved after the heard one while the two differ, and comes back
// through a load, bit for bit; a state that holds one setting (an older version's, a
// hand-written one, or one whose settings are equal) loads as A = B and saves as it always
// did. Saves are compared whole: the heard values are what the host sees, the kept lines what
// the state adds.
TEST_F(State, KeptSettingTravelsWithTheState) {
    struct Case {
        const char* what;
        std::string text;
        std::string saved;  // what the next save writes
    };
    const std::string withB = stereoState({{3, 7.5}, {15, -1.5}}, 'B', {{3, 0.10000000000000001}, {11, -2.5}});
    const Case cases[] = {
        {"both settings, B kept", withB, withB},
        {"both settings, A kept (B heard)", stereoState({{0, 1}}, 'A', {{0, -1}}), stereoState({{0, 1}}, 'A', {{0, -1}})},
        {"an older version's state", stereoState({{4, 9}}), stereoState({{4, 9}})},
        {"equal settings are one", stereoState({{4, 9}}, 'B', {{4, 9}}), stereoState({{4, 9}})},
        // By hand, as the "id=value" lines may be: the kept lines follow the same rules, ids
        // they do not name at their defaults, values clamped, the last good line of an id
        // winning.
        {"a kept line by hand", "3=7.5\r\nB 3 2\r\n", stereoState({{3, 7.5}}, 'B', {{3, 2}})},
        {"kept lines' rules", "B\t1 9\nB 0 -100\nB 0 2\nB 0 nan\nB 16 1\nB -1 1\n",
         stereoState({}, 'B', {{0, 2}, {1, 3}})},
        {"the first kept line names the slot", "A 0 1\nB 0 2\n", stereoState({}, 'A', {{0, 1}})},
        // None of these is a kept line: without its letter, number or blank, or with a lower-case
        // letter, it is skipped, and what is left is one setting.
        {"not kept lines", "B x 1\nB3 1\nb 3 1\nB 3\nB\nBB 3 1\nC 3 1\n", FRESH},
        // An "=" makes an "id=value" line of it, whose key without digits reads as 0.
        {"b3=1 is a heard line", "b3=1\n", stereoState({{0, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scramble();
        ASSERT_TRUE(load(c.text));
        const std::string saved = save();
        EXPECT_EQ(saved, c.saved);
        // A reader that knows only "id=value" lines (an older version) skips every line that
        // holds the kept setting, and finds the heard one there.
        const size_t heardEnd = saved.find("15=");
        ASSERT_NE(heardEnd, std::string::npos);
        EXPECT_EQ(saved.find('=', saved.find('\n', heardEnd)), std::string::npos);

        // Loaded into another instance, a save gives the same bytes back.
        oeqhost::Instance other(module(), host);
        oeqhost::IStream in(saved, 5);
        ASSERT_TRUE(other.ext<clap_plugin_state_t>(CLAP_EXT_STATE)->load(other.plugin(), in.stream()));
        oeqhost::OStream out;
        ASSERT_TRUE(other.ext<clap_plugin_state_t>(CLAP_EXT_STATE)->save(other.plugin(), out.stream()));
        EXPECT_EQ(out.data, saved);
    }
    // A state with one setting after one with two puts the instance back to A = B.
    ASSERT_TRUE(load(withB));
    ASSERT_TRUE(load(FRESH));
    EXPECT_EQ(save(), FRESH);
    // A refused state leaves the kept setting as it was too.
    ASSERT_TRUE(load(withB));
    EXPECT_FALSE(load(withB + std::string(70000, '#')));
    EXPECT_EQ(save(), withB);
    // Two settings of seventeen-digit values fit the buffer a save is made in.
    std::map<int, double> heard, kept;
    for (int id = 0; id < 16; ++id) {
        heard[id] = oeq::PD[id].min + (oeq::PD[id].max - oeq::PD[id].min) * 0.123456789;
        kept[id] = oeq::PD[id].min + (oeq::PD[id].max - oeq::PD[id].min) * 0.987654321;
    }
    const std::string full = stereoState(heard, 'B', kept);
    ASSERT_TRUE(load(full));
    EXPECT_EQ(save(), full);
}

// Projects move between machines; a comma-decimal locale in the host process must
// neither write nor misread the state.
TEST_F(State, TextIsIndependentOfTheNumericLocale) {
    setParam(3, 7.5);
    setParam(15, -2.25);
    const std::string inC = save();
    for (const char* name : oeqtest::COMMA_LOCALES) {
        OEQ_HOST_LOCALE(inLocale, name);
        const std::string text = save();
        EXPECT_EQ(text, inC) << name;
        scramble();
        EXPECT_TRUE(load(text)) << name;
        EXPECT_EQ(inst->paramValue(3), 7.5) << name;
        EXPECT_EQ(inst->paramValue(15), -2.25) << name;
    }
    EXPECT_NE(inC.find("\n3=7.5\n"), std::string::npos) << inC;
    EXPECT_NE(inC.find("\n15=-2.25\n"), std::string::npos) << inC;
}

}  // namespace
