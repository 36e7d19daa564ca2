// Random host call sequences against the real plug-in file. Every sequence keeps CLAP's
// rules (calls in the states and on the threads CLAP allows them, events sorted, values
// in range), so whatever goes wrong is the plug-in's fault. Each sequence comes from its
// own fixed seed and is reproducible: OEQ_TORTURE_SEED=<seed> runs just that one.
// OEQ_TORTURE_SEQUENCES=<n> sets how many run (n without the editor, n / 10 with it;
// 2000 by default) for a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/editions.h"
#include "core/phase.h"
#include "gui/editor_size.h"
#include "gui/layout.h"
#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/process.h"
#include "host/streams.h"
#include "host/x11.h"
#include "plugin/clap_editions.h"
#include "tests/support/plugin_module.h"
#include "tests/support/private_config.h"
#include "tests/support/xserver.h"

namespace {

static auto* const xserver = oeqtest::installXServerEnvironment();

static oeqtest::PrivateConfig config("torture");

size_t fromEnv(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<size_t>(std::strtoull(v, nullptr, 10)) : fallback;
}

// The rates hosts use, and the edges of the oversampling switch at 80 kHz.
constexpr double RATES[] = {8000, 44100, 48000, 79999, 80000, 88200, 96000, 192000};
constexpr uint32_t MAX_FRAMES[] = {1, 2, 16, 64, 100, 256, 512, 1024, 4096};
constexpr int OPS_PER_SEQUENCE = 20;

struct Range {
    double min, max;
};

class Sequence {
public:
    // `edition`: the plug-in of that edition in the library.
    Sequence(oeqhost::Module& module, oeqhost::ParentWindow* parent, uint64_t seed, const oeq::Edition& edition)
        : rng_(seed), parent_(parent), edition_(edition), inst_(module, host_, oeqclap::idOf(edition)) {
        EXPECT_TRUE(inst_.ok()) << inst_.error();
        plugin_ = inst_.plugin();
        for (uint32_t i = 0; i < inst_.paramCount(); ++i) {
            clap_param_info_t info{};
            EXPECT_TRUE(inst_.paramInfo(i, info));
            ranges_.push_back({info.min_value, info.max_value});
        }
        params_ = inst_.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        state_ = inst_.ext<clap_plugin_state_t>(CLAP_EXT_STATE);
        ports_ = inst_.ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
        cap_ = inst_.ext<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
        gui_ = inst_.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        EXPECT_TRUE(params_ && state_ && ports_ && cap_ && gui_);
    }

    // Runs the operations; stops at the first failure. The log names every call made.
    void run(int ops) {
        if (parent_) ops *= 2;  // room for opening the editor besides the audio calls
        for (int i = 0; i < ops && !testing::Test::HasFailure(); ++i) step();
        if (!testing::Test::HasFailure()) finish();
    }

    const std::vector<std::string>& log() const { return log_; }

private:
    using Op = void (Sequence::*)();

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    bool chance(double p) { return real(0, 1) < p; }

    void note(const std::string& what) { log_.push_back(what); }

    // Only the calls CLAP allows in the instance's present state are candidates.
    void step() {
        std::vector<std::pair<Op, int>> ops;
        if (!inst_.active()) {
            ops.push_back({&Sequence::activate, 6});
            ops.push_back({&Sequence::configurePorts, 2});
        } else if (!inst_.processing()) {
            ops.push_back({&Sequence::start, 6});
            ops.push_back({&Sequence::deactivate, 1});
        } else {
            ops.push_back({&Sequence::process, 14});
            ops.push_back({&Sequence::stop, 1});
            ops.push_back({&Sequence::reset, 1});
            ops.push_back({&Sequence::deactivate, 1});
        }
        ops.push_back({&Sequence::flush, 2});
        ops.push_back({&Sequence::saveLoad, 2});
        if (parent_) ops.push_back({&Sequence::editor, 14});
        int total = 0;
        for (const auto& o : ops) total += o.second;
        int pick = uniform(0, total - 1);
        for (const auto& o : ops) {
            if (pick < o.second) {
                (this->*o.first)();
                return;
            }
            pick -= o.second;
        }
    }

