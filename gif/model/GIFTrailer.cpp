/*
 * Checks or writes the single byte that closes a GIF stream.
 */
#include "gif/model/GIFTrailer.h"

#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"

namespace pixolo {

void TGIFTrailer::LoadFromStream(TStream& stream) {
  std::uint8_t value = 0;
  // A wrong byte stays consumed; nothing here seeks back.
  if (ReadByte(stream, value) && value != kTrailerByte) ReportWarning(kWarningSeverity, gifmsg::sBadTrailer);
}

void TGIFTrailer::SaveToStream(TStream& stream) {
  WriteByte(stream, kTrailerByte);
}

}  // namespace pixolo
