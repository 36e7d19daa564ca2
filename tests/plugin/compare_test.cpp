// COMPARE as the editor drives it, through the processor's two flags: the figure the loudness
// meters make, and the input played through the dry path EQ out plays, at the loudness of the
// equalized output, without a click either way. Every loudness here is measured apart from the
// plug-in's meters, as a listener's meter would measure what it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/params.h"
#include "gui/gui.h"
#include "host/audio.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"
#include "tests/support/loudness.h"
#include "tests/support/xserver.h"

namespace {

constexpr double RATE = 48000;
constexpr uint32_t BLOCK = 480;

size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * RATE)); }

// An instance of the real plug-in fed stereo pink noise at -20 dBFS rms, block by block,
// keeping everything it was given and everything it played.
struct Player {
    explicit Player(const char* id) : inst(host.clap(), id), core(inst.rec->core) {
        EXPECT_TRUE(inst.plugin->activate(inst.plugin, RATE, 1, BLOCK));
        EXPECT_TRUE(inst.plugin->start_processing(inst.plugin));
    }
    void set(int id, double value) {
        core.values[id].store(value);
        core.changed.store(true);
    }
    void play(double seconds, bool silent = false) {
        for (size_t n = frames(seconds) / BLOCK; n > 0; --n) {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < BLOCK; ++i) bin.f32(c)[i] = silent ? 0.0f : noise.at(c, given + i);
            oeqhost::process(inst.plugin, &bin, &bout, BLOCK, nullptr, nullptr);
            for (uint32_t c = 0; c < 2; ++c) {
                in[c].insert(in[c].end(), bin.f32(c), bin.f32(c) + BLOCK);
                out[c].insert(out[c].end(), bout.f32(c), bout.f32(c) + BLOCK);
            }
            given += BLOCK;
        }
    }
    size_t now() const { return out[0].size(); }
    // The short-term loudness of the last 3 s, from half a second before them on.
    double outLufs() const { return oeqtest::shortTermLufs(out[0], out[1], now() - frames(3.5), now(), RATE); }
    double inLufs() const { return oeqtest::shortTermLufs(in[0], in[1], now() - frames(3.5), now(), RATE); }
    // How far the output from `from` on is from the input delayed as the dry path delays it, at `gain`.
    float dryError(size_t from, double gain) const {
        const size_t delay = core.latency();
        float worst = 0.0f;
        for (uint32_t c = 0; c < 2; ++c)
            for (size_t i = from; i < now(); ++i)
                worst = std::max(worst, std::fabs(out[c][i] - static_cast<float>(gain * in[c][i - delay])));
        return worst;
    }
    // The largest step in the 150 ms around frame `at`, against the largest the music itself
    // makes in a second on either side (away from the crossfade).
    std::pair<float, float> stepsAround(size_t at) const {
        const float across = oeqtest::largestStep(out[0], out[1], at - frames(0.05), at + frames(0.1));
        const float own = std::max(oeqtest::largestStep(out[0], out[1], at - frames(1.0), at - frames(0.05)),
                                   oeqtest::largestStep(out[0], out[1], at + frames(0.5), at + frames(1.5)));
        return {across, own};
    }

    oeqhost::Host host;
    LocalInstance inst;
    oeq::Processor& core;
    oeqtest::StereoPink noise{1 << 18, RATE, 0.1};
    oeqhost::AudioBuffer bin{2, BLOCK}, bout{2, BLOCK};
    std::vector<float> in[2], out[2];
    size_t given = 0;
};

double gainOf(double db) { return std::pow(10.0, db / 20.0); }

