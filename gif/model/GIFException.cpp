#include "gif/model/GIFException.h"

#include "gif/model/GIFMessages.h"
#include "toolkit/Streams.h"

namespace pixolo {

void RaiseGIFError(const std::string& message) {
  throw GIFException(message);
}

void ReadExact(TStream& stream, void* buffer, std::int64_t count) {
  if (count <= 0) return;
  if (stream.Read(buffer, count) != count) RaiseGIFError(gifmsg::sPrematureEnd);
}

}  // namespace pixolo
