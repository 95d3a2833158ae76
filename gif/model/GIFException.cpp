/*
 * Turns failure kinds into message texts and thrown GIFExceptions. RaiseGIFError looks its text up
 * through GIFFailureMessage. ReadExact builds on it to make a short read an error, so loading code
 * need not check byte counts itself.
 */
#include "gif/model/GIFException.h"

#include "gif/model/GIFMessages.h"
#include "toolkit/Streams.h"

namespace pixolo {

// Answers null for a kind that has no text here, so a caller must test the result before using it.
const char* GIFFailureMessage(FailureKind kind) {
  using K = FailureKind;
  switch (kind) {
    case K::GIFPrematureEnd:
      return gifmsg::sPrematureEnd;
    case K::GIFBadSignature:
      return gifmsg::sBadSignature;
    case K::GIFUnknownBlockType:
      return gifmsg::sUnknownBlockType;
    case K::GIFBadExtensionIntroducer:
      return gifmsg::sBadExtensionIntroducer;
    case K::GIFUnknownExtension:
      return gifmsg::sUnknownExtension;
    case K::GIFBadTrailer:
      return gifmsg::sBadTrailer;
    case K::GIFBitBufferUnderrun:
      return gifmsg::sBitBufferUnderrun;
    case K::GIFCircularTableEntry:
      return gifmsg::sCircularTableEntry;
    case K::GIFExtensionLabelMismatch:
      return gifmsg::sExtensionLabelMismatch;
    case K::GIFBadAppBlockSize:
      return gifmsg::sBadAppBlockSize;
    case K::GIFInvalidData:
      return gifmsg::sInvalidData;
    case K::GIFUnsupportedVersion:
      return gifmsg::sUnsupportedVersion;
    case K::GIFColorNotInTable:
      return gifmsg::sColorNotInTable;
    case K::GIFInvalidStreamOperation:
      return gifmsg::sInvalidStreamOperation;
    case K::GIFInvalidColorIndex:
      return gifmsg::sInvalidColorIndex;
    case K::GIFColorTableOverflow:
      return gifmsg::sColorTableOverflow;
    case K::GIFColorTableEmpty:
      return gifmsg::sColorTableEmpty;
    case K::GIFBadPixelCoordinates:
      return gifmsg::sBadPixelCoordinates;
    case K::GIFImageEmpty:
      return gifmsg::sImageEmpty;
    case K::GIFWidthTooSmall:
      return gifmsg::sWidthTooSmall;
    case K::GIFHeightTooSmall:
      return gifmsg::sHeightTooSmall;
    case K::GIFNoColorTable:
      return gifmsg::sNoColorTable;
    case K::GIFUnsupportedObject:
      return gifmsg::sUnsupportedObject;
    case K::GIFClipboardStoreFailed:
      return gifmsg::sClipboardStoreFailed;
    case K::GIFUnsupportedPixelFormat:
      return gifmsg::sUnsupportedPixelFormat;
    case K::GIFInvalidDimensions:
      return gifmsg::sInvalidDimensions;
    case K::GIFDIBAllocationFailed:
      return gifmsg::sDIBAllocationFailed;
    case K::GIFNoDIB:
      return gifmsg::sNoDIB;
    // A kind added without its own case ends up here, and RaiseGIFError then uses its fallback
    // text.
    default:
      return nullptr;
  }
}

void RaiseGIFError(FailureKind kind) {
  const char* message = GIFFailureMessage(kind);
  // The exception carries the kind it was given even when the message falls back to the one for
  // invalid data.
  throw GIFException(kind, message != nullptr ? message : gifmsg::sInvalidData);
}

void ReadExact(TStream& stream, void* buffer, std::int64_t count) {
  // A count of 0 returns without touching the stream, so an empty buffer, whose pointer may be
  // null, is allowed.
  if (count <= 0) return;
  // Getting 2 bytes of 3 counts as a premature end; the stream is not moved back before the error
  // is raised.
  if (stream.Read(buffer, count) != count) RaiseGIFError(FailureKind::GIFPrematureEnd);
}

}  // namespace pixolo
