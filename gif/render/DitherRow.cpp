#include "gif/render/DitherRow.h"

#include <typeinfo>

#include "gif/render/FloydSteinbergDitherer.h"
#include "gif/render/KernelDitherers.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"

namespace pixolo {

namespace {

// Sources answer the colour of column x, or false for a pixel passed over.
struct TBgrSource {
  const std::uint8_t* Row;
  bool operator()(int x, TPaletteEntry& color) const {
    const std::uint8_t* pixel = Row + 3 * x;
    color.peBlue = pixel[0];
    color.peGreen = pixel[1];
    color.peRed = pixel[2];
    return true;
  }
};

// PassesOver: whether some index is passed over; a row without one skips
// the comparison.
template <bool PassesOver>
struct TIndexedSource {
  const std::uint8_t* Indexes;
  const TPaletteEntry* Colors;
  int TransparentIndex;
  bool operator()(int x, TPaletteEntry& color) const {
    const int index = Indexes[x];
    if (PassesOver && index == TransparentIndex) return false;
    color = Colors[index];
    return true;
  }
};

// Cursors answer a pixel with its match, or (row-only cursors) its index.
std::uint8_t IndexOf(const TColorMatch& match) {
  return match.Index;
}
std::uint8_t IndexOf(std::uint8_t index) {
  return index;
}

// The row loop for one direction; Dir is a constant, so every cell offset is
// one too. Returns the column where the row was left.
template <int Dir, class Cursor, class Lookup, class Source>
int RunRow(Cursor& cursor, Lookup& lookup, const Source source, int x, int width, std::uint8_t* out) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(width)) return x;
  for (int n = Dir > 0 ? width - x : x + 1; n > 0; --n, x += Dir) {
    TPaletteEntry color;
    if (source(x, color))
      out[x] = IndexOf(cursor.template Pixel<Dir>(lookup, color.peRed, color.peGreen, color.peBlue));
    else
      cursor.template PassOver<Dir>();
  }
  return x;
}

template <class Source>
void RunPerPixel(TDitherEngine& engine, const Source& source, std::uint8_t* out) {
  for (int x = engine.ColumnIndex(); static_cast<unsigned>(x) < static_cast<unsigned>(engine.RowWidth());
       x = engine.ColumnIndex()) {
    TPaletteEntry color;
    std::uint8_t red, green, blue;
    if (source(x, color))
      out[x] = engine.DitherPixel(color.peRed, color.peGreen, color.peBlue, red, green, blue);
    else
      engine.AdvanceColumn();
  }
  engine.AdvanceRow();
}

}  // namespace

// Reaches into the engines' state: the row loops copy the moving state (the
// cursors, the running sums) into locals, so that the bytes written to out
// cannot force it back to memory after every pixel, and store it back after
// the row.
struct TDitherRowAccess {
  template <class Cursor, class Lookup, class Source>
  static void Run(TDitherEngine& engine, Cursor& cursor, Lookup& lookup, const Source& source,
                  std::uint8_t* out) {
    int x = engine.columnIndex_;
    if (engine.scanDirection_ > 0)
      x = RunRow<1>(cursor, lookup, source, x, engine.rowWidth_, out);
    else
      x = RunRow<-1>(cursor, lookup, source, x, engine.rowWidth_, out);
    engine.columnIndex_ = x;
  }

  template <class Engine, class Lookup, class Source>
  static void DitherRow(Engine& engine, Lookup& lookup, const Source& source, std::uint8_t* out) {
    if constexpr (std::is_same_v<Engine, TDitherEngine>) {
      TNearestColorCursor cursor;
      Run(engine, cursor, lookup, source, out);
    } else if constexpr (std::is_same_v<Engine, TFloydSteinbergDitherer> && ChannelwiseLookup<Lookup>) {
      TFloydSteinbergChannelCursor<Lookup> cursor(engine.cursor_);
      Run(engine, cursor, lookup, source, out);
      cursor.StoreInto(engine.cursor_);
    } else if constexpr (std::is_same_v<Engine, TFloydSteinbergDitherer>) {
      TFloydSteinbergCursor cursor = engine.cursor_;
      Run(engine, cursor, lookup, source, out);
      engine.cursor_ = cursor;
    } else {
      TKernelDitherer& base = engine;
      TKernelCursor<Engine::Kernel> cursor{base.cursors_};
      Run(engine, cursor, lookup, source, out);
      base.cursors_ = cursor.Row;
    }
    engine.AdvanceRow();
  }
};

