/*
 * Writes and reads the A/B messages: the kept setting, with its parameter values, the heard slot
 * and the A = B flag, and the bare ask. The size functions give the bytes a message of an
 * edition's parameter count takes, so a caller can reserve room. The forge functions write a whole
 * object, as an event at time 0 when asked, or roll everything back with takeBack. The readers
 * first check the object header with objectOf, then walk the properties by hand, keeping every
 * offset within the object's declared size. Only a message that passes every check is copied into
 * the caller's KeptSetting, clamped per parameter.
 */
#include "lv2/kept_message.h"

#include <cmath>
#include <cstring>

#include "core/params.h"
#include "lv2/atoms.h"
#include "lv2/ports.h"

namespace oeqlv2 {

namespace {

// What lv2_atom_forge_key writes: the key and its context, without a value.
constexpr uint32_t KEY_BYTES = 2 * sizeof(uint32_t);

// The 16-byte header plus 8 bytes per double is always a multiple of 8, so padding adds nothing: 3
// parameters take 40 bytes.
uint32_t vectorBytes(int params) {
    return lv2_atom_pad_size(sizeof(LV2_Atom_Vector) + static_cast<uint32_t>(params) * sizeof(double));
}

// A message that did not fit comes out again, from every container still open, so that a
// reader never meets half of it.
bool takeBack(LV2_Atom_Forge& f, uint32_t start) {
    // The forge adds every write to the size of each container still open, such as the enclosing
    // sequence, so those sizes must shrink by what this message added before the offset is
    // rewound. It returns false so callers can end with `whole || takeBack(...)`.
    const uint32_t written = f.offset - start;
    for (LV2_Atom_Forge_Frame* open = f.stack; open; open = open->parent)
        lv2_atom_forge_deref(&f, open->ref)->size -= written;
    f.offset = start;
    return false;
}

// The object of a message whose atom and size were checked to hold its header.
const LV2_Atom_Object* objectOf(const KeptUrids& u, const void* atom, uint32_t size) {
    if (!atom || size < sizeof(LV2_Atom_Object)) return nullptr;
    const auto* obj = static_cast<const LV2_Atom_Object*>(atom);
    if (obj->atom.type != u.object && obj->atom.type != u.blank) return nullptr;
    // The object's declared size must fit in the bytes given after its atom header: a size of 24
    // with atom.size 32 is refused. The subtraction cannot wrap, because size was checked against
    // the full header first.
    if (obj->atom.size < sizeof(LV2_Atom_Object_Body) || obj->atom.size > size - sizeof(LV2_Atom)) return nullptr;
    return obj;
}

}  // namespace

KeptUrids mapKeptUrids(const LV2_URID_Map& map) {
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    KeptUrids u;
    u.object = id(LV2_ATOM__Object);
    u.blank = id(LV2_ATOM__Blank);
    u.vector = id(LV2_ATOM__Vector);
    u.doubling = id(LV2_ATOM__Double);
    u.integer = id(LV2_ATOM__Int);
    u.boolean = id(LV2_ATOM__Bool);
    u.kept = id(OEQ_LV2_KEPT_URI);
    u.ask = id(OEQ_LV2_KEPT_ASK_URI);
    u.values = id(OEQ_LV2_KEPT_VALUES_URI);
    u.heard = id(OEQ_LV2_HEARD_SLOT_URI);
    u.same = id(OEQ_LV2_KEPT_SAME_URI);
    return u;
}

// For 3 parameters: 16 for the object, 8 + 40 for the values, 8 + 16 for the Int (12 padded), and
// 8 + 16 for the Bool. That is 112 bytes, and keptEventBytes adds 8 for the time, giving 120.
uint32_t keptMessageBytes(int params) {
    return lv2_atom_pad_size(sizeof(LV2_Atom_Object)) + KEY_BYTES + vectorBytes(params) + KEY_BYTES +
           lv2_atom_pad_size(sizeof(LV2_Atom_Int)) + KEY_BYTES + lv2_atom_pad_size(sizeof(LV2_Atom_Bool));
}

uint32_t keptEventBytes(int params) { return lv2_atom_pad_size(sizeof(int64_t)) + keptMessageBytes(params); }

bool forgeKeptMessage(LV2_Atom_Forge& f, const KeptUrids& u, const oeq::Edition& e, const oeq::KeptSetting& kept,
                      bool event) {
    const uint32_t start = f.offset;
    LV2_Atom_Forge_Frame obj{};
    bool whole = (!event || lv2_atom_forge_frame_time(&f, 0)) && lv2_atom_forge_object(&f, &obj, 0, u.kept) &&
                 lv2_atom_forge_key(&f, u.values);
    if (whole) {
        // lv2_atom_forge_vector answers with the header's ref even when the values, or the
        // padding behind them, did not fit: only the offset tells whether all of it went in.
        const uint32_t at = f.offset;
        whole = lv2_atom_forge_vector(&f, sizeof(double), f.Double, static_cast<uint32_t>(e.paramCount), kept.values) &&
                f.offset - at == vectorBytes(e.paramCount);
    }
    // The slot goes out as 1 for SLOT_B and 0 for any other slot.
    whole = whole && lv2_atom_forge_key(&f, u.heard) && lv2_atom_forge_int(&f, kept.heard == oeq::SLOT_B ? 1 : 0) &&
            lv2_atom_forge_key(&f, u.same) && lv2_atom_forge_bool(&f, kept.same);
    // obj.ref stays zero when the object header was never written, and then no frame is popped.
    if (obj.ref) lv2_atom_forge_pop(&f, &obj);
    return whole || takeBack(f, start);
}

bool forgeKeptAsk(LV2_Atom_Forge& f, const KeptUrids& u, bool event) {
    const uint32_t start = f.offset;
    LV2_Atom_Forge_Frame obj{};
    const bool whole = (!event || lv2_atom_forge_frame_time(&f, 0)) && lv2_atom_forge_object(&f, &obj, 0, u.ask);
    if (obj.ref) lv2_atom_forge_pop(&f, &obj);
    return whole || takeBack(f, start);
}

// Only the header and the type are checked. Any properties an ask carries are ignored.
bool isKeptAsk(const KeptUrids& u, const void* atom, uint32_t size) {
    const LV2_Atom_Object* obj = objectOf(u, atom, size);
    return obj && obj->body.otype == u.ask;
}

bool readKeptMessage(const KeptUrids& u, const void* atom, uint32_t size, const oeq::Edition& e, oeq::KeptSetting& kept) {
    const LV2_Atom_Object* obj = objectOf(u, atom, size);
    if (!obj || obj->body.otype != u.kept) return false;
    const auto* props = reinterpret_cast<const uint8_t*>(&obj->body + 1);
    // The properties' bytes: what follows the object's type and id, bounded by the checked
    // atom.size.
    const uint32_t length = obj->atom.size - sizeof(LV2_Atom_Object_Body);
    const double* values = nullptr;
    int heard = -1, same = -1;
    for (uint32_t at = 0; at < length;) {
        // The property's header, then its value, each within what is left of the object.
        if (length - at < sizeof(LV2_Atom_Property_Body)) return false;
        const auto* p = reinterpret_cast<const LV2_Atom_Property_Body*>(props + at);
        // The bytes behind this property's header, which its value must fit in.
        const uint32_t left = length - at - sizeof(LV2_Atom_Property_Body);
        if (p->value.size > left) return false;
        if (p->key == u.values) {
            if (p->value.type != u.vector || p->value.size < sizeof(LV2_Atom_Vector_Body)) return false;
            const auto* body = static_cast<const LV2_Atom_Vector_Body*>(LV2_ATOM_BODY_CONST(&p->value));
            // Exactly the edition's count: 3 parameters need 24 bytes after the vector body, and
            // 16 or 32 are refused.
            if (body->child_type != u.doubling || body->child_size != sizeof(double) ||
                p->value.size - sizeof(LV2_Atom_Vector_Body) != static_cast<uint32_t>(e.paramCount) * sizeof(double))
                return false;
            values = reinterpret_cast<const double*>(body + 1);
        } else if (p->key == u.heard) {
            if (p->value.type != u.integer || p->value.size != sizeof(int32_t)) return false;
            int32_t slot;
            // Copied out rather than read in place, so the int's alignment in the buffer does not
            // matter.
            std::memcpy(&slot, LV2_ATOM_BODY_CONST(&p->value), sizeof slot);
            if (slot != 0 && slot != 1) return false;
            heard = slot;
        } else if (p->key == u.same) {
            bool flag = false;
            if (!readBool(p->value, u.boolean, flag)) return false;
            same = flag;
        }
        // The last property need not be padded to the end.
        const uint32_t padded = lv2_atom_pad_size(p->value.size);
        // Clamping to left lets an unpadded last property end exactly at length instead of
        // stepping past it. Keys it does not know are skipped the same way.
        at += sizeof(LV2_Atom_Property_Body) + (padded < left ? padded : left);
    }
    if (!values || heard < 0 || same < 0) return false;
    // Filled apart from `kept`, so a refusal part-way leaves the caller's setting untouched.
    oeq::KeptSetting k;
    for (int id = 0; id < e.paramCount; ++id) {
        double v;
        std::memcpy(&v, values + id, sizeof v);
        // One NaN or infinite value refuses the whole message, not just that parameter.
        if (!std::isfinite(v)) return false;
        k.values[id] = oeq::clampParam(e, id, v);
    }
    k.heard = heard == 1 ? oeq::SLOT_B : oeq::SLOT_A;
    k.same = same == 1;
    kept = k;
    return true;
}

}  // namespace oeqlv2
