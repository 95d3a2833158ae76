/*
 * Parses an SVG document once, settles its size, then draws it as often as asked into pixels the
 * caller owns. Render lays the document out at the measured size and leaves position and zoom to
 * cairo's matrix. A failed parse throws from the constructor; a failed drawing makes Render answer
 * false.
 */
#include "toolkit/fence/RsvgDrawing.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <stdexcept>

namespace pixolo::fence {

namespace {

constexpr double kDotsPerInch = 96;
// What a browser makes of a document that gives neither a size nor a viewBox.
constexpr double kFallbackWidth = 300;
constexpr double kFallbackHeight = 150;

bool Usable(double length) {
  return std::isfinite(length) && length >= 0;
}

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};

}  // namespace

struct TRsvgDrawing::Handle {
  std::unique_ptr<RsvgHandle, GObjectDeleter<RsvgHandle>> rsvg;
};

TRsvgDrawing::TRsvgDrawing(std::span<const std::uint8_t> data) : handle_(std::make_unique<Handle>()) {
  // The stream borrows data without a copy; the synchronous read is done with it before the
  // constructor returns.
  std::unique_ptr<GInputStream, GObjectDeleter<GInputStream>> stream(
      g_memory_input_stream_new_from_data(data.data(), static_cast<gssize>(data.size()), nullptr));
  GError* error = nullptr;
  handle_->rsvg.reset(
      rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  if (error != nullptr) g_error_free(error);
  if (!handle_->rsvg) throw std::runtime_error("librsvg cannot read the document");
  MeasureSize();
}

TRsvgDrawing::~TRsvgDrawing() = default;

void TRsvgDrawing::MeasureSize() {
  RsvgHandle* rsvg = handle_->rsvg.get();
  // Set before the size is asked for, since physical units are converted with it: 1in becomes 96
  // pixels.
  rsvg_handle_set_dpi(rsvg, kDotsPerInch);
  double width = 0;
  double height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(rsvg, &width, &height) && Usable(width) && Usable(height)) {
    width_ = width;
    height_ = height;
    return;
  }
  gboolean hasViewBox = FALSE;
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(rsvg, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
  const bool viewBoxUsable = hasViewBox && Usable(viewBox.width) && Usable(viewBox.height);
  // With width and height in percent, a viewBox of 40 by 20 gives 40 by 20; without a viewBox it
  // is 300 by 150.
  width_ = viewBoxUsable ? viewBox.width : kFallbackWidth;
  height_ = viewBoxUsable ? viewBox.height : kFallbackHeight;
}

bool TRsvgDrawing::Render(std::span<std::uint8_t> pixels, int width, int height, double x, double y,
                          double scaleX, double scaleY) const {
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  // Translating before scaling keeps x and y in pixels: with x = 10 and scaleX = 2, document point
  // 5 lands at pixel 20.
  cairo_translate(cr, x, y);
  cairo_scale(cr, scaleX, scaleY);
  const RsvgRectangle viewport{0, 0, width_, height_};
  GError* error = nullptr;
  // Cairo keeps an error in the context, so this one check also covers a surface or context that
  // could not be made.
  const bool rendered = rsvg_handle_render_document(handle_->rsvg.get(), cr, &viewport, &error) != FALSE &&
                        cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return rendered;
}

}  // namespace pixolo::fence
