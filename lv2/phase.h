// The phase mode between the LV2 editor, the DSP binary and the host's state: one place for
// the messages' layout, their size by the forge's rules and the checks a reader makes, and
// for the mode's state property.
// The editor's request, on the control port: an object of type OEQ_LV2_PHASE_URI with
//   OEQ_LV2_PHASE_LINEAR_URI   atom:Bool, the mode to take (true: linear); without it, the
//                              request only asks for the plug-in's notice
// The plug-in's notice, on the notify port after every request and restore and whenever the
// path it plays changes: an object of type OEQ_LV2_PHASE_NOTICE_URI with
//   OEQ_LV2_PHASE_LINEAR_URI   atom:Bool, the mode chosen
//   OEQ_LV2_PHASE_PLAYING_URI  atom:Bool, the linear engine plays (a change takes a moment, and
//                              without the host's worker it waits for the next activation)
//   OEQ_LV2_PHASE_LATENCY_URI  atom:Double, the linear mode's latency at the plug-in's rate,
//                              in seconds
// The state: OEQ_LV2_PHASE_STATE_URI, an atom:String holding the mode's word ("analog" or
// "linear"), saved in both modes, so that a state without it (a preset, which holds the
// controls only, or one saved before the mode existed) leaves the mode as it is.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "core/phase.h"

namespace oeqlv2 {

struct PhaseUrids {
    LV2_URID object = 0, blank = 0, boolean = 0, doubling = 0, string = 0;
    LV2_URID request = 0, notice = 0, linear = 0, playing = 0, latency = 0, state = 0;
};

PhaseUrids mapPhaseUrids(const LV2_URID_Map& map);

struct PhaseRequest {
    bool set = false;  // false: only a question for the notice
    oeq::Phase phase = oeq::Phase::Analog;
};

// The request as a bare object, into the forge's buffer (the editor hands it to the host's
// write function); false when it does not fit.
bool forgePhaseRequest(LV2_Atom_Forge& forge, const PhaseUrids& u, const PhaseRequest& request);
// Reads a request: `atom` and the `size` bytes the host says it has. Anything that is not one,
// or whose property is not a whole Bool, is refused with false.
bool readPhaseRequest(const PhaseUrids& u, const void* atom, uint32_t size, PhaseRequest& request);

struct PhaseNotice {
    oeq::Phase phase = oeq::Phase::Analog;    // chosen
    oeq::Phase playing = oeq::Phase::Analog;  // what plays
    double latency = 0.0;  // seconds, the linear mode's
};

// Appends one notice at time 0 to the sequence the forge is in. All of it or nothing: when the
// forge runs out of room, the sequence is left as it was and false returned.
bool forgePhaseNotice(LV2_Atom_Forge& forge, const PhaseUrids& u, const PhaseNotice& notice);
// Reads a notice as readPhaseRequest reads a request; every property must be there, the
// latency finite and not negative.
bool readPhaseNotice(const PhaseUrids& u, const void* atom, uint32_t size, PhaseNotice& notice);

// The mode into the host's state, portable text.
LV2_State_Status savePhase(const PhaseUrids& u, LV2_State_Store_Function store, LV2_State_Handle handle,
                           oeq::Phase phase);
// The mode a restored state holds; false, leaving `phase` as it was, when it holds none (or
// nothing this version can read).
bool restorePhase(const PhaseUrids& u, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                  oeq::Phase& phase);

}  // namespace oeqlv2
