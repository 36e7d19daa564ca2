// The LV2 editor's model side, without X or a host: the analyser is cut at the rate the
// plug-in's messages carry, whatever the host's options said; MATCH asks for the input and
// learns nothing else. (The program's private configuration folder is ui_test's; nothing here
// writes the preferences file.)
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "gui/prefs.h"
#include "core/ab.h"
#include "lv2/feed.h"
#include "lv2/kept_message.h"
#include "lv2/ports.h"
#include "lv2/ui_editor.h"
#include "tests/lv2/urid_map.h"

namespace {

using oeqtest::Urids;

// What an editor is made with: the host's URID map among its features.
struct HostMap {
    Urids urids;
    LV2_URID_Map map{&urids, Urids::map};
    oeqlv2::UiFeatures features;
    HostMap() { features.map = &map; }
};

// The messages of one kind the editor writes to the plug-in, as `read` reads them.
template <class Message, class U, bool (*Read)(const U&, const void*, uint32_t, Message&)>
struct Sent {
    std::vector<Message> requests;
    U u;
    static void write(LV2UI_Controller c, uint32_t, uint32_t size, uint32_t, const void* buf) {
        auto* self = static_cast<Sent*>(c);
        Message m;
        if (Read(self->u, buf, size, m)) self->requests.push_back(m);
    }
};

int writes = 0;
void countWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) { ++writes; }

TEST(UiEditor, AnalyserTakesTheRateTheMessagesCarry) {
    HostMap host;
    Urids& urids = host.urids;
    LV2_URID_Map& map = host.map;
    oeqlv2::UiFeatures& features = host.features;
    features.rateKnown = true;
    features.sampleRate = 48000.0;  // what the host's options said
    vmw::prefs()->analyser = true;
    oeqlv2::UiEditor editor(oeq::STEREO_EDITION, countWrite, nullptr, features);
    editor.tick();
    ASSERT_EQ(writes, 1) << "the editor asks for the feed";

    const oeqlv2::FeedUrids u = oeqlv2::mapFeedUrids(map);
    std::vector<float> x(1024, 0.25f);
    std::vector<uint8_t> buf(16384);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
    LV2_Atom_Forge_Frame seq;
    lv2_atom_forge_sequence_head(&forge, &seq, 0);
    ASSERT_TRUE(oeqlv2::forgeFeedMessage(forge, u, x.data(), x.data(), 1024, 96000.0));
    lv2_atom_forge_pop(&forge, &seq);
    // The host hands over the event's body: the object after the sequence's first event header.
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
    const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&sequence->body);
    editor.portEvent(oeqlv2::PORT_NOTIFY, lv2_atom_total_size(&ev->body), Urids::map(&urids, LV2_ATOM__eventTransfer),
                     &ev->body);
    EXPECT_EQ(editor.gui().analyser.rate(), 96000.0);
    vmw::prefs()->analyser = false;
}

// The requests the editor writes to the plug-in's control port, as (on, input halves); -1 for
// a property that is missing.
struct Requests {
    Urids* urids;
    std::vector<std::pair<int, int>> seen;
    static void write(LV2UI_Controller c, uint32_t, uint32_t size, uint32_t, const void* buf) {
        auto* self = static_cast<Requests*>(c);
        const auto* obj = static_cast<const LV2_Atom_Object*>(buf);
        if (size < sizeof(LV2_Atom_Object) || lv2_atom_total_size(&obj->atom) != size) return;
        const LV2_Atom *on = nullptr, *input = nullptr;
        lv2_atom_object_get(obj, Urids::map(self->urids, OEQ_LV2_ANALYSER_ON_URI), &on,
                            Urids::map(self->urids, OEQ_LV2_ANALYSER_INPUT_URI), &input, 0);
        auto value = [](const LV2_Atom* a) {
            return a ? int(reinterpret_cast<const LV2_Atom_Bool*>(a)->body != 0) : -1;
        };
        self->seen.push_back({value(on), value(input)});
    }
};

