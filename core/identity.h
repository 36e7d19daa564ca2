// Who the plug-in is, in every format: one place for the name, vendor, version and
// description, so the CLAP descriptor and the LV2 description can never disagree.
#pragma once

#define OEQ_NAME "Ostrel EQ (after Brennar QB418)"
#define OEQ_VENDOR "velmora"
#define OEQ_VERSION "1.7"
#define OEQ_DESCRIPTION                                                                                         \
    "5-band stereo mastering EQ with active Wien-Robinson bridge after the published specifications of the " \
    "Brennar Fenwright QB418 (own design, no schematic published): low shelf 40/60/100/160 Hz, three fully "  \
    "parametric mids, high shelf 20/12/8/4 kHz"
