#include "plugin/editor_queue.h"

void requestFlush(const Plugin& p) {
    // Looked up at each use: hosts may answer differently once the instance is set up.
    if (!p.host || !p.host->get_extension) return;
    const auto* hp = static_cast<const clap_host_params_t*>(p.host->get_extension(p.host, CLAP_EXT_PARAMS));
    if (hp && hp->request_flush) hp->request_flush(p.host);
}

void editorSetParam(Plugin& p, int id, double value) {
    if (id < 0 || id >= PARAM_COUNT) return;
    const double v = clampParam(id, value);
    if (v == p.values[id].load()) return;
    p.values[id].store(v);
    p.changed.store(true);
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        if (p.gestureParam == id) {
            p.guiEvents.push_back({id, v, GUI_VALUE});
        } else {
            p.guiEvents.push_back({id, 0.0, GUI_BEGIN});
            p.guiEvents.push_back({id, v, GUI_VALUE});
            p.guiEvents.push_back({id, 0.0, GUI_END});
        }
    }
    requestFlush(p);
}

void editorGesture(Plugin& p, int id, bool begin) {
    if (id < 0 || id >= PARAM_COUNT) return;
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        if (begin) {
            if (p.gestureParam >= 0) p.guiEvents.push_back({p.gestureParam, 0.0, GUI_END});
            p.gestureParam = id;
            p.guiEvents.push_back({id, 0.0, GUI_BEGIN});
        } else {
            if (p.gestureParam != id) return;
            p.gestureParam = -1;
            p.guiEvents.push_back({id, 0.0, GUI_END});
        }
    }
    requestFlush(p);
}

void editorEndOpenGesture(Plugin& p) {
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        if (p.gestureParam < 0 || p.gestureParam >= PARAM_COUNT) return;
        p.guiEvents.push_back({p.gestureParam, 0.0, GUI_END});
        p.gestureParam = -1;
    }
    requestFlush(p);
}
