// A library user's first program: a GIF frame made from a bitmap, saved to
// memory, read back into a new picture and drawn. Exits 0 when the drawing
// shows what the bitmap held.
#include "gif/PixoloGIF.h"

using namespace pixolo;

int main() {
  TGIFUnit unit;
  TBitmap bitmap(4, 3, TPixelFormat::pf24bit);  // black
  bitmap.Canvas().SetPixel(2, 1, clRed);
  TGIFImage gif;
  gif.AddFrame(bitmap);
  TMemoryStream stream;
  gif.SaveToStream(stream);
  stream.SetPosition(0);
  TGIFImage loaded;
  loaded.LoadFromStream(stream);
  TBitmap shown(4, 3);
  loaded.Draw(shown.Canvas(), Rect(0, 0, 4, 3));
  return shown.Canvas().Pixel(2, 1) == clRed && shown.Canvas().Pixel(0, 0) == clBlack ? 0 : 1;
}
