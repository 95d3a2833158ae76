// Pixels whose index lies past their colour table. Readers take such files
// (a GIF's LZW data may hold any index its code size allows; a PNG or BMP
// palette may be shorter than its pixels' values) and viewers show those
// pixels black, but the encoders refuse them ("Color not in color table").
// Padding the table with black up to the next power of two that holds every
// index keeps the pixels exactly as they are and as they were shown.
#pragma once

namespace pixolo {

class TGIFImage;
class TGIFSubImage;

// Pads the frame's own table, or the global one it uses, so that every
// pixel's index is an entry; answers whether anything was added.
bool PadColorTableToPixels(TGIFImage& gif, TGIFSubImage& frame);
// The same for every frame of the picture.
void PadColorTablesToPixels(TGIFImage& gif);

}  // namespace pixolo
