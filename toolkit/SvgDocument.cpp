/*
 * Turns SVG bytes into a librsvg handle, settles the document's size once, and draws it through
 * cairo into pixels the caller owns. Construction either ends with a parsed handle, a size and a
 * checked whole-pixel size, or throws, so rendering needs no further check of them. Measuring has
 * to follow parsing, as it asks the handle.
 */
#include "toolkit/SvgDocument.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <climits>
#include <cmath>

#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"

namespace pixolo {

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

struct TSvgDocument::Handle {
  std::unique_ptr<RsvgHandle, GObjectDeleter<RsvgHandle>> rsvg;
};

TSvgDocument::TSvgDocument(std::span<const std::uint8_t> data) : handle_(std::make_unique<Handle>()) {
  // No base file: librsvg then refuses every reference to another file or URL.
  std::unique_ptr<GInputStream, GObjectDeleter<GInputStream>> stream(
      g_memory_input_stream_new_from_data(data.data(), static_cast<gssize>(data.size()), nullptr));
  GError* error = nullptr;
  handle_->rsvg.reset(
      rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  if (error != nullptr) g_error_free(error);
  if (!handle_->rsvg) throw EInvalidGraphic(FailureKind::InvalidSVG, msg::SInvalidSVG);
  MeasureSize();
  const double w = std::ceil(width_);
  const double h = std::ceil(height_);
  // Tested before the casts, because converting a double beyond int's range is undefined. A width
  // of 300.2 counts as 301 pixels.
  if (w > INT_MAX || h > INT_MAX) throw EOutOfMemory();
  TBitmap::CheckPixelBytes(static_cast<int>(w), static_cast<int>(h), 32);
  pixelWidth_ = static_cast<int>(w);
  pixelHeight_ = static_cast<int>(h);
}

void TSvgDocument::MeasureSize() {
  RsvgHandle* rsvg = handle_->rsvg.get();
  // Set before the size is asked for, since physical units depend on it: 1in becomes 96 pixels.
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
  // Both sides come from the same source: a 24 by 24 viewBox gives 24 by 24, and without a usable
  // one the size is 300 by 150.
  width_ = viewBoxUsable ? viewBox.width : kFallbackWidth;
  height_ = viewBoxUsable ? viewBox.height : kFallbackHeight;
}

TSvgDocument::~TSvgDocument() = default;

bool TSvgDocument::Render(const Target& target, double x, double y, double scaleX, double scaleY) const {
  std::lock_guard lock(renderLock_);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_ARGB32,
                                                                 target.width, target.height, target.stride);
  cairo_t* cr = cairo_create(surface);
  // Translating first keeps x and y in target pixels: with x = 5 and scaleX = 2, document point 10
  // lands at 5 + 10 * 2 = 25.
  cairo_translate(cr, x, y);
  cairo_scale(cr, scaleX, scaleY);
  const RsvgRectangle viewport{0, 0, width_, height_};
  GError* error = nullptr;
  // Cairo errors stick to the context, so this one status check also catches a surface or context
  // that could not be created.
  const bool rendered = rsvg_handle_render_document(handle_->rsvg.get(), cr, &viewport, &error) != FALSE &&
                        cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return rendered;
}

}  // namespace pixolo
