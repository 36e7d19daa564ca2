/*
 * Owns one plug-in created from a Module's factory on behalf of a Host and walks it through the
 * CLAP lifecycle: init in the constructor, then activate, start_processing, stop_processing,
 * deactivate and destroy in that nesting. The flags active_ and processing_ mirror what the
 * plug-in accepted, so each lifecycle call is made only from the state it expects and repeated
 * calls do nothing. The other methods wrap plug-in extensions and answer 0, false, NaN or empty
 * when the extension or function is missing.
 */
#include "host/instance.h"

#include "host/host.h"
#include "host/module.h"
#include "host/streams.h"

#include <limits>

namespace oeqhost {

Instance::Instance(Module& module, Host& host, const char* pluginId) : host_(host) {
    const clap_plugin_factory_t* factory = module.factory();
    if (!factory || !factory->create_plugin) {
        error_ = module.path() + " has no plug-in factory";
        return;
    }
    // Without a plug-in id, the first descriptor of the module is used.
    std::string id;
    if (pluginId) {
        id = pluginId;
    } else {
        const clap_plugin_descriptor_t* d = module.descriptor(0);
        if (!d || !d->id) {
            error_ = module.path() + " lists no plug-in";
            return;
        }
        id = d->id;
    }
    const clap_plugin_t* p = factory->create_plugin(factory, host.clap(), id.c_str());
    if (!p) {
        error_ = module.path() + ": cannot create plug-in " + id;
        return;
    }
    // A plug-in whose init fails or is missing is destroyed here and plugin_ stays null, so the
    // lifecycle calls do nothing and error_ tells why.
    if (!p->init || !p->init(p)) {
        error_ = module.path() + ": init of plug-in " + id + " failed";
        if (p->destroy) p->destroy(p);
        return;
    }
    plugin_ = p;
}

Instance::~Instance() {
    if (!plugin_) return;
    // Stopping and deactivating first keeps the order stop_processing, deactivate, destroy,
    // whatever state the test left.
    stopProcessing();
    deactivate();
    plugin_->destroy(plugin_);
}

bool Instance::activate(double rate, uint32_t minFrames, uint32_t maxFrames) {
    if (!plugin_ || active_) return false;
    active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames);
    // Rate and block sizes are kept only on success, for restartIfAsked to reuse.
    if (active_) {
        rate_ = rate;
        minFrames_ = minFrames;
        maxFrames_ = maxFrames;
    }
    return active_;
}

bool Instance::restartIfAsked() {
    // exchange(0) consumes all pending requests at once: three request_restart calls before this
    // give one restart.
    if (host_.restartRequests.exchange(0) == 0) return false;
    if (!plugin_ || !active_) return true;  // the next activation takes what the plug-in wants
    const bool wasProcessing = processing_;
    deactivate();
    // Processing restarts only if it ran before and the new activation succeeded.
    if (activate(rate_, minFrames_, maxFrames_) && wasProcessing) startProcessing();
    return true;
}

void Instance::deactivate() {
    if (!plugin_ || !active_) return;
    // stop_processing first, so the plug-in never sees deactivate while processing.
    stopProcessing();
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool Instance::startProcessing() {
    if (!plugin_ || !active_ || processing_) return false;
    processing_ = plugin_->start_processing(plugin_);
    return processing_;
}

void Instance::stopProcessing() {
    if (!plugin_ || !processing_) return;
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

void Instance::reset() {
    if (plugin_ && active_) plugin_->reset(plugin_);
}

const clap_plugin_params_t* Instance::params() const { return ext<clap_plugin_params_t>(CLAP_EXT_PARAMS); }

uint32_t Instance::paramCount() const {
    const clap_plugin_params_t* p = params();
    return p && p->count ? p->count(plugin_) : 0;
}

bool Instance::paramInfo(uint32_t index, clap_param_info_t& info) const {
    const clap_plugin_params_t* p = params();
    return p && p->get_info && p->get_info(plugin_, index, &info);
}

double Instance::paramValue(clap_id id) const {
    const clap_plugin_params_t* p = params();
    double v = 0;
    if (p && p->get_value && p->get_value(plugin_, id, &v)) return v;
    // NaN marks a missing value, since 0 could be a real one.
    return std::numeric_limits<double>::quiet_NaN();
}

std::string Instance::valueText(clap_id id, double value) const {
    const clap_plugin_params_t* p = params();
    char buf[256] = {};
    if (!p || !p->value_to_text || !p->value_to_text(plugin_, id, value, buf, sizeof buf)) return {};
    buf[sizeof buf - 1] = 0;  // do not trust the plug-in to terminate
    return buf;
}

bool Instance::textToValue(clap_id id, const std::string& text, double& value) const {
    const clap_plugin_params_t* p = params();
    return p && p->text_to_value && p->text_to_value(plugin_, id, text.c_str(), &value);
}

std::optional<clap_id> Instance::findParam(const std::string& name) const {
    const uint32_t n = paramCount();
    for (uint32_t i = 0; i < n; ++i) {
        clap_param_info_t info{};
        if (!paramInfo(i, info)) continue;
        // Forced termination so an unterminated name cannot run past the array; the first exact
        // match wins and unreadable indices are skipped.
        info.name[CLAP_NAME_SIZE - 1] = 0;
        if (name == info.name) return info.id;
    }
    return std::nullopt;
}

bool Instance::saveState(std::string& out) const {
    auto* st = ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!st || !st->save) return false;
    OStream os;
    if (!st->save(plugin_, os.stream())) return false;
    // out is changed only when save succeeds.
    out = std::move(os.data);
    return true;
}

bool Instance::loadState(const std::string& text) const {
    auto* st = ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!st || !st->load) return false;
    IStream is(text);
    return st->load(plugin_, is.stream());
}

uint32_t Instance::audioPortCount(bool isInput) const {
    auto* ap = ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    return ap && ap->count ? ap->count(plugin_, isInput) : 0;
}

bool Instance::audioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const {
    auto* ap = ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    if (!ap || !ap->get || !ap->get(plugin_, index, isInput, &info)) return false;
    info.name[CLAP_NAME_SIZE - 1] = 0;
    return true;
}

bool Instance::setRenderMode(bool offline) const {
    auto* r = ext<clap_plugin_render_t>(CLAP_EXT_RENDER);
    return r && r->set && r->set(plugin_, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

uint32_t Instance::latency() const {
    auto* l = ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    // 0 when the plug-in has no latency extension, the same as no latency.
    return l && l->get ? l->get(plugin_) : 0;
}

}  // namespace oeqhost
