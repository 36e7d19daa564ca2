// The A/B message between the editor (UI binary) and the plug-in (DSP binary): the kept
// setting and which slot is heard, one place for its layout, its size by the forge's rules and
// the checks a reader makes. The LV2 editor cannot read the plug-in's memory: it asks with an
// object of type OEQ_LV2_KEPT_ASK_URI (no properties), the plug-in answers on its notify port,
// and each side sends the other a new kept setting as an object of type OEQ_LV2_KEPT_URI:
//   OEQ_LV2_KEPT_VALUES_URI  atom:Vector of atom:Double, one per parameter of the edition
//   OEQ_LV2_HEARD_SLOT_URI   atom:Int, 0 when A is heard, 1 when B is
//   OEQ_LV2_KEPT_SAME_URI    atom:Bool, true while A = B (the values are then the heard ones)
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "core/ab.h"
#include "core/editions.h"

namespace oeqlv2 {

struct KeptUrids {
    LV2_URID object = 0, blank = 0, vector = 0, doubling = 0, integer = 0, boolean = 0;
    LV2_URID kept = 0, ask = 0, values = 0, heard = 0, same = 0;
};

KeptUrids mapKeptUrids(const LV2_URID_Map& map);

// Bytes the kept message of an edition with `params` parameters takes: the object alone, and
// as an event of a sequence (with its time).
uint32_t keptMessageBytes(int params);
uint32_t keptEventBytes(int params);

// The kept message, or the ask, into the forge: as an event at time 0 when `event` is set
// (the forge is in a sequence), else as a lone object. All of it or nothing: when the forge
// runs out of room, what it wrote is taken back and false returned.
bool forgeKeptMessage(LV2_Atom_Forge& forge, const KeptUrids& u, const oeq::Edition& e, const oeq::KeptSetting& kept,
                      bool event);
bool forgeKeptAsk(LV2_Atom_Forge& forge, const KeptUrids& u, bool event);

// Reads one message: `atom` and the `size` bytes the sender says it has. Every size is checked
// against the bytes that are there before anything behind it is read. A kept message needs a
// vector of exactly the edition's parameters, all finite, a slot of 0 or 1 and the A = B flag;
// its values are clamped as every writer of a parameter clamps. False for anything else.
bool readKeptMessage(const KeptUrids& u, const void* atom, uint32_t size, const oeq::Edition& e, oeq::KeptSetting& kept);
bool isKeptAsk(const KeptUrids& u, const void* atom, uint32_t size);

}  // namespace oeqlv2