    void activate() {
        const double rate = chance(0.1) ? std::round(real(8000, 192000)) : RATES[uniform(0, 7)];
        maxFrames_ = MAX_FRAMES[uniform(0, 8)];
        const uint32_t minFrames = static_cast<uint32_t>(uniform(1, static_cast<int>(maxFrames_)));
        note("activate " + std::to_string(rate) + " " + std::to_string(minFrames) + " " + std::to_string(maxFrames_));
        ASSERT_TRUE(inst_.activate(rate, minFrames, maxFrames_));
        // The editor's LINEAR key or a random state may have chosen the linear mode.
        std::string state;
        ASSERT_TRUE(inst_.saveState(state));
        EXPECT_EQ(inst_.latency(), oeq::latencyOf(oeq::parsePhaseLine(state.data(), state.size()), rate));
    }
    void deactivate() {
        note("deactivate");
        inst_.deactivate();
    }
    void start() {
        note("start");
        EXPECT_TRUE(inst_.startProcessing());
    }
    void stop() {
        note("stop");
        inst_.stopProcessing();
    }
    void reset() {
        note("reset");
        inst_.reset();
    }

    // Sorted value events of random parameters, values anywhere in their ranges.
    void paramEvents(oeqhost::InputEvents& in, uint32_t frames) {
        const int count = chance(0.5) ? 0 : uniform(1, 4);
        uint32_t time = 0;
        for (int i = 0; i < count; ++i) {
            const clap_id id = static_cast<clap_id>(uniform(0, static_cast<int>(ranges_.size()) - 1));
            const Range r = ranges_[id];
            const double v = chance(0.2) ? (chance(0.5) ? r.min : r.max) : real(r.min, r.max);
            if (frames > 0) time = static_cast<uint32_t>(uniform(static_cast<int>(time), static_cast<int>(frames - 1)));
            in.paramValue(id, v, time);
        }
    }

