// The exception of the GIF classes and the two routines every reader fails and
// reads through.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Exceptions.h"

namespace pixolo {

class TStream;

// A GIF failure carries only its fixed message (gif/model/GIFMessages.h). It is
// an EInvalidGraphic, so whoever loads pictures of any kind can catch it as one.
class GIFException : public ExceptionOf<GIFException, EInvalidGraphic> {
 public:
  using ExceptionOf::ExceptionOf;
};

[[noreturn]] void RaiseGIFError(const std::string& message);

// Reads exactly count bytes or fails with "Premature end of data".
void ReadExact(TStream& stream, void* buffer, std::int64_t count);

}  // namespace pixolo
