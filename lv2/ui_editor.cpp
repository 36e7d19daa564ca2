#include "lv2/ui_editor.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/response.h"
#include "lv2/ports.h"

namespace oeqlv2 {

void HostLink::beginEdit(int id) {
    if (touch_) touch_->touch(touch_->handle, static_cast<uint32_t>(id), true);
}

void HostLink::adjustEdit(int id, double value) {
    if (!write_) return;
    const float v = static_cast<float>(value);
    write_(controller_, static_cast<uint32_t>(id), sizeof v, 0, &v);
}

void HostLink::endEdit(int id) {
    if (touch_) touch_->touch(touch_->handle, static_cast<uint32_t>(id), false);
}

UiEditor::UiEditor(const oeq::Edition& edition, LV2UI_Write_Function write, LV2UI_Controller controller,
                   const UiFeatures& features)
    : edition_(edition),
      ports_{edition},
      link_(write, controller, features.touch),
      write_(write),
      controller_(controller),
      map_(features.map) {
    if (map_) {
        auto id = [this](const char* uri) { return map_->map(map_->handle, uri); };
        urid_.eventTransfer = id(LV2_ATOM__eventTransfer);
        urid_.boolean = id(LV2_ATOM__Bool);
        urid_.analyser = id(OEQ_LV2_ANALYSER_URI);
        urid_.analyserOn = id(OEQ_LV2_ANALYSER_ON_URI);
        urid_.analyserInput = id(OEQ_LV2_ANALYSER_INPUT_URI);
        urid_.feed = mapFeedUrids(*map_);
        urid_.compare = mapCompareUrids(*map_);
        urid_.kept = mapKeptUrids(*map_);
        urid_.phase = mapPhaseUrids(*map_);
    }
    for (int i = 0; i < edition.paramCount; ++i) values_[i] = edition.params[i].def;
    figures_.rateKnown = features.rateKnown;
    figures_.sampleRate = features.sampleRate;
    gui_.edition = &edition;
    gui_.getParam = [this](int id) { return id >= 0 && id < edition_.paramCount ? values_[id] : 0.0; };
    gui_.setParam = [this](int id, double v) { setParam(id, v); };
    gui_.gesture = [this](int id, bool begin) {
        oeqgui::Gestures g(gestureOpen_, link_, edition_.paramCount);
        if (begin)
            g.begin(id);
        else
            g.end(id);
    };
    gui_.statusText = [this] { return status_.text; };
    gui_.getKept = [this](oeq::KeptSetting& k) {
        if (keptKnown_) k = kept_;
        return keptKnown_;
    };
    gui_.setKept = [this](const oeq::KeptSetting& k) {
        kept_ = k;
        sendKept(k);
    };
    gui_.curves = [this](std::vector<double>& now, std::vector<double>& flat) {
        oeq::responseCurves(oeq::settingFromValues(values_, 0), now, flat);
    };
    if (edition.sets == 2)
        gui_.secondCurve = [this](std::vector<double>& now) {
            now.resize(oeq::RESPONSE_POINTS);
            oeq::responseCurve(oeq::settingFromValues(values_, 1), now.data());
        };
    wireCompare();
    wirePhase();
}

// The control ports carry floats: the UI keeps what the host will hold, so that the
// host's echo of a write is no change.
void UiEditor::setParam(int id, double value) {
    if (id < 0 || id >= edition_.paramCount) return;
    const double v = static_cast<float>(oeq::clampParam(edition_, id, value));
    if (v == values_[id]) return;
    values_[id] = v;
    oeqgui::Gestures(gestureOpen_, link_, edition_.paramCount).change(id, v);
}

void UiEditor::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (port == ports_.notify()) {
        if (!map_ || format != urid_.eventTransfer || !buffer) return;
        if (readLoudnessMessage(urid_.compare, buffer, size, loudnessChange_)) return;
        oeq::KeptSetting kept;
        if (readKeptMessage(urid_.kept, buffer, size, edition_, kept)) {
            kept_ = kept;
            keptKnown_ = true;
            return;
        }
        PhaseNotice notice;
        if (readPhaseNotice(urid_.phase, buffer, size, notice)) {
            phase_ = notice;
            phaseKnown_ = true;
            figures_.linear = notice.playing == oeq::Phase::Linear;
            figures_.latency = notice.latency;
            return;
        }
        readFeed(buffer, size);
        return;
    }
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float f;
    std::memcpy(&f, buffer, sizeof f);
    if (port < static_cast<uint32_t>(edition_.paramCount)) {
        values_[port] = static_cast<float>(oeq::clampParam(edition_, static_cast<int>(port), f));
        return;
    }
    if (!std::isfinite(f)) return;
    if (port == ports_.latency()) {
        // The oversampler delays by its 63 samples; the linear engine, which the plug-in's
        // notice tells of, by thousands and not at all above 80 kHz.
        if (f <= float(oeq::latencyOf(oeq::Phase::Analog, 44100.0))) figures_.oversampled = f > 0.5f;
    }
    else if (port == ports_.cpu())
        figures_.cpuShare = std::fmax(0.0, f);
    else if (port == ports_.idle())
        figures_.idle = f > 0.5f;
}