// A MATCH step learning in a two-set plug-in's editor asks for the input's halves along with
// the feed, and learns only from the messages that hold them: the output's halves sent before
// the plug-in took the request teach it nothing. One set's editor asks for the feed alone,
// whose messages all begin with the input.
TEST(UiEditor, MatchAsksForTheInputAndLearnsNothingElse) {
    struct Row {
        const oeq::Edition* edition;
        int input;                    // what the request says while learning
        bool fromOutputType, fromInputType;  // learned from #feed messages, from #inputFeed ones
    };
    for (const Row& r : {Row{&oeq::MS_EDITION, 1, false, true}, Row{&oeq::STEREO_EDITION, 0, true, true}}) {
        SCOPED_TRACE(r.edition->key);
        HostMap host;
        Urids& urids = host.urids;
        LV2_URID_Map& map = host.map;
        oeqlv2::UiFeatures& features = host.features;
        vmw::prefs()->analyser = false;
        Requests requests{&urids, {}};
        oeqlv2::UiEditor editor(*r.edition, Requests::write, &requests, features);
        editor.tick();
        EXPECT_TRUE(requests.seen.empty());
        oeqgui::Gui& gui = editor.gui();
        gui.pressMatch(oeqgui::Match::LEARN_REFERENCE);
        editor.syncAnalyser();
        EXPECT_EQ(requests.seen, (std::vector<std::pair<int, int>>{{1, r.input}}));

        const oeqlv2::FeedUrids u = oeqlv2::mapFeedUrids(map);
        std::vector<float> x(2048);
        for (size_t i = 0; i < x.size(); ++i) x[i] = 0.25f * std::sin(0.05f * i);
        auto send = [&](bool inputHalves) {
            std::vector<uint8_t> buf(32768);
            LV2_Atom_Forge forge;
            lv2_atom_forge_init(&forge, &map);
            lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
            LV2_Atom_Forge_Frame seq;
            lv2_atom_forge_sequence_head(&forge, &seq, 0);
            ASSERT_TRUE(oeqlv2::forgeFeedMessage(forge, u, x.data(), x.data(), 2048, 48000.0, inputHalves));
            lv2_atom_forge_pop(&forge, &seq);
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
            const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&sequence->body);
            editor.portEvent(oeqlv2::PortMap{*r.edition}.notify(), lv2_atom_total_size(&ev->body),
                             Urids::map(&urids, LV2_ATOM__eventTransfer), &ev->body);
        };
        // A second of each kind: far more than one analysis frame.
        for (int k = 0; k < 24; ++k) send(false);
        EXPECT_EQ(gui.match.heard(oeqgui::Match::LEARN_REFERENCE), r.fromOutputType);
        for (int k = 0; k < 24; ++k) send(true);
        EXPECT_EQ(gui.match.heard(oeqgui::Match::LEARN_REFERENCE), r.fromInputType);

        // Learning over, the analyser goes back to the user's switch: off.
        gui.pressMatch(oeqgui::Match::LEARN_REFERENCE);
        editor.tick();
        ASSERT_EQ(requests.seen.size(), 2u);
        EXPECT_EQ(requests.seen[1], (std::pair<int, int>{0, 0}));
    }
}

