#pragma once
// One plug-in instance, driven only through its CLAP tables.

#include "clap/clap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace oeqhost {

class Module;
class Host;

class Instance {
public:
    // Creates the plug-in through the module's factory (null id: the first descriptor's) and
    // calls init. On failure ok() is false and error() says why.
    Instance(Module& module, Host& host, const char* pluginId = nullptr);
    ~Instance();  // stops processing and deactivates if needed, then destroys
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return plugin_ != nullptr; }
    const std::string& error() const { return error_; }
    const clap_plugin_t* plugin() const { return plugin_; }
    Host& host() const { return host_; }

    template <class T>
    const T* ext(const char* id) const {
        if (!plugin_ || !plugin_->get_extension) return nullptr;
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }

    // Life cycle. These keep track of the state and refuse calls CLAP forbids in it
    // (activate while active, start while not active, ...); tests that want to break the
    // rules call plugin() directly.
    bool activate(double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool active() const { return active_; }
    bool processing() const { return processing_; }
    // What the plug-in asked for with request_restart, done as a host does it: deactivated and
    // activated again at the same rate and frames, processing again if it was. Main thread.
    // Returns whether a restart was asked for (and so done) since the last call.
    bool restartIfAsked();

    // Through clap.params. Failures give 0 / false / NaN / empty text.
    uint32_t paramCount() const;
    bool paramInfo(uint32_t index, clap_param_info_t& info) const;
    double paramValue(clap_id id) const;
    std::string valueText(clap_id id, double value) const;
    bool textToValue(clap_id id, const std::string& text, double& value) const;
    std::optional<clap_id> findParam(const std::string& name) const;

    // Through clap.state, in one piece.
    bool saveState(std::string& out) const;
    bool loadState(const std::string& text) const;

    // Through clap.audio-ports and clap.latency.
    uint32_t audioPortCount(bool isInput) const;
    bool audioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t latency() const;

    // Through clap.render: offline (an export) or in real time. False when the plug-in has
    // no render extension or refuses the mode.
    bool setRenderMode(bool offline) const;

private:
    const clap_plugin_params_t* params() const;

    Host& host_;
    const clap_plugin_t* plugin_ = nullptr;
    std::string error_;
    bool active_ = false;
    bool processing_ = false;
    double rate_ = 0.0;
    uint32_t minFrames_ = 0, maxFrames_ = 0;
};

}  // namespace oeqhost
