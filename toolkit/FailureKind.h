// What went wrong, as a value code can compare. Every failure of the toolkit
// and of the GIF library carries one beside its fixed message: callers branch
// on the kind and show the message, so a text can never be the only way to
// tell two failures apart.
//
// One enumeration for all layers keeps a failure comparable wherever it is
// caught (the viewer's error box, the command-line tool, a painter carrying a
// failure back to the window thread) without knowing which layer raised it.
#pragma once

#include <cstdint>

namespace pixolo {

enum class FailureKind : std::uint8_t {
  // No kind of its own: usage errors of tools, failures made up by callers.
  Unspecified,

  // The toolkit.
  Aborted,
  OutOfMemory,
  OutOfResources,
  InvalidGraphic,
  InvalidBitmap,
  InvalidPNG,
  InvalidIcon,
  InvalidSVG,
  SVGTimeLimit,
  SVGHelperMissing,
  InvalidWebP,
  InvalidTIFF,
  InvalidGraphicOperation,
  ScanLineRange,
  UnknownExtension,
  UnknownClipboardFormat,
  ClipboardFailure,
  AssignFailed,
  ConvertError,
  ListIndex,
  InvalidCast,
  StreamError,
  StreamRead,
  StreamWrite,
  FileOpen,
  FileCreate,
  JPEGError,
  JPEGTooManyScans,
  UnknownProperty,
  InvalidPropertyValue,
  ClassNotFound,

  // Reading a GIF stream.
  GIFPrematureEnd,
  GIFBadSignature,
  GIFUnknownBlockType,
  GIFBadExtensionIntroducer,
  GIFUnknownExtension,
  GIFBadTrailer,
  GIFBitBufferUnderrun,
  GIFCircularTableEntry,
  GIFExtensionLabelMismatch,
  GIFBadAppBlockSize,
  GIFInvalidData,

  // Writing a GIF stream.
  GIFUnsupportedVersion,
  GIFColorNotInTable,
  GIFInvalidStreamOperation,

  // Colour tables.
  GIFInvalidColorIndex,
  GIFColorTableOverflow,
  GIFColorTableEmpty,

  // Frames and the picture.
  GIFBadPixelCoordinates,
  GIFImageEmpty,
  GIFWidthTooSmall,
  GIFHeightTooSmall,
  GIFNoColorTable,
  GIFUnsupportedObject,
  GIFClipboardStoreFailed,

  // Frame bitmaps.
  GIFUnsupportedPixelFormat,
  GIFInvalidDimensions,
  GIFDIBAllocationFailed,
  GIFNoDIB,
};

}  // namespace pixolo
