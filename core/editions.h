// The editions: one engine under several plug-ins that differ in how their two channels
// meet their control sets. Each edition is a description that every boundary, the editor
// and the command line read: its parameters, names, identity and channel mapping.
#pragma once

#include "core/params.h"

namespace oeq {

// How the two channels meet the control sets.
enum class Layout {
    Stereo,     // one set for both channels (or for the only one)
    MidSide,    // the mid (L + R) / 2 through the first set, the side (L − R) / 2 through the second
    LeftRight,  // each channel through a set of its own
};

struct Edition {
    Layout layout;
    const char* key;          // the command line's --edition and the LV2 URI's fragment
    const char* name;
    const char* description;
    const ParamDesc* params;  // paramCount entries, indexed by id
    int paramCount;
    int sets;                 // control sets: 1 or 2
    int channels;             // audio channels each way
    const char* setLabel[2];    // each front's note: "STEREO"; "MID", "SIDE"; …
    const char* setNote[2][2];  // the note's two lines of small print, per front
    const char* summary;      // the title block's first line: "5-band stereo", …
    const char* listenLabel[3];  // the control row's LISTEN positions; editions with two sets

    // What parameter id does: the stereo id of the control that does the same, or
    // ROLE_LISTEN; -1 outside the table.
    int role(int id) const {
        if (id < 0 || id >= paramCount) return -1;
        if (sets == 1 || id < SET_STRIDE) return id;
        return id == P_LISTEN ? ROLE_LISTEN : id - SET_STRIDE;
    }
    // The control set a parameter belongs to; range and output level count as the first's.
    int setOf(int id) const { return sets == 2 && id >= SET_STRIDE && id < P_LISTEN ? 1 : 0; }
    // The id of the control `role` (a stereo id) in set `set`.
    int idOf(int role, int set) const { return role + (set == 1 && role != P_RANGE && role != P_OUTPUT ? SET_STRIDE : 0); }
};

extern const Edition STEREO_EDITION;
extern const Edition MONO_EDITION;  // the stereo edition on one channel, as LV2 offers it
extern const Edition MS_EDITION;
extern const Edition LR_EDITION;

// Every edition, the stereo one first.
constexpr int EDITION_COUNT = 4;
extern const Edition* const EDITIONS[EDITION_COUNT];

// Null when no edition has that key.
const Edition* editionByKey(const char* key);

}  // namespace oeq
