/*
 * Builds and reads COMPARE's two atom messages. mapCompareUrids resolves the URIDs once, and every
 * other function takes that result. The forge functions write either a bare request object or a
 * loudness event stamped with a time. Each reader first checks the atom against the size it is
 * given, using objectWithin, then walks the properties with eachProperty. It writes its output
 * only on success, so a refused message leaves the caller's value as it was.
 */
#include "lv2/compare.h"

#include <cmath>

#include "lv2/atoms.h"
#include "lv2/ports.h"

namespace oeqlv2 {

namespace {

// What lv2_atom_forge_key writes: the key and its context, without a value.
constexpr uint32_t KEY_BYTES = 2 * sizeof(uint32_t);

}  // namespace

CompareUrids mapCompareUrids(const LV2_URID_Map& map) {
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    CompareUrids u;
    u.object = id(LV2_ATOM__Object);
    u.blank = id(LV2_ATOM__Blank);
    u.boolean = id(LV2_ATOM__Bool);
    u.doubling = id(LV2_ATOM__Double);
    u.request = id(OEQ_LV2_COMPARE_URI);
    u.compareOn = id(OEQ_LV2_COMPARE_ON_URI);
    u.measure = id(OEQ_LV2_MEASURE_LOUDNESS_URI);
    u.figure = id(OEQ_LV2_LOUDNESS_URI);
    u.change = id(OEQ_LV2_LOUDNESS_CHANGE_URI);
    return u;
}

bool forgeCompareRequest(LV2_Atom_Forge& f, const CompareUrids& u, const CompareRequest& r) {
    LV2_Atom_Forge_Frame obj{};
    // The && chain stops at the first write that does not fit, and whole reports that.
    const bool whole = lv2_atom_forge_object(&f, &obj, 0, u.request) && lv2_atom_forge_key(&f, u.compareOn) &&
                       lv2_atom_forge_bool(&f, r.compare) && lv2_atom_forge_key(&f, u.measure) &&
                       lv2_atom_forge_bool(&f, r.measure);
    lv2_atom_forge_pop(&f, &obj);
    return whole;
}

bool readCompareRequest(const CompareUrids& u, const void* atom, uint32_t size, CompareRequest& request) {
    const LV2_Atom_Object* obj = objectWithin(atom, size, u.object, u.blank);
    if (!obj || obj->body.otype != u.request) return false;
    // Starts from the defaults, so a property that is absent reads as false.
    CompareRequest r;
    const bool wellFormed = eachProperty(*obj, [&](const LV2_Atom_Property_Body& p) {
        if (p.key == u.compareOn) return readBool(p.value, u.boolean, r.compare);
        if (p.key == u.measure) return readBool(p.value, u.boolean, r.measure);
        // Unknown keys are skipped, not refused.
        return true;
    });
    if (!wellFormed) return false;
    request = r;
    return true;
}

uint32_t loudnessEventBytes() {
    // 8 bytes of time, a 16-byte object header, 8 of key and a 16-byte Double come to 48 bytes.
    return lv2_atom_pad_size(sizeof(int64_t))  // the event's time in frames
           + lv2_atom_pad_size(sizeof(LV2_Atom_Object)) + KEY_BYTES + lv2_atom_pad_size(sizeof(LV2_Atom_Double));
}

bool forgeLoudnessMessage(LV2_Atom_Forge& f, const CompareUrids& u, double change) {
    // The offset is kept so that dropPartial can rewind a message that only half fits.
    const uint32_t start = f.offset;
    LV2_Atom_Forge_Frame obj{};
    const bool whole = lv2_atom_forge_frame_time(&f, 0) && lv2_atom_forge_object(&f, &obj, 0, u.figure) &&
                       lv2_atom_forge_key(&f, u.change) && lv2_atom_forge_double(&f, change);
    lv2_atom_forge_pop(&f, &obj);
    if (whole) return true;
    dropPartial(f, start);
    return false;
}

bool readLoudnessMessage(const CompareUrids& u, const void* atom, uint32_t size, double& change) {
    const LV2_Atom_Object* obj = objectWithin(atom, size, u.object, u.blank);
    if (!obj || obj->body.otype != u.figure) return false;
    bool seen = false;
    double v = 0.0;
    const bool wellFormed = eachProperty(*obj, [&](const LV2_Atom_Property_Body& p) {
        if (p.key != u.change) return true;
        // seen holds the last change property's result, and a malformed one fails the whole walk.
        return seen = readDouble(p.value, u.doubling, v);
    });
    // NaN passes as "cannot tell"; only infinity is refused.
    if (!wellFormed || !seen || std::isinf(v)) return false;
    change = v;
    return true;
}

}  // namespace oeqlv2
