// The analyser's feed message, written by the DSP binary and read by the UI binary: one
// place for its layout, its size by the forge's rules, and the checks a reader makes.
// An object of type OEQ_LV2_FEED_URI, or OEQ_LV2_INPUT_FEED_URI when a two-set edition sends
// its input's halves (the type says what the vectors hold, so that an editor can tell them
// from the output's halves still on their way), with three properties:
//   OEQ_LV2_FEED_IN_URI, OEQ_LV2_FEED_OUT_URI  atom:Vector of atom:Float, of one length
//   param:sampleRate                           atom:Double, the processing's rate in Hz
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace oeqlv2 {

struct FeedUrids {
    LV2_URID object = 0, blank = 0, vector = 0, floating = 0, doubling = 0;
    LV2_URID feed = 0, inputFeed = 0, in = 0, out = 0, rate = 0;
};

FeedUrids mapFeedUrids(const LV2_URID_Map& map);

// Bytes one message with `frames` samples per direction takes in a sequence, event
// header included: every forge write is padded to 8 bytes, so an odd-length vector
// takes one sample more than it holds.
uint32_t feedEventBytes(uint32_t frames);
// The most frames per direction whose message fits in `room` bytes; 0 when none does.
uint32_t feedFramesFitting(uint32_t room);

// Appends one message at time 0 to the sequence the forge is in, of the input-halves type
// when `inputHalves` is set. All of it or nothing: when the forge runs out of room, the
// sequence is left as it was and false returned.
bool forgeFeedMessage(LV2_Atom_Forge& forge, const FeedUrids& u, const float* in, const float* out,
                      uint32_t frames, double sampleRate, bool inputHalves = false);

struct FeedView {
    const float* in = nullptr;
    const float* out = nullptr;
    uint32_t frames = 0;
    double sampleRate = 0.0;
    bool inputHalves = false;  // a two-set edition's input halves, not its output's
};

// Reads one message: `atom` and the `size` bytes the host says it has. Every size is
// checked against the bytes that are really there before anything behind it is read;
// anything malformed (a property past the end, a vector of anything but floats, vectors
// of different lengths, no usable rate) is refused with false.
bool readFeedMessage(const FeedUrids& u, const void* atom, uint32_t size, FeedView& view);

}  // namespace oeqlv2
