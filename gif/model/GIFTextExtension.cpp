/*
 * Loads and saves a plain text extension in one fixed order: base part, record, text sub-blocks.
 */
#include "gif/model/GIFTextExtension.h"

#include "gif/model/GIFException.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TGIFTextExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  ReadExact(stream, record_.data(), static_cast<std::int64_t>(record_.size()));
  ReadSubBlocksAsLines(stream, lines_);
}

void TGIFTextExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  // The record begins with its own size byte, 0x0C by default, so none is written separately.
  stream.WriteBuffer(record_.data(), static_cast<std::int64_t>(record_.size()));
  WriteLinesAsSubBlocks(stream, lines_);
}

}  // namespace pixolo
