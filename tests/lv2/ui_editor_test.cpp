// The LV2 editor's model side, without X or a host: the analyser is cut at the rate the
// plug-in's messages carry, whatever the host's options said. (The program's private
// configuration folder is ui_test's; nothing here writes the preferences file.)
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui/prefs.h"
#include "lv2/feed.h"
#include "lv2/ports.h"
#include "lv2/ui_editor.h"

namespace {

struct Urids {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
        auto& ids = static_cast<Urids*>(h)->ids;
        return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
};

int writes = 0;
void countWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) { ++writes; }

TEST(UiEditor, AnalyserTakesTheRateTheMessagesCarry) {
    Urids urids;
    LV2_URID_Map map{&urids, Urids::map};
    oeqlv2::UiFeatures features;
    features.map = &map;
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

}  // namespace
