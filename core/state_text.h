// The text form of the parameter store, which every plug-in format saves and the command
// line reads and writes: one "id=value" line per parameter.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/params.h"

namespace oeq {

constexpr size_t STATE_BUFFER = 1024;      // sixteen lines of at most 28 bytes
constexpr size_t STATE_MAX_BYTES = 65536;  // a longer text is refused whole

// Writes the sixteen "%d=%.17g\n" lines; returns the length.
size_t formatState(const std::atomic<double>* values, char* buf, size_t size);
// Sets all sixteen values from a text: good lines clamped, malformed lines skipped, ids
// that no good line names back to their defaults. Returns whether any value changed.
bool parseState(const char* text, size_t len, std::atomic<double>* values);

}  // namespace oeq
