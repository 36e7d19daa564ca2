// The text form of the parameter store, which every plug-in format saves and the command
// line reads and writes: one "id=value" line per parameter.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/editions.h"
#include "core/params.h"

namespace oeq {

constexpr size_t STATE_BUFFER = 1024;      // thirty-one lines of at most 28 bytes
constexpr size_t STATE_MAX_BYTES = 65536;  // a longer text is refused whole

// Writes one "%d=%.17g\n" line per parameter of the edition; returns the length.
size_t formatState(const Edition& e, const std::atomic<double>* values, char* buf, size_t size);
// Sets every value of the edition from a text: good lines clamped, malformed lines and ids
// the edition does not have skipped, ids that no good line names back to their defaults.
// A text of an edition with one control set (no good line above id 15) sets both control
// sets of an edition with two, so a setting moves across editions. Returns whether any value
// changed.
bool parseState(const Edition& e, const char* text, size_t len, std::atomic<double>* values);

}  // namespace oeq
