#include "gif/write/ParallelSave.h"

#include <memory>
#include <vector>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/model/GIFTrailer.h"
#include "gif/write/ParallelFor.h"
#include "toolkit/Streams.h"

namespace pixolo {

void SaveInParallel(TGIFImage& gif, TStream& stream, int threads) {
  const int count = gif.FrameList().ItemCount();
  std::vector<std::unique_ptr<TMemoryStream>> frames(static_cast<std::size_t>(count));
  // A frame reads the picture (its tables' sizes, the encoder asked for)
  // and writes only into its own stream.
  ParallelFor(count, threads, [&](int i) {
    auto bytes = std::make_unique<TMemoryStream>();
    gif.FrameList().FrameAt(i)->SaveToStream(*bytes);
    frames[static_cast<std::size_t>(i)] = std::move(bytes);
  });
  gif.Header().SaveToStream(stream);
  for (const auto& bytes : frames) stream.WriteBuffer(bytes->Memory(), bytes->Size());
  TGIFTrailer trailer(&gif);
  trailer.SaveToStream(stream);
}

}  // namespace pixolo