void UiEditor::tick() {
    figures_.loudnessChange = gui_.loudnessFigure();
    oeqgui::publishStatus(figures_, status_);
    gui_.tick();
    syncAnalyser();
}

void UiEditor::syncAnalyser() {
    const bool want = gui_.analyserOn() && map_ && write_;
    // One set's feed begins with the input anyway: only the two-set plug-ins are asked for
    // their input's halves.
    const bool input = want && gui_.match.learning() && edition_.sets == 2;
    if (want == feedAsked_ && input == inputAsked_) return;
    sendAnalyser(want, input);
    if (!want) gui_.analyser.reset();
    feedAsked_ = want;
    inputAsked_ = input;
}

void UiEditor::stopAnalyser() {
    if (feedAsked_) sendAnalyser(false, false);
    feedAsked_ = inputAsked_ = false;
}

// Every message to the plug-in: `build` forges it into a buffer on the stack (the largest, a
// kept setting of 31 parameters, takes 336 bytes), and the host's write function takes it to
// the control port; one that does not fit, or without the host's map and write function, is
// not sent.
template <typename Build>
void UiEditor::sendMessage(Build build) {
    if (!map_ || !write_) return;
    alignas(8) uint8_t buf[512];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map_));
    lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
    if (!build(forge)) return;
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buf);
    write_(controller_, ports_.control(), lv2_atom_total_size(atom), urid_.eventTransfer, atom);
}

void UiEditor::sendAnalyser(bool on, bool inputHalves) {
    sendMessage([&](LV2_Atom_Forge& forge) {
        LV2_Atom_Forge_Frame frame;
        const LV2_Atom_Forge_Ref msg = lv2_atom_forge_object(&forge, &frame, 0, urid_.analyser);
        const bool whole = msg && lv2_atom_forge_key(&forge, urid_.analyserOn) && lv2_atom_forge_bool(&forge, on) &&
                           lv2_atom_forge_key(&forge, urid_.analyserInput) && lv2_atom_forge_bool(&forge, inputHalves);
        lv2_atom_forge_pop(&forge, &frame);
        return whole;
    });
}

// One feed message: the samples before and after the equalizer and the rate they were
// taken at. Whatever does not look like that is left alone. The rate is the processing's
// own, so it is what the analyser's bands are cut at, and the status line shows it in
// place of a host's option that says otherwise.
void UiEditor::readFeed(const void* buffer, uint32_t size) {
    FeedView feed;
    if (!feedAsked_ || !readFeedMessage(urid_.feed, buffer, size, feed)) return;
    gui_.analyser.setRate(feed.sampleRate);  // anew only when it changed
    figures_.rateKnown = true;
    figures_.sampleRate = feed.sampleRate;
    gui_.analyser.feed(feed.in, feed.out, feed.frames);
    // MATCH learns the input: one set's comes first in every message; two sets' halves only
    // in the messages that say they hold them, not in the output's still on their way.
    if (gui_.match.learning() && (edition_.sets == 1 || feed.inputHalves)) {
        gui_.match.setRate(feed.sampleRate);
        gui_.learnFeed(feed.in, feed.out, feed.frames);
    }
}

// COMPARE lives in the plug-in: the editor only tells it on and off, and shows the figure the
// plug-in sends.
void UiEditor::wireCompare() {
    loudnessChange_ = std::nan("");
    gui_.setCompare = [this](bool on) { sendCompare(on, true); };
    gui_.loudnessChange = [this] { return loudnessChange_; };
}

void UiEditor::openCompare() { sendCompare(false, true); }

void UiEditor::closeCompare() {
    sendCompare(false, false);
    loudnessChange_ = std::nan("");
}

void UiEditor::sendCompare(bool compare, bool measure) {
    sendMessage([&](LV2_Atom_Forge& forge) { return forgeCompareRequest(forge, urid_.compare, {compare, measure}); });
}

void UiEditor::askKept() {
    sendMessage([&](LV2_Atom_Forge& forge) { return forgeKeptAsk(forge, urid_.kept, false); });
}

// The host passes the message on to the plug-in's run, which keeps it for the state; the
// editor's own copy is what it shows meanwhile.
void UiEditor::sendKept(const oeq::KeptSetting& kept) {
    sendMessage([&](LV2_Atom_Forge& forge) { return forgeKeptMessage(forge, urid_.kept, edition_, kept, false); });
}

void UiEditor::wirePhase() {
    if (!map_ || !write_) return;  // no messages: no switch to show
    gui_.getPhase = [this] { return phase_.phase; };
    gui_.setPhase = [this](oeq::Phase mode) {
        // Shown at once; the plug-in's notice follows.
        phase_.phase = mode;
        sendPhase({true, mode});
    };
    gui_.linearLatency = [this] { return phaseKnown_ ? phase_.latency : std::nan(""); };
}

void UiEditor::askPhase() { sendPhase({false, oeq::Phase::Analog}); }

void UiEditor::sendPhase(const PhaseRequest& request) {
    sendMessage([&](LV2_Atom_Forge& forge) { return forgePhaseRequest(forge, urid_.phase, request); });
}

void UiEditor::endOpenGesture() { oeqgui::Gestures(gestureOpen_, link_, edition_.paramCount).endOpen(); }

}  // namespace oeqlv2
