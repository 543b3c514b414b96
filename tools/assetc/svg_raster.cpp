/*
 * Turns one SVG into tightly packed straight RGBA, and refuses a file whose declared size differs
 * from the wanted frame instead of scaling it. rasteriseSvg loads the document, checks size and
 * viewBox, draws it through cairo, then hands each premultiplied word to unpremultiply. The output
 * image is written only after drawing has succeeded, so a failed call leaves it as it was.
 */
#include "svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace assetc {

namespace {
std::string describe(const RsvgLength& l) {
    static const char* units[] = {"%", "px", "em", "ex", "in", "cm", "mm", "pt", "pc"};
    char text[64];
    // The unsigned cast sends a negative unit out of range too, so the table is indexed only with
    // 0 to 8.
    std::snprintf(text, sizeof text, "%g%s", l.length, unsigned(l.unit) < 9 ? units[l.unit] : "?");
    return text;
}
bool isPixels(const RsvgLength& l, int want) {
    return l.unit == RSVG_UNIT_PX && std::fabs(l.length - want) < 1e-6;
}
}  // namespace

// Adding a / 2 rounds to nearest: red 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0
// must skip the division, and the cap at 255 covers a channel larger than its alpha.
void unpremultiply(uint32_t argb, uint8_t* rgba) {
    const uint32_t a = argb >> 24;
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (a == 0) {
        r = g = b = 0;
    } else if (a < 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    rgba[0] = uint8_t(r);
    rgba[1] = uint8_t(g);
    rgba[2] = uint8_t(b);
    rgba[3] = uint8_t(a);
}

bool rasteriseSvg(const std::filesystem::path& file, int width, int height, RgbaImage& out,
                  std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    GError* gerr = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &gerr);
    if (!handle) {
        std::string why = gerr ? gerr->message : "cannot be read";
        if (gerr) g_error_free(gerr);
        return fail(why);
    }
    gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &w, &hasH, &h, &hasBox, &box);
    const std::string want = std::to_string(width) + "x" + std::to_string(height);
    // librsvg reports a missing width or height as 100%.
    if (!isPixels(w, width) || !isPixels(h, height)) {
        g_object_unref(handle);
        return fail("size is " + describe(w) + " x " + describe(h) + ", the frame is " + want +
                    " px (set width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\")");
    }
    // A document without a viewBox passes here, since its pixel size has already been matched.
    if (hasBox && (box.x != 0 || box.y != 0 || box.width != width || box.height != height)) {
        g_object_unref(handle);
        char text[128];
        std::snprintf(text, sizeof text,
                      "viewBox is \"%g %g %g %g\", the frame needs \"0 0 %d %d\"", box.x, box.y,
                      box.width, box.height, width, height);
        return fail(text);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        std::string why = gerr ? gerr->message : "cannot be drawn";
        if (gerr) g_error_free(gerr);
        cairo_surface_destroy(surface);
        return fail(why);
    }
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so rows are located by it. ARGB32
        // pixels are native-endian words, so shifts find the channels on either byte order.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            unpremultiply(row[x], &out.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    }
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace assetc
