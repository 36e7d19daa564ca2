// The text form of an instance's settings, which every plug-in format saves and the command
// line reads and writes: one "id=value" line per parameter of the setting that is heard, and,
// only while the two A/B settings differ, one "<slot> id value" line per parameter of the kept
// one ("B 3 7.5"), after them. Those lines have no "=", which readers of the first form
// skip, so a state with both settings still loads its heard setting there, and a state that
// holds one setting is written byte for byte as before A/B existed.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/ab.h"
#include "core/editions.h"
#include "core/params.h"

namespace oeq {

constexpr size_t STATE_BUFFER = 2048;      // two settings of thirty-one lines of at most 28 bytes
constexpr size_t STATE_MAX_BYTES = 65536;  // a longer text is refused whole

// Writes one "%d=%.17g\n" line per parameter of the edition and, when `kept` is given and
// sounds different from the values (keptIsHeard), the kept setting's lines; returns the length.
size_t formatState(const Edition& e, const std::atomic<double>* values, char* buf, size_t size,
                   const KeptSetting* kept = nullptr);
// Sets every value of the edition from a text: good lines clamped, malformed lines and ids
// the edition does not have skipped, ids that no good line names back to their defaults.
// A text of an edition with one control set (no good line above id 15) sets both control
// sets of an edition with two, so a setting moves across editions. Returns whether any value
// changed.
//
// With `kept`, the kept setting too, by the same rules: its slot is the letter of its first
// good line (the heard one is the other), and a text without kept lines, as every text before
// A/B and every hand-written one, gives A = B (`same`), A heard.
bool parseState(const Edition& e, const char* text, size_t len, std::atomic<double>* values,
                KeptSetting* kept = nullptr);

// The kept setting's lines alone, for a format that saves the heard setting its own way.
size_t formatKept(const Edition& e, const KeptSetting& kept, char* buf, size_t size);
// Reads the kept lines of a text into `kept`; false, leaving it as it was, when there are none.
bool parseKept(const Edition& e, const char* text, size_t len, KeptSetting& kept);

}  // namespace oeq