// APPLY's way back in the LV2 editor: before the fit's port writes, the plug-in is told the
// setting they replace as its kept one, the slot heard unchanged, so that a click on B brings
// it back in any host.
TEST(UiEditor, ApplyTellsThePluginTheSettingBeforeTheMatchFirst) {
    HostMap host;
    Urids& urids = host.urids;
    LV2_URID_Map& map = host.map;
    oeqlv2::UiFeatures& features = host.features;
    vmw::prefs()->analyser = false;
    struct Seen {
        Urids* urids;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> writes;  // port, bytes
        static void write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t, const void* buf) {
            const auto* b = static_cast<const uint8_t*>(buf);
            static_cast<Seen*>(c)->writes.push_back({port, std::vector<uint8_t>(b, b + size)});
        }
    } seen{&urids, {}};
    const oeq::Edition& e = oeq::STEREO_EDITION;
    oeqlv2::UiEditor editor(e, Seen::write, &seen, features);
    const oeqlv2::KeptUrids ku = oeqlv2::mapKeptUrids(map);
    const oeqlv2::PortMap ports{e};
    // The host's values and the plug-in's kept setting (A = B, A heard).
    const float low = 2.0f;
    editor.portEvent(0, sizeof low, 0, &low);
    {
        alignas(8) uint8_t buf[512];
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
        ASSERT_TRUE(oeqlv2::forgeKeptMessage(forge, ku, e, oeq::KeptSetting{}, false));
        editor.portEvent(ports.notify(), lv2_atom_total_size(reinterpret_cast<LV2_Atom*>(buf)),
                         Urids::map(&urids, LV2_ATOM__eventTransfer), buf);
    }
    oeqgui::Gui& gui = editor.gui();
    // Two tones of noise, the reference darker, learned from the plug-in's messages.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-0.2f, 0.2f);
    std::vector<float> mix(96000), ref(96000);
    float state = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] = d(rng);
        state += 0.05f * (mix[i] - state);
        ref[i] = 0.3f * mix[i] + 2.0f * state;
    }
    const oeqlv2::FeedUrids fu = oeqlv2::mapFeedUrids(map);
    auto learn = [&](int step, const std::vector<float>& x) {
        gui.pressMatch(step);
        editor.syncAnalyser();
        for (size_t at = 0; at + 2048 <= x.size(); at += 2048) {
            std::vector<uint8_t> buf(32768);
            LV2_Atom_Forge forge;
            lv2_atom_forge_init(&forge, &map);
            lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
            LV2_Atom_Forge_Frame seq;
            lv2_atom_forge_sequence_head(&forge, &seq, 0);
            ASSERT_TRUE(oeqlv2::forgeFeedMessage(forge, fu, x.data() + at, x.data() + at, 2048, 48000.0));
            lv2_atom_forge_pop(&forge, &seq);
            // The host hands over the event's body.
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
            const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&sequence->body);
            editor.portEvent(ports.notify(), lv2_atom_total_size(&ev->body), Urids::map(&urids, LV2_ATOM__eventTransfer),
                             &ev->body);
        }
        gui.pressMatch(step);
    };
    learn(oeqgui::Match::LEARN_REFERENCE, ref);
    learn(oeqgui::Match::LEARN_MIX, mix);
    ASSERT_TRUE(gui.match.canApply());
    double before[oeq::MAX_PARAMS];
    for (int id = 0; id < e.paramCount; ++id) before[id] = gui.getParam(id);
    editor.tick();  // learning over: the analyser's request goes
    seen.writes.clear();
    ASSERT_TRUE(gui.pressMatch(oeqgui::Match::APPLY));
    bool applied = false;
    for (int i = 0; i < 3000 && !applied; ++i) {
        editor.tick();
        for (const auto& w : seen.writes) applied |= w.first < uint32_t(e.paramCount);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(applied);
    // The kept message first, then the ports the fit moves.
    ASSERT_GE(seen.writes.size(), 2u);
    ASSERT_EQ(seen.writes[0].first, ports.control());
    oeq::KeptSetting kept;
    ASSERT_TRUE(oeqlv2::readKeptMessage(ku, seen.writes[0].second.data(), uint32_t(seen.writes[0].second.size()), e, kept));
    EXPECT_EQ(kept.heard, oeq::SLOT_A);
    EXPECT_FALSE(kept.same);
    for (int id = 0; id < e.paramCount; ++id) EXPECT_EQ(kept.values[id], before[id]) << id;
    for (size_t i = 1; i < seen.writes.size(); ++i) EXPECT_LT(seen.writes[i].first, uint32_t(e.paramCount)) << i;
    EXPECT_NE(gui.match.hint().find("the setting before the match is in B"), std::string::npos) << gui.match.hint();
}

}  // namespace

namespace {

// COMPARE's key reaches the plug-in as a request with the meters on, and the figure the
// plug-in sends is what the editor shows, until it goes away.
TEST(UiEditor, CompareGoesToThePluginAndTheFigureComesBack) {
    HostMap host;
    Urids& urids = host.urids;
    LV2_URID_Map& map = host.map;
    oeqlv2::UiFeatures& features = host.features;
    using CompareSent = Sent<oeqlv2::CompareRequest, oeqlv2::CompareUrids, oeqlv2::readCompareRequest>;
    CompareSent sent;
    sent.u = oeqlv2::mapCompareUrids(map);
    oeqlv2::UiEditor editor(oeq::MS_EDITION, CompareSent::write, &sent, features);
    oeqgui::Gui& gui = editor.gui();
    auto said = [&] {
        std::vector<std::pair<bool, bool>> v;
        for (const auto& r : sent.requests) v.push_back({r.compare, r.measure});
        return v;
    };
    editor.openCompare();
    gui.setCompare(true);
    gui.setCompare(false);
    EXPECT_EQ(said(), (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}, {false, true}}));
    EXPECT_TRUE(std::isnan(gui.loudnessChange()));

    auto figure = [&](double change) {
        std::vector<uint8_t> buf(256);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        ASSERT_TRUE(oeqlv2::forgeLoudnessMessage(forge, sent.u, change));
        lv2_atom_forge_pop(&forge, &seq);
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
        const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&sequence->body);
        editor.portEvent(oeqlv2::PortMap{oeq::MS_EDITION}.notify(), lv2_atom_total_size(&ev->body),
                         Urids::map(&urids, LV2_ATOM__eventTransfer), &ev->body);
    };
    figure(1.25);
    EXPECT_EQ(gui.loudnessChange(), 1.25);
    figure(std::nan(""));
    EXPECT_TRUE(std::isnan(gui.loudnessChange()));
    figure(-2.5);
    editor.closeCompare();
    EXPECT_EQ(sent.requests.size(), 4u);
    EXPECT_EQ(said().back(), (std::pair<bool, bool>{false, false}));
    EXPECT_TRUE(std::isnan(gui.loudnessChange())) << "nothing shown of a plug-in no longer measuring";
}