// A setting that lifts the top by 6 dB (the range at ±6 dB, a knob at its end), in one
// edition, and COMPARE switched on and off again while the music plays.
TEST(Compare, PlaysTheInputAtTheEqualizedLoudnessWithoutAClick) {
    using oeq::P_HIGH_FREQ;
    using oeq::P_HIGH_GAIN;
    constexpr int MID3_GAIN = 8, MID3_FREQ = 10;
    struct Row {
        const char* what;
        const char* id;
        std::vector<std::pair<int, double>> knobs;
    };
    const std::vector<std::pair<int, double>> lift = {{oeq::P_RANGE, 0}, {P_HIGH_FREQ, 3}, {P_HIGH_GAIN, 5}};
    auto with = [&](std::vector<std::pair<int, double>> more) {
        more.insert(more.begin(), lift.begin(), lift.end());
        return more;
    };
    const Row rows[] = {
        {"stereo, the 4 kHz bell", nullptr, lift},
        {"stereo, Mid 3 at 6.3 kHz", nullptr, {{oeq::P_RANGE, 0}, {MID3_GAIN, 5}, {MID3_FREQ, 7}}},
        // The side's top lifted by Mid 3 as well; COMPARE plays the whole input whatever
        // Listen lets through of the output.
        {"M/S", "net.velmora.ostrel-eq.ms", with({{MID3_GAIN + 16, 5}, {MID3_FREQ + 16, 7}})},
        {"M/S, listening to the mid", "net.velmora.ostrel-eq.ms", with({{MID3_GAIN + 16, 5}, {oeq::P_LISTEN, 1}})},
        {"L/R, the left lifted", "net.velmora.ostrel-eq.lr", lift},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player p(row.id);
        for (auto [id, v] : row.knobs) p.set(id, v);
        p.core.measureLoudness.store(true);
        p.play(4.0);
        const double figure = p.core.loudnessChange();
        const double equalized = p.outLufs();
        ASSERT_TRUE(std::isfinite(figure));
        EXPECT_GT(equalized - p.inLufs(), 1.0) << "a setting too gentle to show anything";
        // The plug-in's meters took their last reading less than 100 ms ago.
        EXPECT_NEAR(figure, equalized - p.inLufs(), 0.1);

        const size_t on = p.now();
        p.core.compare.store(true);
        p.play(4.0);
        EXPECT_EQ(p.core.loudnessChange(), figure) << "held while COMPARE plays";
        EXPECT_NEAR(p.outLufs(), equalized, 0.5);
        // Exactly the delayed input at the figure's gain, once the crossfade and the glide are over.
        EXPECT_LT(p.dryError(on + frames(0.5), gainOf(figure)), 1e-5f);
        const auto [across, own] = p.stepsAround(on);
        EXPECT_LT(across, own) << "a click as COMPARE goes on";

        const size_t off = p.now();
        p.core.compare.store(false);
        p.play(3.5);
        const auto [back, ownBack] = p.stepsAround(off);
        EXPECT_LT(back, ownBack) << "a click as COMPARE goes off";
        // The meters went on where they had paused: the same setting, the same figure.
        EXPECT_NEAR(p.core.loudnessChange(), figure, 0.1);
        EXPECT_NEAR(p.outLufs(), equalized, 0.1);
    }
}

// A pure gain changes loudness by exactly its decibels; before the meters have 3 s of signal,
// over silence (unless COMPARE plays at the figure) and with the meters off, the figure is
// unknown, and COMPARE then plays at the output level, as EQ out does.
TEST(Compare, TheFigureAndWhatCompareDoesWithoutOne) {
    Player p(nullptr);
    p.set(oeq::P_OUTPUT, 6.0);
    p.core.measureLoudness.store(true);
    p.play(2.5);
    EXPECT_TRUE(std::isnan(p.core.loudnessChange())) << "less than 3 s measured";
    p.play(1.0);
    // The oversampler's filters take a little of what lies above 20 kHz, which the loudness
    // weighting lifts.
    EXPECT_NEAR(p.core.loudnessChange(), 6.0, 0.05);

    // Silence makes the figure unknown, but not while COMPARE plays at it.
    const double figure = p.core.loudnessChange();
    p.core.compare.store(true);
    p.play(2.5, true);
    ASSERT_TRUE(p.core.idle.load());
    EXPECT_EQ(p.core.loudnessChange(), figure);
    p.core.compare.store(false);
    p.play(0.1, true);
    EXPECT_TRUE(std::isnan(p.core.loudnessChange())) << "silence";
    p.play(3.5);
    EXPECT_NEAR(p.core.loudnessChange(), 6.0, 0.05) << "the music back for 3 s";
    p.core.measureLoudness.store(false);
    p.play(0.01);
    EXPECT_TRUE(std::isnan(p.core.loudnessChange())) << "the meters off";

    // No figure: COMPARE plays the input at the output level, whatever the setting does to it.
    p.set(oeq::P_HIGH_GAIN, 5.0);
    p.play(0.5);
    const size_t on = p.now();
    p.core.compare.store(true);
    p.play(1.0);
    EXPECT_LT(p.dryError(on + frames(0.5), gainOf(6.0)), 1e-5f);
    // It follows the output level while it plays.
    p.set(oeq::P_OUTPUT, -3.0);
    const size_t moved = p.now();
    p.play(1.0);
    EXPECT_LT(p.dryError(moved + frames(0.5), gainOf(-3.0)), 1e-5f);
}

// COMPARE belongs to the open editor: opening it runs the meters with COMPARE off, its key
// reaches the processor, it shows the processor's figure, and closing it stops both.
TEST(Compare, TheEditorsLifeDrivesIt) {
    oeqtest::XServer x;  // the editor needs a display, though not a window
    Player p(nullptr);
    const auto* gui = static_cast<const clap_plugin_gui_t*>(p.inst.plugin->get_extension(p.inst.plugin, CLAP_EXT_GUI));
    ASSERT_NE(gui, nullptr);
    p.core.compare.store(true);  // left on by whatever came before
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(gui->create(p.inst.plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_NE(p.inst.rec->gui, nullptr);
        oeqgui::Gui& g = *p.inst.rec->gui;
        EXPECT_FALSE(p.core.compare.load()) << "off whenever the editor opens";
        EXPECT_TRUE(p.core.measureLoudness.load());
        p.set(oeq::P_OUTPUT, 3.0);
        p.play(3.2);
        EXPECT_NEAR(g.loudnessChange(), 3.0, 0.05);
        g.setCompare(true);
        EXPECT_TRUE(p.core.compare.load());
        gui->destroy(p.inst.plugin);
        EXPECT_FALSE(p.core.compare.load());
        EXPECT_FALSE(p.core.measureLoudness.load());
        p.core.compare.store(true);
    }
}

}  // namespace
