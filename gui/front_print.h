// The front's screen print: how its texts are set, and where the texts that differ between
// editions stand. tools/panelgen bakes the stereo edition's texts into the panel picture with
// these rules; the editor prints another edition's texts into its copy of the picture with the
// same rules, over the plain plate panelgen keeps of those places.
#pragma once

#include <cairo.h>

namespace oeqgui {

struct Ink {
    double r, g, b;  // 0 … 1
};
constexpr Ink ink(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

constexpr Ink NOTE_INK = ink(140, 148, 160);     // small grey print
constexpr Ink HEADING_INK = ink(166, 173, 184);  // the note's heading, softer than the labels

// Antialiasing and hinting of every text on the picture. Set once on a context before it
// prints: the picture is drawn at panel units and scaled, so hinted metrics would only
// make the spacing uneven.
void setPrintOptions(cairo_t* cr);
// Text with a faint dark offset below it, the way screen print on a brushed plate catches
// light along its lower edge; placed by its ink extents (align as vmw::Align).
void screenPrint(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align, Ink c);
// The largest size up to `size` at which s fits into `width`.
double fittedSize(cairo_t* cr, const char* s, double size, bool bold, double width);

// The title block under the name: its centre, width and the baselines of its four lines of
// small print, the first of which is the edition's summary.
constexpr double TITLE_X = 88, TITLE_WIDTH = 122;
constexpr double TITLE_NOTE_BASELINE[4] = {124, 139, 161, 176};
// The three lines every edition shares.
extern const char* const TITLE_NOTES[3];
// The small print's size: every line at one size, the largest at which the longest fits.
double titleNoteSize(cairo_t* cr, const char* summary);
void printSummary(cairo_t* cr, const char* summary);

// The note block at the right end of a front: the control set's name and two lines.
void printSetNote(cairo_t* cr, const char* label, const char* const lines[2]);

// The places on the picture whose print differs between editions, in panel units. They lie
// on the JPEG's 8-pixel blocks, so a patch taken from another picture of the same quality
// replaces whole blocks and leaves no seam of mixed blocks around it.
struct Patch {
    int x, y, w, h;
};
constexpr int PATCH_SUMMARY = 0, PATCH_NOTE = 1, PATCH_COUNT = 2;
constexpr Patch PATCHES[PATCH_COUNT] = {{24, 112, 128, 16}, {1824, 96, 152, 64}};
// The plate picture holds the patches side by side, from x 0, top-aligned.
constexpr int plateX(int patch) { return patch == 0 ? 0 : plateX(patch - 1) + PATCHES[patch - 1].w; }
constexpr int PLATE_W = plateX(PATCH_COUNT);
constexpr int plateH(int from = 0) {
    return from == PATCH_COUNT ? 0 : PATCHES[from].h > plateH(from + 1) ? PATCHES[from].h : plateH(from + 1);
}
constexpr int PLATE_H = plateH();

}  // namespace oeqgui