// LINEAR: the editor asks the plug-in for its mode when it opens and shows it once told, with
// the latency the plug-in names; a click sends the request and shows the new mode at once. The
// latency port tells the status line what plays.
TEST(UiEditor, PhaseGoesToThePluginAndItsNoticeComesBack) {
    HostMap host;
    Urids& urids = host.urids;
    LV2_URID_Map& map = host.map;
    oeqlv2::UiFeatures& features = host.features;
    using PhaseSent = Sent<oeqlv2::PhaseRequest, oeqlv2::PhaseUrids, oeqlv2::readPhaseRequest>;
    PhaseSent sent;
    sent.u = oeqlv2::mapPhaseUrids(map);
    oeqlv2::UiEditor editor(oeq::MS_EDITION, PhaseSent::write, &sent, features);
    oeqgui::Gui& gui = editor.gui();
    ASSERT_TRUE(gui.hasPhase());
    editor.askPhase();
    ASSERT_EQ(sent.requests.size(), 1u);
    EXPECT_FALSE(sent.requests[0].set);
    EXPECT_EQ(gui.phase(), oeq::Phase::Analog);
    EXPECT_TRUE(std::isnan(gui.linearLatency()));

    const oeqlv2::PortMap ports{oeq::MS_EDITION};
    auto notice = [&](oeq::Phase phase, oeq::Phase playing) {
        std::vector<uint8_t> buf(256);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        ASSERT_TRUE(oeqlv2::forgePhaseNotice(forge, sent.u, {phase, playing, 0.21}));
        lv2_atom_forge_pop(&forge, &seq);
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
        const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&sequence->body);
        editor.portEvent(ports.notify(), lv2_atom_total_size(&ev->body), Urids::map(&urids, LV2_ATOM__eventTransfer),
                         &ev->body);
    };
    notice(oeq::Phase::Linear, oeq::Phase::Analog);
    EXPECT_EQ(gui.phase(), oeq::Phase::Linear);
    EXPECT_EQ(gui.linearLatency(), 0.21);
    gui.togglePhase();
    EXPECT_EQ(gui.phase(), oeq::Phase::Analog);
    ASSERT_EQ(sent.requests.size(), 2u);
    EXPECT_TRUE(sent.requests[1].set);
    EXPECT_EQ(sent.requests[1].phase, oeq::Phase::Analog);

    // The status line: what plays, as the notice tells, and in the analog mode what the
    // latency port says of the oversampler.
    const struct {
        oeq::Phase playing;
        float latency;
        const char* says;
    } rows[] = {{oeq::Phase::Analog, 63, "2x internal rate"},
                {oeq::Phase::Linear, 10080, "linear phase"},
                {oeq::Phase::Analog, 0, "1x"}};
    for (const auto& r : rows) {
        notice(oeq::Phase::Analog, r.playing);
        editor.portEvent(ports.latency(), sizeof r.latency, 0, &r.latency);
        editor.tick();
        EXPECT_NE(gui.statusText().find(r.says), std::string::npos) << gui.statusText();
    }
    // Without the host's URID map there are no messages, and no switch.
    oeqlv2::UiEditor bare(oeq::STEREO_EDITION, PhaseSent::write, &sent, oeqlv2::UiFeatures{});
    EXPECT_FALSE(bare.gui().hasPhase());
}

}  // namespace
