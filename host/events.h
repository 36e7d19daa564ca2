#pragma once
// Host-owned event lists for process and params.flush.

#include "clap/clap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oeqhost {

// One event copied into 8-byte aligned storage, never shorter than a header.
class EventCopy {
public:
    EventCopy(const void* bytes, size_t n);
    const clap_event_header_t* header() const { return reinterpret_cast<const clap_event_header_t*>(words_.data()); }
    size_t bytes() const { return words_.size() * sizeof(uint64_t); }

private:
    std::vector<uint64_t> words_;
};

class InputEvents {
public:
    InputEvents();
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    // A core param-value event for every note, port, channel and key (-1 wildcards).
    void paramValue(clap_id id, double value, uint32_t time = 0);
    void paramMod(clap_id id, double amount, uint32_t time = 0);
    void paramGesture(clap_id id, bool begin, uint32_t time = 0);
    // Copies header.size bytes as they are, so robustness tests can send odd types, spaces and sizes.
    void push(const clap_event_header_t& ev);
    // Copies exactly `n` bytes whatever header.size claims, e.g. an event that says it is
    // larger than it is.
    void pushRaw(const void* bytes, size_t n);
    void clear() { events_.clear(); }
    uint32_t size() const { return static_cast<uint32_t>(events_.size()); }

    const clap_input_events_t* list() const { return &list_; }

private:
    static uint32_t cbSize(const clap_input_events_t* list);
    static const clap_event_header_t* cbGet(const clap_input_events_t* list, uint32_t index);

    std::vector<EventCopy> events_;
    clap_input_events_t list_;
};

class OutputEvents {
public:
    // Decoded view of one recorded event. `param` is CLAP_INVALID_ID and `value` 0 for events
    // that carry no parameter; `value` is the amount for a param-mod event.
    struct Rec {
        uint16_t space;
        uint16_t type;
        uint32_t size;
        clap_id param;
        double value;
    };

    OutputEvents();
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    // After `n` accepted events try_push refuses (returns false); refusals are counted.
    void setCapacity(size_t n) { capacity_ = n; }
    void clear();
    size_t size() const { return events_.size(); }
    size_t refused() const { return refused_; }
    const clap_event_header_t* at(size_t index) const { return events_.at(index).header(); }
    std::vector<Rec> records() const;

    const clap_output_events_t* list() const { return &list_; }

private:
    static bool cbTryPush(const clap_output_events_t* list, const clap_event_header_t* event);

    std::vector<EventCopy> events_;
    size_t capacity_ = SIZE_MAX;
    size_t refused_ = 0;
    clap_output_events_t list_;
};

}  // namespace oeqhost
