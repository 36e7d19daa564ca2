#include "gui/panel_image.h"

#include "assets/panel.h"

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

cairo_surface_t* decodePanel() {
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgb = stbi_load_from_memory(OEQPANEL_JPG, static_cast<int>(OEQPANEL_JPG_SIZE), &w, &h, &comp, 3);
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

}  // namespace oeqgui
