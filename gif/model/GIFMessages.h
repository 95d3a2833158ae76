// The fixed English texts of the GIF classes' errors, warnings and progress
// reports. Callers and tests compare them literally, so each lives here once.
#pragma once

namespace pixolo::gifmsg {

// Reading the stream.
inline constexpr const char* sPrematureEnd = "Premature end of data";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
// A warning, not an error: the frame loop stops at the unexpected byte and the picture keeps the
// frames read before it.
inline constexpr const char* sUnknownBlockType = "Unknown GIF block type";
// Also only a warning. The extension run puts the byte back and ends, so the frame goes on reading
// from that same byte.
inline constexpr const char* sBadExtensionIntroducer = "Invalid extension introducer";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
// Sent in two cases: once after a frame has enlarged a screen that already had a size, and when a
// frame read with a zero side takes the screen's size instead.
inline constexpr const char* sExceedsScreen = "Image exceeds Logical Screen size";
inline constexpr const char* sBadTrailer = "Invalid Image trailer";
inline constexpr const char* sBitBufferUnderrun = "Decoder bit buffer under-run";
inline constexpr const char* sCircularTableEntry = "Circular decoder table entry";
inline constexpr const char* sExtensionLabelMismatch =
    "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sBadAppBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* sInvalidData = "Invalid GIF data";

// Writing.
inline constexpr const char* sUnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* sColorNotInTable = "Color not in color table";
inline constexpr const char* sInvalidStreamOperation = "Invalid stream operation";

// Colour tables.
inline constexpr const char* sInvalidColorIndex = "Invalid color index";
inline constexpr const char* sColorTableOverflow = "Color table overflow";
inline constexpr const char* sColorTableEmpty = "Color table is empty";

// Frames and the picture.
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sImageEmpty = "Image is empty";
// Reported just before the screen is widened to fit, so the frame is kept whole. A screen whose
// width is still 0 takes its width from the frame without this warning.
inline constexpr const char* sWidthTooSmall = "Image width too small for contained frames";
// Height is tested apart from width, so one frame can cause both warnings, followed by a single
// sExceedsScreen.
inline constexpr const char* sHeightTooSmall = "Image height too small for contained frames";
inline constexpr const char* sNoColorTable = "No global or local color table defined";
inline constexpr const char* sUnsupportedObject = "Object type not supported for operation";
inline constexpr const char* sClipboardStoreFailed = "Failed to store GIF on clipboard";

// Frame bitmaps.
inline constexpr const char* sUnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sInvalidDimensions = "Invalid image dimensions";
inline constexpr const char* sDIBAllocationFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* sNoDIB = "Image has no DIB";

// Progress messages.
inline constexpr const char* sLoading = "Loading...";
// Goes out after each frame is written, with the share done: the first of four frames reports 25
// percent.
inline constexpr const char* sSaving = "Saving...";

}  // namespace pixolo::gifmsg
