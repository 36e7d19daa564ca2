/*
 * Builds and parses the analyser's feed event: a time-0 object holding an input float vector, an
 * output float vector of the same length, and a sample rate. The size functions follow the forge's
 * 8-byte padding, so a writer can first find how many frames fit in its room and then forge
 * exactly that many. forgeFeedMessage reports whether every byte went in. readFeedMessage checks
 * an incoming object and fills a FeedView whose pointers lead into the atom's own storage. Each
 * side maps its own FeedUrids with mapFeedUrids before calling the rest.
 */
#include "lv2/feed.h"

#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstring>

#include "lv2/atoms.h"
#include "lv2/ports.h"

namespace oeqlv2 {

namespace {

// What lv2_atom_forge_key writes: the key and its context, without a value.
constexpr uint32_t KEY_BYTES = 2 * sizeof(uint32_t);

// The vector's atom header and child size and type (16 bytes), then the samples, padded to 8: 3
// frames give 16 + 12 = 28, padded to 32, the same as 4 frames.
uint32_t vectorBytes(uint32_t frames) { return lv2_atom_pad_size(sizeof(LV2_Atom_Vector) + frames * sizeof(float)); }

// lv2_atom_forge_vector answers with the header's ref even when the samples, or the
// padding behind them, did not fit: only the offset tells whether all of it went in.
bool forgeVector(LV2_Atom_Forge& f, LV2_URID key, const float* x, uint32_t frames) {
    if (!lv2_atom_forge_key(&f, key)) return false;
    // The offset is taken after the key, so only the vector's own bytes are compared with
    // vectorBytes.
    const uint32_t at = f.offset;
    return lv2_atom_forge_vector(&f, sizeof(float), f.Float, frames, x) && f.offset - at == vectorBytes(frames);
}

// A vector property's floats, or null when it is anything else.
const float* floats(const FeedUrids& u, const LV2_Atom& a, uint32_t& frames) {
    // The body header must be there before child_type or child_size is read.
    if (a.type != u.vector || a.size < sizeof(LV2_Atom_Vector_Body)) return nullptr;
    const auto* body = static_cast<const LV2_Atom_Vector_Body*>(LV2_ATOM_BODY_CONST(&a));
    const uint32_t bytes = a.size - sizeof(LV2_Atom_Vector_Body);
    // What follows the body must be whole floats: 10 bytes there is refused rather than read as 2
    // frames.
    if (body->child_type != u.floating || body->child_size != sizeof(float) || bytes % sizeof(float) != 0)
        return nullptr;
    frames = bytes / sizeof(float);
    // Points into the atom itself, so it stays usable only as long as the atom does.
    return reinterpret_cast<const float*>(body + 1);
}

}  // namespace

FeedUrids mapFeedUrids(const LV2_URID_Map& map) {
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    FeedUrids u;
    u.object = id(LV2_ATOM__Object);
    u.blank = id(LV2_ATOM__Blank);
    u.vector = id(LV2_ATOM__Vector);
    u.floating = id(LV2_ATOM__Float);
    u.doubling = id(LV2_ATOM__Double);
    u.feed = id(OEQ_LV2_FEED_URI);
    u.inputFeed = id(OEQ_LV2_INPUT_FEED_URI);
    u.in = id(OEQ_LV2_FEED_IN_URI);
    u.out = id(OEQ_LV2_FEED_OUT_URI);
    u.rate = id(LV2_PARAMETERS__sampleRate);
    return u;
}

// With no frames this is 8 + 16 + 2 × (8 + 16) + 8 + 16 = 96 bytes; with 3 frames each vector
// grows to 32, giving 128.
uint32_t feedEventBytes(uint32_t frames) {
    return lv2_atom_pad_size(sizeof(int64_t))  // the event's time in frames
           + lv2_atom_pad_size(sizeof(LV2_Atom_Object)) + 2 * (KEY_BYTES + vectorBytes(frames)) + KEY_BYTES +
           lv2_atom_pad_size(sizeof(LV2_Atom_Double));
}

// With room 127: fixed is 96, and 31 / 8 gives 3 frames. Those need 128 bytes, so the answer is 2
// frames, which need 112. With room 128 the estimate is 4 frames, and they fit, because 3 and 4
// frames pad alike.
uint32_t feedFramesFitting(uint32_t room) {
    const uint32_t fixed = feedEventBytes(0);
    if (room < fixed) return 0;
    uint32_t frames = (room - fixed) / (2 * sizeof(float));
    // The padding of two odd-length vectors is worth one frame: at most one too many.
    if (frames > 0 && feedEventBytes(frames) > room) --frames;
    return frames;
}

bool forgeFeedMessage(LV2_Atom_Forge& f, const FeedUrids& u, const float* in, const float* out, uint32_t frames,
                      double sampleRate, bool inputHalves) {
    // Taken before the event's time, so a failure can be undone back to the start of the whole
    // event.
    const uint32_t start = f.offset;
    LV2_Atom_Forge_Frame obj{};
    const LV2_URID type = inputHalves ? u.inputFeed : u.feed;
    const bool whole = lv2_atom_forge_frame_time(&f, 0) && lv2_atom_forge_object(&f, &obj, 0, type) &&
                       forgeVector(f, u.in, in, frames) && forgeVector(f, u.out, out, frames) &&
                       lv2_atom_forge_key(&f, u.rate) && lv2_atom_forge_double(&f, sampleRate);
    lv2_atom_forge_pop(&f, &obj);
    if (whole) return true;
    dropPartial(f, start);
    return false;
}

// Both feed types are accepted. Keys it does not know are passed over, and a repeated key leaves
// the last value read.
bool readFeedMessage(const FeedUrids& u, const void* atom, uint32_t size, FeedView& view) {
    const LV2_Atom_Object* obj = objectWithin(atom, size, u.object, u.blank);
    if (!obj || (obj->body.otype != u.feed && obj->body.otype != u.inputFeed)) return false;
    const float *in = nullptr, *out = nullptr;
    uint32_t nIn = 0, nOut = 0;
    double rate = 0.0;
    const bool wellFormed = eachProperty(*obj, [&](const LV2_Atom_Property_Body& p) {
        if (p.key == u.in) return (in = floats(u, p.value, nIn)) != nullptr;
        if (p.key == u.out) return (out = floats(u, p.value, nOut)) != nullptr;
        if (p.key == u.rate) return readDouble(p.value, u.doubling, rate);
        return true;
    });
    // !(rate > 0.0) also refuses NaN. Vectors of zero frames pass, giving a view with frames 0.
    if (!wellFormed || !in || !out || nIn != nOut || !(rate > 0.0) || !std::isfinite(rate)) return false;
    view.in = in;
    view.out = out;
    view.frames = nIn;
    view.sampleRate = rate;
    view.inputHalves = obj->body.otype == u.inputFeed;
    return true;
}

}  // namespace oeqlv2
