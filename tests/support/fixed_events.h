// A host's output event list in storage made up front, so that the host's side of a
// process call adds nothing to what the audio thread's counters see.
#pragma once

#include <vector>

#include "clap/clap.h"
#include "host/events.h"

namespace oeqtest {

class FixedEvents {
public:
    explicit FixedEvents(size_t capacity) : recs_(capacity) {}
    const clap_output_events_t* list() const { return &list_; }
    // Moves what arrived to `to` (outside the counted call).
    void takeInto(std::vector<oeqhost::OutputEvents::Rec>& to) {
        to.insert(to.end(), recs_.begin(), recs_.begin() + static_cast<long>(count_));
        count_ = 0;
    }

private:
    static bool push(const clap_output_events_t* l, const clap_event_header_t* h) {
        auto* self = static_cast<FixedEvents*>(l->ctx);
        if (self->count_ == self->recs_.size()) return false;
        oeqhost::OutputEvents::Rec r{h->space_id, h->type, h->size, CLAP_INVALID_ID, 0.0};
        if (h->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* v = reinterpret_cast<const clap_event_param_value_t*>(h);
            r.param = v->param_id;
            r.value = v->value;
        } else if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END) {
            r.param = reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id;
        }
        self->recs_[self->count_++] = r;
        return true;
    }
    std::vector<oeqhost::OutputEvents::Rec> recs_;
    size_t count_ = 0;
    clap_output_events_t list_{this, push};
};

}  // namespace oeqtest