namespace {

template <class Engine, class Source>
void DitherRowOf(Engine& engine, const Source& source, std::uint8_t* out) {
  TColorLookup& lookup = engine.IndexLookup();
  const std::type_info& type = typeid(lookup);
  if (type == typeid(TNetscapeColorLookup))
    TDitherRowAccess::DitherRow(engine, static_cast<TNetscapeColorLookup&>(lookup), source, out);
  else if (type == typeid(TFastColorLookup))
    TDitherRowAccess::DitherRow(engine, static_cast<TFastColorLookup&>(lookup), source, out);
  else if (type == typeid(TGrayScaleLookup))
    TDitherRowAccess::DitherRow(engine, static_cast<TGrayScaleLookup&>(lookup), source, out);
  else if (type == typeid(TMonochromeLookup))
    TDitherRowAccess::DitherRow(engine, static_cast<TMonochromeLookup&>(lookup), source, out);
  else
    RunPerPixel(engine, source, out);
}

// Picks the engine's class once per row. The concrete engines are final, so
// an exact type match is the only way to be one; a class derived from the
// plain engine keeps its own DitherPixel through the per-pixel path.
template <class Source>
void DitherRowAny(TDitherEngine& engine, const Source& source, std::uint8_t* out) {
  const std::type_info& type = typeid(engine);
  if (type == typeid(TFloydSteinbergDitherer))
    DitherRowOf(static_cast<TFloydSteinbergDitherer&>(engine), source, out);
  else if (type == typeid(TDitherEngine))
    DitherRowOf(engine, source, out);
  else if (type == typeid(TStuckiDitherer))
    DitherRowOf(static_cast<TStuckiDitherer&>(engine), source, out);
  else if (type == typeid(TSierraDitherer))
    DitherRowOf(static_cast<TSierraDitherer&>(engine), source, out);
  else if (type == typeid(TJaJuNiDitherer))
    DitherRowOf(static_cast<TJaJuNiDitherer&>(engine), source, out);
  else if (type == typeid(TSteveArcheDitherer))
    DitherRowOf(static_cast<TSteveArcheDitherer&>(engine), source, out);
  else if (type == typeid(TBurkesDitherer))
    DitherRowOf(static_cast<TBurkesDitherer&>(engine), source, out);
  else
    RunPerPixel(engine, source, out);
}

void CheckRowSpan(std::size_t have, const TDitherEngine& engine, std::size_t bytesPerPixel) {
  if (have < static_cast<std::size_t>(engine.RowWidth()) * bytesPerPixel)
    throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}

}  // namespace

void DitherBgrRow(TDitherEngine& engine, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> out) {
  CheckRowSpan(bgr.size(), engine, 3);
  CheckRowSpan(out.size(), engine, 1);
  DitherRowAny(engine, TBgrSource{bgr.data()}, out.data());
}

void DitherIndexedRow(TDitherEngine& engine, std::span<const std::uint8_t> indexes,
                      std::span<const TPaletteEntry, 256> colors, int transparentIndex,
                      std::span<std::uint8_t> out) {
  CheckRowSpan(indexes.size(), engine, 1);
  CheckRowSpan(out.size(), engine, 1);
  if (transparentIndex >= 0 && transparentIndex < 256)
    DitherRowAny(engine, TIndexedSource<true>{indexes.data(), colors.data(), transparentIndex}, out.data());
  else
    DitherRowAny(engine, TIndexedSource<false>{indexes.data(), colors.data(), -1}, out.data());
}

}  // namespace pixolo
