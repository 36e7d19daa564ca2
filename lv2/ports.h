// The LV2 edition's port maps and identifiers, shared by the DSP binary, the UI binary and
// the description generator. Each plug-in's parameters come first, so a control port's
// index is its parameter id.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/editions.h"
#include "core/params.h"

namespace oeqlv2 {

#define OEQ_LV2_URI "http://velmora.net/plugins/ostrel-eq"
constexpr const char* STEREO_URI = OEQ_LV2_URI "#stereo";
constexpr const char* MONO_URI = OEQ_LV2_URI "#mono";
constexpr const char* MS_URI = OEQ_LV2_URI "#ms";
constexpr const char* LR_URI = OEQ_LV2_URI "#lr";
constexpr const char* UI_URI = OEQ_LV2_URI "#ui";

// After the parameters: the reported latency and the figures of the editor's status
// line, then the analyser's two message ports, then audio, then the host's freewheeling
// flag (added last, so that every earlier port kept its index). Every port before audio has
// the same index in both plug-ins.
enum Port : uint32_t {
    PORT_LATENCY = oeq::PARAM_COUNT,  // 16: samples, lv2:reportsLatency
    PORT_CPU,                    // 17: filtering's share of real time, 0…1 and more
    PORT_IDLE,                   // 18: 1 while processing is suspended on silent input
    PORT_CONTROL,                // 19: atom sequence in: the editor asks for the analyser's feed, and COMPARE
    PORT_NOTIFY,                 // 20: atom sequence out: the feed, while asked for, and COMPARE's figure
    PORT_AUDIO,                  // 21: first audio port
    // After the audio ports: 1 while the host renders offline (lv2:freeWheeling)
};

// The analyser's messages. The editor sends an object of type ANALYSER_URI whose property
// ANALYSER_ON_URI is an atom:Bool; while it is true the plug-in sends, once per run, as
// many objects of type FEED_URI (lv2/feed.h) as the run needs: FEED_IN_URI and
// FEED_OUT_URI, each an atom:Vector of atom:Float, the run's signal before the equalizer
// and after the output level (the mean of the pair in stereo), as the CLAP edition's
// editor reads them from its rings; and param:sampleRate, the rate they were taken at.
// The plug-ins with two control sets send their output's two halves in the two vectors; the
// request's optional atom:Bool ANALYSER_INPUT_URI, true, asks them for their input's halves
// instead (what the editor's MATCH learns), sent as objects of type INPUT_FEED_URI. A request
// without it, as older editors send, means the output's.
#define OEQ_LV2_ANALYSER_URI OEQ_LV2_URI "#analyser"
#define OEQ_LV2_ANALYSER_ON_URI OEQ_LV2_URI "#analyserOn"
#define OEQ_LV2_ANALYSER_INPUT_URI OEQ_LV2_URI "#analyserInputHalves"
#define OEQ_LV2_FEED_URI OEQ_LV2_URI "#feed"
#define OEQ_LV2_INPUT_FEED_URI OEQ_LV2_URI "#inputFeed"
#define OEQ_LV2_FEED_IN_URI OEQ_LV2_URI "#feedIn"
#define OEQ_LV2_FEED_OUT_URI OEQ_LV2_URI "#feedOut"
// COMPARE's messages (lv2/compare.h): the editor's request on the control port, an object of
// type COMPARE_URI with the atom:Bools COMPARE_ON_URI and MEASURE_LOUDNESS_URI; and, while the
// meters run, the plug-in's figure on the notify port whenever it changes, an object of type
// LOUDNESS_URI with the atom:Double LOUDNESS_CHANGE_URI.
#define OEQ_LV2_COMPARE_URI OEQ_LV2_URI "#compare"
#define OEQ_LV2_COMPARE_ON_URI OEQ_LV2_URI "#compareOn"
#define OEQ_LV2_MEASURE_LOUDNESS_URI OEQ_LV2_URI "#measureLoudness"
#define OEQ_LV2_LOUDNESS_URI OEQ_LV2_URI "#loudness"
#define OEQ_LV2_LOUDNESS_CHANGE_URI OEQ_LV2_URI "#loudnessChange"

// A/B (lv2/kept_message.h): the editor asks for the kept setting with an object of type
// KEPT_ASK_URI and tells a new one as an object of type KEPT_URI (KEPT_VALUES_URI,
// HEARD_SLOT_URI, KEPT_SAME_URI), on the control port; the plug-in answers an ask, and tells a
// kept setting that a restored state brought, the same way on the notify port. The state saves
// it as the property KEPT_STATE_URI, an atom:String of the kept setting's lines
// (core/state_text.h), only while it differs from the heard setting.
#define OEQ_LV2_KEPT_URI OEQ_LV2_URI "#kept"
#define OEQ_LV2_KEPT_ASK_URI OEQ_LV2_URI "#keptAsk"
#define OEQ_LV2_KEPT_VALUES_URI OEQ_LV2_URI "#keptValues"
#define OEQ_LV2_HEARD_SLOT_URI OEQ_LV2_URI "#heardSlot"
#define OEQ_LV2_KEPT_SAME_URI OEQ_LV2_URI "#keptSame"
#define OEQ_LV2_KEPT_STATE_URI OEQ_LV2_URI "#keptSetting"
// The phase mode's messages (lv2/phase.h): the editor's request on the control port, an object
// of type PHASE_URI with the optional atom:Bool PHASE_LINEAR_URI; the plug-in's notice on the
// notify port, an object of type PHASE_NOTICE_URI with PHASE_LINEAR_URI, the atom:Bool
// PHASE_PLAYING_URI and the atom:Double PHASE_LATENCY_URI. The state saves the mode as the
// property PHASE_STATE_URI, an atom:String.
#define OEQ_LV2_PHASE_URI OEQ_LV2_URI "#phase"
#define OEQ_LV2_PHASE_LINEAR_URI OEQ_LV2_URI "#phaseLinear"
#define OEQ_LV2_PHASE_NOTICE_URI OEQ_LV2_URI "#phaseNotice"
#define OEQ_LV2_PHASE_LATENCY_URI OEQ_LV2_URI "#phaseLatency"
#define OEQ_LV2_PHASE_PLAYING_URI OEQ_LV2_URI "#phasePlaying"
#define OEQ_LV2_PHASE_STATE_URI OEQ_LV2_URI "#phaseMode"
// The notify port's buffer must hold one run's feed at the chunk size the plug-in uses.
constexpr uint32_t NOTIFY_MINIMUM_BYTES = 1 << 17;

// Audio ports: stereo in L, in R, out L, out R; mono in, out.
inline uint32_t audioIn(uint32_t channel) { return PORT_AUDIO + channel; }
inline uint32_t audioOut(uint32_t channel, uint32_t channels) { return PORT_AUDIO + channels + channel; }
inline uint32_t freeWheeling(uint32_t channels) { return PORT_AUDIO + 2 * channels; }
inline uint32_t portCount(uint32_t channels) { return freeWheeling(channels) + 1; }

// The same order in every edition's plug-in: its parameters, then latency, the status
// figures, the two message ports, audio and the freewheeling flag. The stereo and mono
// plug-ins' indices are those of Port above.
struct PortMap {
    const oeq::Edition& edition;
    uint32_t latency() const { return static_cast<uint32_t>(edition.paramCount); }
    uint32_t cpu() const { return latency() + 1; }
    uint32_t idle() const { return latency() + 2; }
    uint32_t control() const { return latency() + 3; }
    uint32_t notify() const { return latency() + 4; }
    uint32_t audioIn(uint32_t channel) const { return latency() + 5 + channel; }
    uint32_t audioOut(uint32_t channel) const { return audioIn(channel) + static_cast<uint32_t>(edition.channels); }
    uint32_t freeWheeling() const { return audioIn(0) + 2 * static_cast<uint32_t>(edition.channels); }
    uint32_t count() const { return freeWheeling() + 1; }
};

// The LV2 plug-ins, one per edition: the bundle's URI with the edition's key as fragment.
constexpr const char* const PLUGIN_URIS[oeq::EDITION_COUNT] = {STEREO_URI, MONO_URI, MS_URI, LR_URI};
// The edition of a plug-in URI; null for any other URI.
inline const oeq::Edition* editionOfUri(const char* uri) {
    for (int k = 0; uri && k < oeq::EDITION_COUNT; ++k)
        if (std::strcmp(uri, PLUGIN_URIS[k]) == 0) return oeq::EDITIONS[k];
    return nullptr;
}

}  // namespace oeqlv2
