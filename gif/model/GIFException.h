// The exception of the GIF classes and the two routines every reader fails and
// reads through.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Exceptions.h"

namespace pixolo {

class TStream;

// A GIF failure carries its kind and the kind's fixed message
// (gif/model/GIFMessages.h). It is an EInvalidGraphic, so whoever loads
// pictures of any kind can catch it as one.
class GIFException : public ExceptionOf<GIFException, EInvalidGraphic, FailureKind::GIFInvalidData> {
 public:
  using ExceptionOf::ExceptionOf;
};

// The fixed message of a GIF failure kind; nullptr for kinds that are not the
// GIF classes' own.
const char* GIFFailureMessage(FailureKind kind);

// Raises GIFException of that kind with its fixed message.
[[noreturn]] void RaiseGIFError(FailureKind kind);

// Reads exactly count bytes or fails with "Premature end of data".
void ReadExact(TStream& stream, void* buffer, std::int64_t count);

}  // namespace pixolo
