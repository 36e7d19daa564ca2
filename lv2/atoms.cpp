/*
 * Checks LV2 atoms written by another binary before they are read, and rolls the forge back for a
 * message that did not fit. objectWithin accepts an object only when its declared body is at least
 * an object header and fits in the bytes the host reported. readBool and readDouble copy the body
 * with memcpy, so an unaligned body is read safely. dropPartial rewinds the forge.
 */
#include "lv2/atoms.h"

#include <cstring>

namespace oeqlv2 {

const LV2_Atom_Object* objectWithin(const void* atom, uint32_t size, LV2_URID object, LV2_URID blank) {
    if (!atom || size < sizeof(LV2_Atom_Object)) return nullptr;
    const auto* obj = static_cast<const LV2_Atom_Object*>(atom);
    if (obj->atom.type != object && obj->atom.type != blank) return nullptr;
    // Both bounds are checked. For example, with size 40 the object's atom.size may be from 8 up
    // to 32, which is 40 minus the 8-byte LV2_Atom header.
    if (obj->atom.size < sizeof(LV2_Atom_Object_Body) || obj->atom.size > size - sizeof(LV2_Atom)) return nullptr;
    return obj;
}

bool readBool(const LV2_Atom& a, LV2_URID boolean, bool& value) {
    if (a.type != boolean || a.size != sizeof(int32_t)) return false;
    int32_t body = 0;
    std::memcpy(&body, LV2_ATOM_BODY_CONST(&a), sizeof body);
    value = body != 0;
    return true;
}

bool readDouble(const LV2_Atom& a, LV2_URID doubling, double& value) {
    if (a.type != doubling || a.size != sizeof(double)) return false;
    std::memcpy(&value, LV2_ATOM_BODY_CONST(&a), sizeof value);
    return true;
}

// Every frame still open grew by what was written since `start`, so each one shrinks by that
// amount. For example, 24 bytes written since `start` take 24 off every open container's size
// before the offset goes back.
void dropPartial(LV2_Atom_Forge& f, uint32_t start) {
    const uint32_t written = f.offset - start;
    for (LV2_Atom_Forge_Frame* open = f.stack; open; open = open->parent)
        lv2_atom_forge_deref(&f, open->ref)->size -= written;
    f.offset = start;
}

}  // namespace oeqlv2
