// `pixolo-tool info FILE`: one `key: value` line per fact. Every picture gets
// class, width and height; the info printers add what their class knows.
#include <iostream>

#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

int Info(const Arguments& arguments) {
  if (arguments.size() != 1) UsageError(*FindVerb("info"));
  const auto picture = LoadPicture(arguments[0]);
  TGraphic& graphic = *picture->Graphic();
  std::cout << "class: " << graphic.ClassName() << "\n"
            << "width: " << graphic.Width() << "\n"
            << "height: " << graphic.Height() << "\n";
  // A printer answers true once it recognises the picture's class, and that ends the search. A
  // class no printer recognises still succeeds, with just the three lines above.
  for (const auto& printer : InfoPrinters())
    if (printer(graphic, std::cout)) break;
  return 0;
}

void PrintBitmapFacts(const TBitmap& bitmap, std::ostream& out) {
  out << "pixel format: " << PixelFormatName(bitmap.PixelFormat()) << "\n";
  // Deeper bitmaps get no colours line. The figure is the length of the colour table, not how many
  // of its entries the pixels use.
  if (bitmap.BitCount() <= 8) out << "colours: " << bitmap.ColorTable().size() << "\n";
}

const VerbRegistration kInfo{{"info", "info FILE", Info,
                              "  Facts about a picture, one `key: value` a line (for a GIF also its screen,\n"
                              "  tables and every frame); warnings go to stderr. No options.\n"}};

// The result tells whether the class matched, so a picture of another class prints nothing here
// and goes on to the next printer.
const InfoPrinterRegistration kBitmapInfo{[](TGraphic& graphic, std::ostream& out) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
  if (bitmap != nullptr) PrintBitmapFacts(*bitmap, out);
  return bitmap != nullptr;
}};

// The pointer form of dynamic_cast gives null for other classes instead of throwing. The facts
// printed are those of the bitmap the JPEG holds.
const InfoPrinterRegistration kJpegInfo{[](TGraphic& graphic, std::ostream& out) {
  const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic);
  if (jpeg != nullptr) PrintBitmapFacts(jpeg->Bitmap(), out);
  return jpeg != nullptr;
}};

}  // namespace

}  // namespace pixolo::tool
