#include "lv2/ui_editor.h"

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

UiEditor::UiEditor(LV2UI_Write_Function write, LV2UI_Controller controller, const UiFeatures& features)
    : link_(write, controller, features.touch) {
    for (int i = 0; i < PARAM_COUNT; ++i) values_[i] = PD[i].def;
    figures_.rateKnown = features.rateKnown;
    figures_.sampleRate = features.sampleRate;
    gui_.getParam = [this](int id) { return id >= 0 && id < PARAM_COUNT ? values_[id] : 0.0; };
    gui_.setParam = [this](int id, double v) { setParam(id, v); };
    gui_.gesture = [this](int id, bool begin) {
        oeqgui::Gestures g(gestureOpen_, link_);
        if (begin)
            g.begin(id);
        else
            g.end(id);
    };
    gui_.statusText = [this] { return status_.text; };
    gui_.curves = [this](std::vector<double>& now, std::vector<double>& flat) {
        oeq::responseCurves(settingFromValues(values_), now, flat);
    };
}

// The control ports carry floats: the UI keeps what the host will hold, so that the
// host's echo of a write is no change.
void UiEditor::setParam(int id, double value) {
    if (id < 0 || id >= PARAM_COUNT) return;
    const double v = static_cast<float>(clampParam(id, value));
    if (v == values_[id]) return;
    values_[id] = v;
    oeqgui::Gestures(gestureOpen_, link_).change(id, v);
}

void UiEditor::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float f;
    std::memcpy(&f, buffer, sizeof f);
    if (port < PARAM_COUNT) {
        values_[port] = static_cast<float>(clampParam(static_cast<int>(port), f));
        return;
    }
    if (!std::isfinite(f)) return;
    switch (port) {
        case PORT_LATENCY:
            figures_.oversampled = f > 0.5f;  // only the oversampler delays
            break;
        case PORT_CPU:
            figures_.cpuShare = std::fmax(0.0, f);
            break;
        case PORT_IDLE:
            figures_.idle = f > 0.5f;
            break;
        default:
            break;
    }
}

void UiEditor::tick() { oeqgui::publishStatus(figures_, status_); }

void UiEditor::endOpenGesture() { oeqgui::Gestures(gestureOpen_, link_).endOpen(); }

}  // namespace oeqlv2
