/*
 * Defines the placement tables that layout.h declares: each panel knob's centre and radius and
 * each button's centre and size in panel units, then each knob's parameter index and name.
 */
#include "gui/layout.h"

const KnobPlace OEQKNOB[KNOB_COUNT] = {
    {228, 140, 30},  {452, 140, 30},  {552, 140, 30},  {656, 140, 30},
    {812, 140, 30},  {912, 140, 30},  {1016, 140, 30}, {1172, 140, 30},
    {1272, 140, 30}, {1376, 140, 30}, {1520, 140, 30},
};

const ButtonPlace OEQBTN[BUTTON_COUNT] = {
    {294, 150, 48, 28}, {348, 150, 48, 28}, {1652, 150, 48, 28}, {1600, 150, 48, 28}, {1772, 166, 48, 28},
};

namespace oeqgui {

// Indexed by knob number, like OEQKNOB and KNAME; parameter 1 belongs to no knob.
const int32_t KPARAM[KNOB_COUNT] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

const char* const KNAME[KNOB_COUNT] = {
    "LOW GAIN",   "MID 1 GAIN", "MID 1 Q",    "MID 1 FREQ", "MID 2 GAIN", "MID 2 Q",
    "MID 2 FREQ", "MID 3 GAIN", "MID 3 Q",    "MID 3 FREQ", "HIGH GAIN",
};

}  // namespace oeqgui