    void process() {
        uint32_t n;
        const int kind = uniform(0, 9);
        if (kind == 0)
            n = 0;
        else if (kind == 1)
            n = maxFrames_;
        else if (kind == 2)
            n = maxFrames_ + static_cast<uint32_t>(uniform(1, static_cast<int>(maxFrames_) + 64));  // above the announced maximum
        else
            n = static_cast<uint32_t>(uniform(0, static_cast<int>(maxFrames_)));
        const uint32_t inCh = static_cast<uint32_t>(uniform(1, 2)), outCh = static_cast<uint32_t>(uniform(1, 2));
        const bool inDouble = chance(0.3), outDouble = chance(0.3);
        note("process " + std::to_string(n) + " in " + std::to_string(inCh) + (inDouble ? "d" : "f") + " out " +
             std::to_string(outCh) + (outDouble ? "d" : "f"));

        oeqhost::AudioBuffer in(inCh, n, inDouble), out(outCh, n, outDouble);
        // Silence, or noise from very quiet (around the 1e-6 wake-up threshold) to far over full scale.
        const double levels[] = {0.0, 1e-7, 1e-3, 0.3, 1.0, 8.0};
        const double level = levels[uniform(0, 5)];
        std::normal_distribution<double> noise(0.0, level / 3 + 1e-30);
        for (uint32_t c = 0; c < inCh; ++c)
            for (uint32_t i = 0; i < n; ++i) {
                const double v = level == 0.0 ? 0.0 : std::fmax(-level, std::fmin(level, noise(rng_)));
                if (inDouble)
                    in.f64(c)[i] = v;
                else
                    in.f32(c)[i] = static_cast<float>(v);
            }
        // Every output sample must be written: what the plug-in leaves out stays NaN.
        out.fill(std::numeric_limits<double>::quiet_NaN());

        oeqhost::InputEvents events;
        paramEvents(events, n);
        oeqhost::OutputEvents back;
        EXPECT_EQ(oeqhost::process(plugin_, &in, &out, n, &events, &back), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(in.guardsIntact());
        EXPECT_TRUE(out.guardsIntact());
        for (uint32_t c = 0; c < outCh; ++c)
            for (uint32_t i = 0; i < n; ++i) {
                const double v = outDouble ? out.f64(c)[i] : out.f32(c)[i];
                if (!std::isfinite(v)) {
                    ADD_FAILURE() << "output channel " << c << " sample " << i << " is " << v;
                    return;
                }
            }
        watch(back);
    }

    void flush() {
        oeqhost::InputEvents in;
        paramEvents(in, 0);
        note("flush with " + std::to_string(in.size()) + " events");
        oeqhost::OutputEvents out;
        params_->flush(plugin_, in.list(), out.list());
        watch(out);
    }

    // What the editor sends must reach the host as whole gestures: no end without its
    // begin, no second begin of an open one, values only inside a gesture and in range.
    void watch(const oeqhost::OutputEvents& out) {
        for (const auto& r : out.records()) {
            ASSERT_LT(r.param, ranges_.size()) << "event type " << r.type;
            switch (r.type) {
                case CLAP_EVENT_PARAM_GESTURE_BEGIN:
                    EXPECT_TRUE(open_.insert(r.param).second) << "second gesture begin for " << r.param;
                    break;
                case CLAP_EVENT_PARAM_GESTURE_END:
                    EXPECT_EQ(open_.erase(r.param), 1u) << "gesture end without begin for " << r.param;
                    break;
                case CLAP_EVENT_PARAM_VALUE:
                    EXPECT_EQ(open_.count(r.param), 1u) << "value outside a gesture for " << r.param;
                    EXPECT_GE(r.value, ranges_[r.param].min);
                    EXPECT_LE(r.value, ranges_[r.param].max);
                    break;
                default:
                    ADD_FAILURE() << "unexpected output event type " << r.type;
            }
        }
    }

    // Canonical state text: what a save writes for these values.
    static std::string stateText(const std::vector<double>& values) {
        std::string text;
        char line[64];
        for (size_t id = 0; id < values.size(); ++id) {
            std::snprintf(line, sizeof line, "%zu=%.17g\n", id, values[id]);
            text += line;
        }
        return text;
    }

    std::string save() {
        oeqhost::OStream os(static_cast<size_t>(chance(0.3) ? uniform(1, 40) : 1 << 20));
        EXPECT_TRUE(state_->save(plugin_, os.stream()));
        return os.data;
    }

    void load(const std::string& text) {
        oeqhost::IStream is(text, static_cast<size_t>(chance(0.3) ? uniform(1, 40) : 1 << 20));
        EXPECT_TRUE(state_->load(plugin_, is.stream()));
    }

    void saveLoad() {
        if (chance(0.5)) {
            note("save, load, save");
            const std::string first = save();
            load(first);
            EXPECT_EQ(save(), first);
        } else {
            std::vector<double> v;
            for (const Range& r : ranges_) v.push_back(chance(0.2) ? (chance(0.5) ? r.min : r.max) : real(r.min, r.max));
            const std::string text = stateText(v);
            note("load random state, save");
            load(text);
            EXPECT_EQ(save(), text);
            for (size_t id = 0; id < v.size(); ++id) EXPECT_EQ(inst_.paramValue(static_cast<clap_id>(id)), v[id]);
        }
    }

    // Only while inactive, as CLAP asks. An invalid request must change nothing.
    void configurePorts() {
        clap_audio_port_configuration_request_t req[2];
        const int count = uniform(1, 2);
        bool valid = true;
        int wantIn = channels_[1], wantOut = channels_[0];
        for (int i = 0; i < count; ++i) {
            req[i] = {};
            req[i].is_input = chance(0.5);
            req[i].port_index = chance(0.1) ? 1 : 0;
            req[i].channel_count = static_cast<uint32_t>(chance(0.1) ? 3 : uniform(1, 2));
            const char* type = req[i].channel_count == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
            // Sometimes the other channel count's type, which does not match.
            const bool mismatch = chance(0.1);
            req[i].port_type = chance(0.3) ? nullptr : mismatch ? (type == CLAP_PORT_MONO ? CLAP_PORT_STEREO : CLAP_PORT_MONO) : type;
            req[i].port_details = nullptr;
            // An edition with two control sets has no mono form.
            valid = valid && req[i].port_index == 0 && req[i].channel_count <= 2 && (!req[i].port_type || !mismatch) &&
                    (req[i].channel_count == 2 || edition_.sets == 1);
            (req[i].is_input ? wantIn : wantOut) = static_cast<int>(req[i].channel_count);
        }
        note("configure ports, " + std::to_string(count) + (valid ? " valid" : " invalid"));
        EXPECT_EQ(cap_->can_apply_configuration(plugin_, req, static_cast<uint32_t>(count)), valid);
        EXPECT_EQ(cap_->apply_configuration(plugin_, req, static_cast<uint32_t>(count)), valid);
        if (valid) channels_[1] = wantIn, channels_[0] = wantOut;
        for (int isInput = 0; isInput < 2; ++isInput) {
            clap_audio_port_info_t info{};
            ASSERT_TRUE(ports_->get(plugin_, 0, isInput, &info));
            EXPECT_EQ(static_cast<int>(info.channel_count), channels_[isInput]);
        }
    }

    // The editor through the GUI extension and XTest pointer input in the host window, in
    // the order CLAP asks for: create first, a parent before show. Mostly the way hosts
    // open an editor, so that the pointer often meets a shown window.
    void editor() {
        Display* d = parent_->display();
        int what = uniform(0, 15);
        if (!created_)
            what = -1;
        else if (!parented_ && chance(0.7))
            what = 0;
        else if (parented_ && !shown_ && chance(0.6))
            what = 1;
        switch (what) {
            case -1:
                note("gui create");
                EXPECT_TRUE(gui_->create(plugin_, CLAP_WINDOW_API_X11, false));
                created_ = true;
                break;
            case 0: {
                clap_window_t w{CLAP_WINDOW_API_X11, {}};
                w.x11 = parent_->id();
                note("gui set_parent");
                EXPECT_TRUE(gui_->set_parent(plugin_, &w));
                parented_ = true;
                shown_ = false;  // a new window starts unmapped
                break;
            }
            case 1:
                note("gui show");
                if (parented_) {
                    EXPECT_TRUE(gui_->show(plugin_));
                    shown_ = true;
                }
                break;
            case 2:
                note("gui hide");
                if (parented_) {
                    EXPECT_TRUE(gui_->hide(plugin_));
                    shown_ = false;
                }
                break;
            case 3: {
                uint32_t w = static_cast<uint32_t>(uniform(0, 3000)), h = static_cast<uint32_t>(uniform(0, 2000));
                EXPECT_TRUE(gui_->adjust_size(plugin_, &w, &h));
                note("gui set_size " + std::to_string(w) + "x" + std::to_string(h));
                EXPECT_TRUE(gui_->set_size(plugin_, w, h));
                width_ = w;
                uint32_t gw = 0, gh = 0;
                EXPECT_TRUE(gui_->get_size(plugin_, &gw, &gh));
                EXPECT_EQ(gw, w);
                EXPECT_EQ(gh, h);
                break;
            }
            case 4:
                note("gui destroy");
                gui_->destroy(plugin_);
                created_ = parented_ = shown_ = false;
                break;
            case 5:
            case 6:
            case 7: {
                const int n = uniform(1, 3);
                note("timer ticks " + std::to_string(n));
                for (int i = 0; i < n; ++i) host_.fireTimers(plugin_);
                break;
            }
            case 8:
            case 9: {
                const auto [x, y] = pointerSpot();
                note("pointer to " + std::to_string(x) + "," + std::to_string(y));
                oeqhost::pointerTo(d, parent_->id(), x, y);
                break;
            }
            case 10:
            case 11:
                note(held_ ? "button release" : "button press");
                if (held_)
                    oeqhost::buttonRelease(d, 1);
                else
                    oeqhost::buttonPress(d, 1);
                held_ = !held_;
                break;
            case 12: {
                const bool up = chance(0.5);
                note(up ? "wheel up" : "wheel down");
                oeqhost::scroll(d, up);
                break;
            }
            default: {
                const auto [x, y] = pointerSpot();
                note("click at " + std::to_string(x) + "," + std::to_string(y));
                oeqhost::pointerTo(d, parent_->id(), x, y);
                if (!held_) oeqhost::buttonPress(d, 1);
                oeqhost::buttonRelease(d, 1);
                held_ = false;
                break;
            }
        }
        // Input usually meets a tick soon after, as it would under a running host timer.
        if (what >= 8 && chance(0.5)) host_.fireTimers(plugin_);
    }

    // Half the time on or near a knob or button of the panel, where drags and gestures
    // start; otherwise anywhere on the editor.
    std::pair<int, int> pointerSpot() {
        const double scale = width_ / PANEL_W;
        if (chance(0.5)) {
            const int k = uniform(0, KNOB_COUNT + BUTTON_COUNT - 1);
            const double cx = k < KNOB_COUNT ? OEQKNOB[k].x : OEQBTN[k - KNOB_COUNT].x;
            const double cy = k < KNOB_COUNT ? OEQKNOB[k].y : OEQBTN[k - KNOB_COUNT].y;
            return {static_cast<int>(cx * scale) + uniform(-12, 12), static_cast<int>(cy * scale) + uniform(-12, 12)};
        }
        return {uniform(0, static_cast<int>(width_) - 1), uniform(0, static_cast<int>(width_ * oeqgui::editorAspectH(edition_) / oeqgui::EDITOR_ASPECT_W) - 1)};
    }

    // The host's side of closing: the button goes up, and sometimes the editor is
    // closed before the instance. Then every gesture the host saw begin has ended.
    void finish() {
        if (parent_ && held_) oeqhost::buttonRelease(parent_->display(), 1);
        held_ = false;
        if (parent_ && created_ && chance(0.5)) {
            note("gui destroy");
            gui_->destroy(plugin_);
            created_ = parented_ = shown_ = false;
        }
        flush();
        if (!created_) {
            EXPECT_TRUE(open_.empty()) << open_.size() << " gestures left open, first " << *open_.begin();
        }
        EXPECT_TRUE(host_.threadViolations().empty());
    }

    std::mt19937_64 rng_;
    oeqhost::ParentWindow* parent_;
    const oeq::Edition& edition_;
    oeqhost::Host host_;
    oeqhost::Instance inst_;
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const clap_plugin_audio_ports_t* ports_ = nullptr;
    const clap_plugin_configurable_audio_ports_t* cap_ = nullptr;
    const clap_plugin_gui_t* gui_ = nullptr;
    std::vector<Range> ranges_;
    uint32_t maxFrames_ = 0;
    int channels_[2] = {2, 2};  // output, input
    std::set<clap_id> open_;
    bool created_ = false;
    bool parented_ = false;
    bool shown_ = false;
    double width_ = 1400;  // the editor's width in pixels
    bool held_ = false;
    std::vector<std::string> log_;
};

class Torture : public oeqtest::PluginModuleTest {
protected:
    // Seeds first .. first + count - 1, or the one in OEQ_TORTURE_SEED.
    void runSequences(uint64_t first, size_t count, oeqhost::ParentWindow* parent,
                      const oeq::Edition& edition = oeq::STEREO_EDITION) {
        if (const char* one = std::getenv("OEQ_TORTURE_SEED")) {
            first = std::strtoull(one, nullptr, 10);
            count = 1;
        }
        for (uint64_t seed = first; seed < first + count; ++seed) {
            std::vector<std::string> log;
            {
                Sequence s(module(), parent, seed, edition);
                s.run(OPS_PER_SEQUENCE);
                log = s.log();
            }  // the instance is destroyed here, editor and all
            if (parent && !HasFailure()) {
                EXPECT_TRUE(oeqhost::children(parent->display(), parent->id()).empty()) << "editor window left behind";
            }
            if (HasFailure()) {
                std::string calls;
                for (const std::string& l : log) calls += "\n  " + l;
                ADD_FAILURE() << "sequence failed: OEQ_TORTURE_SEED=" << seed << ", calls:" << calls;
                return;
            }
        }
    }
};

TEST_F(Torture, HostCallSequences) {
    runSequences(1, fromEnv("OEQ_TORTURE_SEQUENCES", 2000), nullptr);
}

// The M/S plug-in: 31 parameters, stereo ports only, a two-front editor.
TEST_F(Torture, HostCallSequencesMidSide) {
    runSequences(5000001, fromEnv("OEQ_TORTURE_SEQUENCES", 2000) / 8, nullptr, oeq::MS_EDITION);
    oeqhost::ParentWindow parent(1600, 1100);
    runSequences(6000001, fromEnv("OEQ_TORTURE_SEQUENCES", 2000) / 40, &parent, oeq::MS_EDITION);
}

// Editor calls are slow next to audio calls (every shown frame is painted), so fewer
// sequences carry them.
TEST_F(Torture, HostCallSequencesWithEditor) {
    oeqhost::ParentWindow parent(1600, 900);
    runSequences(1000001, fromEnv("OEQ_TORTURE_SEQUENCES", 2000) / 10, &parent);
}

}  // namespace
