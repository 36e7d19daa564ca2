// COMPARE's two messages between the LV2 editor and the DSP binary: one place for their
// layout, their size by the forge's rules, and the checks a reader makes.
// The editor's request, on the control port: an object of type OEQ_LV2_COMPARE_URI with
//   OEQ_LV2_COMPARE_ON_URI        atom:Bool, COMPARE plays the input at the output's loudness
//   OEQ_LV2_MEASURE_LOUDNESS_URI  atom:Bool, the loudness meters run (the editor is open)
// a property that is missing counting as false. The plug-in's figure, on the notify port
// while the meters run: an object of type OEQ_LV2_LOUDNESS_URI with
//   OEQ_LV2_LOUDNESS_CHANGE_URI   atom:Double, the output's short-term loudness against the
//                                 input's in LU; NaN while the meters cannot tell
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace oeqlv2 {

struct CompareUrids {
    LV2_URID object = 0, blank = 0, boolean = 0, doubling = 0;
    LV2_URID request = 0, compareOn = 0, measure = 0, figure = 0, change = 0;
};

CompareUrids mapCompareUrids(const LV2_URID_Map& map);

struct CompareRequest {
    bool compare = false;
    bool measure = false;
};

// The request as a bare object, into the forge's buffer (the editor hands it to the host's
// write function); false when it does not fit.
bool forgeCompareRequest(LV2_Atom_Forge& forge, const CompareUrids& u, const CompareRequest& request);
// Reads a request: `atom` and the `size` bytes the host says it has. Anything that is not one,
// or whose properties are not whole Bools, is refused with false.
bool readCompareRequest(const CompareUrids& u, const void* atom, uint32_t size, CompareRequest& request);

// Bytes one figure message takes in a sequence, event header included.
uint32_t loudnessEventBytes();
// Appends one figure message at time 0 to the sequence the forge is in. All of it or nothing:
// when the forge runs out of room, the sequence is left as it was and false returned.
bool forgeLoudnessMessage(LV2_Atom_Forge& forge, const CompareUrids& u, double change);
// Reads a figure message as readCompareRequest reads a request. An infinite figure is refused.
bool readLoudnessMessage(const CompareUrids& u, const void* atom, uint32_t size, double& change);

}  // namespace oeqlv2
