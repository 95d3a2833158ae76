// Writing a GIF with its frames coded on several threads: the file
// SaveToStream writes, byte for byte, in less time where frames are many.
#pragma once

namespace pixolo {

class TGIFImage;
class TStream;

// Each frame (its extensions, descriptor, table and coded pixels) is written
// into memory on one of threads threads (0: one per processor), then the
// header, the frames in their order and the trailer go to stream.
void SaveInParallel(TGIFImage& gif, TStream& stream, int threads);

}  // namespace pixolo
