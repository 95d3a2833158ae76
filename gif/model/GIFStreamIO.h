// Byte-sized stream steps shared by the readers and writers of GIF blocks.
#pragma once

#include <cstdint>

#include "toolkit/Streams.h"

namespace pixolo {

// One byte; false (and value untouched) when none can be read.
inline bool ReadByte(TStream& stream, std::uint8_t& value) {
  return stream.Read(&value, 1) == 1;
}

inline void WriteByte(TStream& stream, std::uint8_t value) {
  stream.WriteBuffer(&value, 1);
}

// Steps back over the byte just read, so that whoever handles the block sees it.
inline void StepBack(TStream& stream) {
  stream.Seek(-1, TSeekOrigin::soCurrent);
}

}  // namespace pixolo
