#include "gui/panel_image.h"

#include <cstring>

#include "assets/panel.h"
#include "core/editions.h"
#include "gui/front_print.h"
#include "gui/layout.h"

// Only the JPEG decoder, with internal linkage: no stb symbols leave this file, so a
// host that loads another copy of stb_image cannot clash with ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace oeqgui {

namespace {

cairo_surface_t* decodeJpeg(const unsigned char* bytes, std::size_t size) {
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgb = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 3);
    if (!rgb) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        stbi_image_free(rgb);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // cairo keeps a pixel as a native 32-bit 0xFFRRGGBB, which on the little-endian
    // machines we build for is the byte order B, G, R, 255.
    for (int y = 0; y < h; ++y) {
        const stbi_uc* src = rgb + static_cast<size_t>(y) * w * 3;
        unsigned char* dst = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x, src += 3, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = 255;
        }
    }
    cairo_surface_mark_dirty(surface);
    stbi_image_free(rgb);
    return surface;
}

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The plain plate of one patch over the picture, then whatever the print does there,
// kept inside the patch so that it can never touch the print around it.
template <class Print>
void reprint(cairo_t* cr, cairo_surface_t* plate, int patch, Print print) {
    const Patch& p = PATCHES[patch];
    cairo_save(cr);
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, plate, p.x - plateX(patch), p.y);
    cairo_paint(cr);
    print();
    cairo_restore(cr);
}

}  // namespace

cairo_surface_t* decodePanel() { return decodeJpeg(OEQPANEL_JPG, OEQPANEL_JPG_SIZE); }

cairo_surface_t* frontsPicture(const oeq::Edition& e) {
    cairo_surface_t* panel = decodePanel();
    if (!panel) return nullptr;
    const oeq::Edition& baked = oeq::STEREO_EDITION;
    const bool summary = !same(e.summary, baked.summary);
    bool note[2] = {false, false};
    for (int f = 0; f < e.sets; ++f)
        note[f] = !same(e.setLabel[f], baked.setLabel[0]) || !same(e.setNote[f][0], baked.setNote[0][0]) ||
                  !same(e.setNote[f][1], baked.setNote[0][1]);
    if (e.sets == 1 && !summary && !note[0]) return panel;

    cairo_surface_t* plate = decodeJpeg(OEQPLATE_JPG, OEQPLATE_JPG_SIZE);
    if (!plate) {
        cairo_surface_destroy(panel);
        return nullptr;
    }
    const int w = static_cast<int>(PANEL_W), h = static_cast<int>(PANEL_H);
    cairo_surface_t* fronts = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h * e.sets);
    cairo_t* cr = cairo_create(fronts);
    setPrintOptions(cr);
    for (int f = 0; f < e.sets; ++f) {
        cairo_save(cr);
        cairo_translate(cr, 0, h * f);
        cairo_set_source_surface(cr, panel, 0, 0);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        if (summary) reprint(cr, plate, PATCH_SUMMARY, [&] { printSummary(cr, e.summary); });
        if (note[f]) reprint(cr, plate, PATCH_NOTE, [&] { printSetNote(cr, e.setLabel[f], e.setNote[f]); });
        cairo_restore(cr);
    }
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(plate);
    cairo_surface_destroy(panel);
    if (!ok) {
        cairo_surface_destroy(fronts);
        return nullptr;
    }
    cairo_surface_flush(fronts);
    return fronts;
}

}  // namespace oeqgui
