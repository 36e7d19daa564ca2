// Who the plug-ins are, in every format: one place for the names, vendor, version and
// descriptions, so the CLAP descriptors and the LV2 description can never disagree.
#pragma once

// Each name is a plain string literal, so it can be joined to an adjacent literal at compile time,
// as editions.cpp does with OEQ_NAME " mono".
#define OEQ_NAME "Ostrel EQ (after Brennar QB418)"
#define OEQ_MS_NAME "Ostrel EQ M/S (after Brennar QB418)"
#define OEQ_LR_NAME "Ostrel EQ L/R (after Brennar QB418)"
#define OEQ_VENDOR "velmora"
#define OEQ_VERSION "1.7"
// The backslash-continued lines are adjacent literals that the compiler joins into one string, so
// the spaces at each piece's end keep words apart.
#define OEQ_DESCRIPTION                                                                                         \
    "5-band stereo mastering EQ with active Wien-Robinson bridge after the published specifications of the " \
    "Brennar Fenwright QB418 (own design, no schematic published): low shelf 40/60/100/160 Hz, three fully "  \
    "parametric mids, high shelf 20/12/8/4 kHz"
// Differs from the stereo text only in the channel count and in describing the outer bands as a
// low band and a high shelf or bell, where the stereo text says low shelf and high shelf.
#define OEQ_MONO_DESCRIPTION                                                                                  \
    "5-band mono mastering EQ with active Wien-Robinson bridge after the published specifications of the " \
    "Brennar Fenwright QB418 (own design, no schematic published): low band 40/60/100/160 Hz, three fully " \
    "parametric mids, high shelf or bell 20/12/8/4 kHz"
// The two-set texts describe one full set of bands per control set: mid and side here, left and
// right below.
#define OEQ_MS_DESCRIPTION                                                                                      \
    "5-band mid/side mastering EQ with active Wien-Robinson bridge after the published specifications of the " \
    "Brennar Fenwright QB418 (own design, no schematic published): one control set for the mid and one for "   \
    "the side, each with a low band 40/60/100/160 Hz, three fully parametric mids and a high shelf or bell "   \
    "20/12/8/4 kHz"
#define OEQ_LR_DESCRIPTION                                                                                      \
    "5-band dual-mono mastering EQ with active Wien-Robinson bridge after the published specifications of the " \
    "Brennar Fenwright QB418 (own design, no schematic published): one control set for the left channel and "  \
    "one for the right, each with a low band 40/60/100/160 Hz, three fully parametric mids and a high shelf "  \
    "or bell 20/12/8/4 kHz"
