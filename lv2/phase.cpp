/*
 * Carries the phase mode between editor, DSP and host state. The editor's request is forged as a
 * bare object. The plug-in's notice is forged as an event at time 0 and undone with dropPartial
 * when it does not fit. Both readers locate the object with objectWithin and walk it with
 * eachProperty, writing their result only when every check passes. In both messages the mode
 * travels as a Bool, true meaning Linear. The state holds the mode's word from phaseName as a
 * string, read back through phaseByName.
 */
#include "lv2/phase.h"

#include <cmath>
#include <cstring>

#include "lv2/atoms.h"
#include "lv2/ports.h"

namespace oeqlv2 {

namespace {

// Every bool names one of the two modes. No third value can come out of a message.
oeq::Phase phaseOf(bool linear) { return linear ? oeq::Phase::Linear : oeq::Phase::Analog; }

}  // namespace

PhaseUrids mapPhaseUrids(const LV2_URID_Map& map) {
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    PhaseUrids u;
    u.object = id(LV2_ATOM__Object);
    u.blank = id(LV2_ATOM__Blank);
    u.boolean = id(LV2_ATOM__Bool);
    u.doubling = id(LV2_ATOM__Double);
    u.string = id(LV2_ATOM__String);
    u.request = id(OEQ_LV2_PHASE_URI);
    u.notice = id(OEQ_LV2_PHASE_NOTICE_URI);
    u.linear = id(OEQ_LV2_PHASE_LINEAR_URI);
    u.playing = id(OEQ_LV2_PHASE_PLAYING_URI);
    u.latency = id(OEQ_LV2_PHASE_LATENCY_URI);
    u.state = id(OEQ_LV2_PHASE_STATE_URI);
    return u;
}

// No event time and no rollback here. With r.set false the object carries no properties, which is
// the plain request for a notice.
bool forgePhaseRequest(LV2_Atom_Forge& f, const PhaseUrids& u, const PhaseRequest& r) {
    LV2_Atom_Forge_Frame obj{};
    bool whole = lv2_atom_forge_object(&f, &obj, 0, u.request);
    if (whole && r.set)
        whole = lv2_atom_forge_key(&f, u.linear) && lv2_atom_forge_bool(&f, r.phase == oeq::Phase::Linear);
    lv2_atom_forge_pop(&f, &obj);
    return whole;
}

// Keys other than the linear one are ignored. Without it, the request comes back with set false
// and phase Analog.
bool readPhaseRequest(const PhaseUrids& u, const void* atom, uint32_t size, PhaseRequest& request) {
    const LV2_Atom_Object* obj = objectWithin(atom, size, u.object, u.blank);
    if (!obj || obj->body.otype != u.request) return false;
    PhaseRequest r;
    bool linear = false;
    const bool wellFormed = eachProperty(*obj, [&](const LV2_Atom_Property_Body& p) {
        if (p.key != u.linear) return true;
        r.set = true;
        return readBool(p.value, u.boolean, linear);
    });
    // `request` is only written from here on, so a refused message leaves it as it was.
    if (!wellFormed) return false;
    r.phase = phaseOf(linear);
    request = r;
    return true;
}

bool forgePhaseNotice(LV2_Atom_Forge& f, const PhaseUrids& u, const PhaseNotice& n) {
    const uint32_t start = f.offset;
    LV2_Atom_Forge_Frame obj{};
    const bool whole = lv2_atom_forge_frame_time(&f, 0) && lv2_atom_forge_object(&f, &obj, 0, u.notice) &&
                       lv2_atom_forge_key(&f, u.linear) && lv2_atom_forge_bool(&f, n.phase == oeq::Phase::Linear) &&
                       lv2_atom_forge_key(&f, u.playing) && lv2_atom_forge_bool(&f, n.playing == oeq::Phase::Linear) &&
                       lv2_atom_forge_key(&f, u.latency) && lv2_atom_forge_double(&f, n.latency);
    lv2_atom_forge_pop(&f, &obj);
    if (whole) return true;
    dropPartial(f, start);
    return false;
}

bool readPhaseNotice(const PhaseUrids& u, const void* atom, uint32_t size, PhaseNotice& notice) {
    const LV2_Atom_Object* obj = objectWithin(atom, size, u.object, u.blank);
    if (!obj || obj->body.otype != u.notice) return false;
    bool linear = false, playing = false, seenLinear = false, seenPlaying = false, seenLatency = false;
    double latency = 0.0;
    const bool wellFormed = eachProperty(*obj, [&](const LV2_Atom_Property_Body& p) {
        // Each seen flag takes the success of its own read, so a property of the wrong type does
        // not count as present.
        if (p.key == u.linear) return seenLinear = readBool(p.value, u.boolean, linear);
        if (p.key == u.playing) return seenPlaying = readBool(p.value, u.boolean, playing);
        if (p.key != u.latency) return true;
        return seenLatency = readDouble(p.value, u.doubling, latency);
    });
    // A latency of exactly 0 is accepted. Negative, NaN or infinite values refuse the notice and
    // leave `notice` untouched.
    if (!wellFormed || !seenLinear || !seenPlaying || !seenLatency || !std::isfinite(latency) || latency < 0.0)
        return false;
    notice.phase = phaseOf(linear);
    notice.playing = phaseOf(playing);
    notice.latency = latency;
    return true;
}

LV2_State_Status savePhase(const PhaseUrids& u, LV2_State_Store_Function store, LV2_State_Handle handle,
                           oeq::Phase phase) {
    const char* word = oeq::phaseName(phase);
    // The length counts the terminator, as an atom:String holds it. POD and portable allow the
    // host to copy the value and save it as it stands.
    return store(handle, u.state, word, std::strlen(word) + 1, u.string, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

bool restorePhase(const PhaseUrids& u, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                  oeq::Phase& phase) {
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* value = retrieve(handle, u.state, &size, &type, &flags);
    // A size of 0 is refused here before text + size - 1 is formed below.
    if (!value || type != u.string || size == 0) return false;
    // An atom:String ends in its terminator, and holds no other; one that does not is no word
    // of ours.
    const char* text = static_cast<const char*>(value);
    // The first terminator must be the last byte: 8 bytes whose first zero is at byte 3 are
    // refused, and so is a value with no zero at all.
    if (std::memchr(text, '\0', size) != text + size - 1) return false;
    return oeq::phaseByName(text, phase);
}

}  // namespace oeqlv2
