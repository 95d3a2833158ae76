/*
 * Loads and saves a comment by letting the base class do its part before the lines follow as
 * sub-blocks.
 */
#include "gif/model/GIFCommentExtension.h"

namespace pixolo {

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  ReadSubBlocksAsLines(stream, lines_);
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteLinesAsSubBlocks(stream, lines_);
}

}  // namespace pixolo
