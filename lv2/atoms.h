// What every message of ours between the DSP binary and the UI binary does alike: read an
// object someone else wrote without trusting a size in it, and append one to a sequence all of
// it or nothing.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace oeqlv2 {

// The object at `atom`, given with the `size` bytes the host says it has, when it is an
// object (of type `object` or `blank`) whose body lies within those bytes; null otherwise.
const LV2_Atom_Object* objectWithin(const void* atom, uint32_t size, LV2_URID object, LV2_URID blank);

// Calls take(property) for each property of an object objectWithin() gave, each checked to lie
// within the object before it is handed over. False, at once, when one does not or when take
// refuses one.
template <class Take>
bool eachProperty(const LV2_Atom_Object& obj, Take&& take) {
    const auto* props = reinterpret_cast<const uint8_t*>(&obj.body + 1);
    const uint32_t length = obj.atom.size - sizeof(LV2_Atom_Object_Body);
    for (uint32_t at = 0; at < length;) {
        // The property's header, then its value, each within what is left of the object.
        if (length - at < sizeof(LV2_Atom_Property_Body)) return false;
        const auto* p = reinterpret_cast<const LV2_Atom_Property_Body*>(props + at);
        const uint32_t left = length - at - sizeof(LV2_Atom_Property_Body);
        if (p->value.size > left) return false;
        if (!take(*p)) return false;
        // The last property need not be padded to the end.
        const uint32_t padded = lv2_atom_pad_size(p->value.size);
        at += sizeof(LV2_Atom_Property_Body) + (padded < left ? padded : left);
    }
    return true;
}

// A property's value, whole: a Bool (of type `boolean`) or a Double (of type `doubling`) of
// exactly its size; false, leaving `value` as it was, for anything else.
bool readBool(const LV2_Atom& a, LV2_URID boolean, bool& value);
bool readDouble(const LV2_Atom& a, LV2_URID doubling, double& value);

// Takes back what a message that did not fit left in the forge since offset `start`: a host
// reads the sequence up to its size, so what went in comes out again, from every container
// still open, and no part of the message is ever sent.
void dropPartial(LV2_Atom_Forge& forge, uint32_t start);

}  // namespace oeqlv2
