/*
 * Turns editor edits into records queued for the host. Each entry point builds a short-lived
 * QueueLink under evLock, lets oeqgui::Gestures decide which begin, value and end records to push,
 * and asks the host for a flush once something was queued. Gestures keeps its state in
 * p.gestureParam, so an open gesture lasts between calls even though the Gestures and QueueLink
 * objects do not.
 */
#include "plugin/editor_queue.h"

#include "gui/edit_link.h"

namespace {

// The editor's edits as queue records for the host's next flush or process. Used only
// under evLock.
class QueueLink final : public oeqgui::EditLink {
public:
    explicit QueueLink(Plugin& p) : p_(p) {}
    void beginEdit(int id) override { p_.guiEvents.push({id, 0.0, GUI_BEGIN}); }
    void adjustEdit(int id, double value) override { p_.guiEvents.push({id, value, GUI_VALUE}); }
    void endEdit(int id) override { p_.guiEvents.push({id, 0.0, GUI_END}); }

private:
    Plugin& p_;
};

}  // namespace

void requestFlush(const Plugin& p) {
    // Looked up at each use: hosts may answer differently once the instance is set up.
    if (!p.host || !p.host->get_extension) return;
    const auto* hp = static_cast<const clap_host_params_t*>(p.host->get_extension(p.host, CLAP_EXT_PARAMS));
    // Without the params extension or its request_flush, the queued records wait for the host's
    // next process or flush call.
    if (hp && hp->request_flush) hp->request_flush(p.host);
}

void editorSetParam(Plugin& p, int id, double value) {
    // Ids outside the edition's table are dropped before any index into values.
    if (id < 0 || id >= p.core.edition.paramCount) return;
    const double v = oeq::clampParam(p.core.edition, id, value);
    // The comparison uses the clamped value. A request beyond the range, made when the value
    // already sits at that limit, therefore queues nothing.
    if (v == p.core.values[id].load()) return;
    p.core.values[id].store(v);
    p.core.changed.store(true);
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        QueueLink link(p);
        oeqgui::Gestures(p.gestureParam, link, p.core.edition.paramCount).change(id, v);
    }
    // The flush is requested after evLock is released.
    requestFlush(p);
}

void editorGesture(Plugin& p, int id, bool begin) {
    bool sent = false;
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        QueueLink link(p);
        oeqgui::Gestures g(p.gestureParam, link, p.core.edition.paramCount);
        sent = begin ? g.begin(id) : g.end(id);
    }
    if (sent) requestFlush(p);
}

void editorEndOpenGesture(Plugin& p) {
    bool sent = false;
    {
        std::lock_guard<std::mutex> lock(p.evLock);
        QueueLink link(p);
        sent = oeqgui::Gestures(p.gestureParam, link, p.core.edition.paramCount).endOpen();
    }
    if (sent) requestFlush(p);
}
