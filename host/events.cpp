/*
 * Copies every event into EventCopy storage, so the lists own their bytes. InputEvents is filled
 * by the test and read by the plug-in through the clap_input_events_t callbacks; OutputEvents
 * collects what the plug-in pushes through try_push, up to a capacity, and records() decodes it
 * afterwards. Both lists pass their own address as the callback context, which is why they cannot
 * be copied.
 */
#include "host/events.h"

#include <algorithm>
#include <cstring>

namespace oeqhost {

EventCopy::EventCopy(const void* bytes, size_t n) {
    // Padded to at least a header, so even a truncated event leaves a readable header behind.
    const size_t stored = std::max(n, sizeof(clap_event_header_t));
    // Rounded up to whole 8-byte words and zero-filled, with only n bytes copied: n = 20 gives
    // three words, the last four bytes zero.
    words_.assign((stored + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    std::memcpy(words_.data(), bytes, n);
}

namespace {

// A header.size smaller than a header still copies a full header, so every copy holds a complete
// one.
size_t copySize(const clap_event_header_t& ev) { return std::max<size_t>(ev.size, sizeof(clap_event_header_t)); }

}  // namespace

InputEvents::InputEvents() : list_{this, cbSize, cbGet} {}

void InputEvents::paramValue(clap_id id, double value, uint32_t time) {
    clap_event_param_value_t ev{};
    // The header is the event's first member, so push(ev.header) with size sizeof(ev) copies the
    // whole event.
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    ev.param_id = id;
    ev.cookie = nullptr;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = value;
    push(ev.header);
}

void InputEvents::paramMod(clap_id id, double amount, uint32_t time) {
    clap_event_param_mod_t ev{};
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
    ev.param_id = id;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.amount = amount;
    push(ev.header);
}

void InputEvents::paramGesture(clap_id id, bool begin, uint32_t time) {
    clap_event_param_gesture_t ev{};
    const uint16_t type = begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    ev.param_id = id;
    push(ev.header);
}

void InputEvents::push(const clap_event_header_t& ev) { events_.emplace_back(&ev, copySize(ev)); }

void InputEvents::pushRaw(const void* bytes, size_t n) { events_.emplace_back(bytes, n); }

uint32_t InputEvents::cbSize(const clap_input_events_t* list) {
    return static_cast<const InputEvents*>(list->ctx)->size();
}

const clap_event_header_t* InputEvents::cbGet(const clap_input_events_t* list, uint32_t index) {
    const auto* self = static_cast<const InputEvents*>(list->ctx);
    // An index past the end answers null rather than reading outside the list.
    return index < self->events_.size() ? self->events_[index].header() : nullptr;
}

OutputEvents::OutputEvents() : list_{this, cbTryPush} {}

void OutputEvents::clear() {
    events_.clear();
    refused_ = 0;
}

bool OutputEvents::cbTryPush(const clap_output_events_t* list, const clap_event_header_t* event) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    // A null event is refused without counting as a capacity refusal.
    if (!event) return false;
    if (self->events_.size() >= self->capacity_) {
        ++self->refused_;
        return false;
    }
    // The size claimed in the plug-in's header decides how much is copied.
    self->events_.emplace_back(event, copySize(*event));
    return true;
}

std::vector<OutputEvents::Rec> OutputEvents::records() const {
    std::vector<Rec> out;
    out.reserve(events_.size());
    for (const EventCopy& e : events_) {
        const clap_event_header_t* h = e.header();
        Rec r{h->space_id, h->type, h->size, CLAP_INVALID_ID, 0.0};
        // Decode only what the recorded bytes really contain.
        if (h->space_id == CLAP_CORE_EVENT_SPACE_ID) {
            // Each size check keeps a short event from being read as its full struct; a too-short
            // one keeps the invalid id and 0.
            if (h->type == CLAP_EVENT_PARAM_VALUE && h->size >= sizeof(clap_event_param_value_t)) {
                auto* p = reinterpret_cast<const clap_event_param_value_t*>(h);
                r.param = p->param_id;
                r.value = p->value;
            } else if (h->type == CLAP_EVENT_PARAM_MOD && h->size >= sizeof(clap_event_param_mod_t)) {
                auto* p = reinterpret_cast<const clap_event_param_mod_t*>(h);
                r.param = p->param_id;
                r.value = p->amount;
            } else if ((h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                       h->size >= sizeof(clap_event_param_gesture_t)) {
                r.param = reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id;
            }
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace oeqhost
