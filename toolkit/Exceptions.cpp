/*
 * Builds the toolkit's failures from the fixed message texts and throws them, so callers pass only
 * names, an index or an error code. The file raisers fill in the message first and attach the file
 * name before throwing, because handlers read FileName() rather than the text.
 */
#include "toolkit/Exceptions.h"

#include <cerrno>
#include <cstring>

#include "toolkit/Messages.h"

namespace pixolo {

EAbort::EAbort() : ExceptionOf(msg::SOperationAborted) {}
EOutOfMemory::EOutOfMemory() : ExceptionOf(msg::SOutOfMemory) {}
EInvalidCast::EInvalidCast() : ExceptionOf(msg::SInvalidCast) {}

void RaiseAssignError(const std::string& sourceName, const std::string& destName) {
  // Passes its own kind, since the class default ConvertError would not tell a failed assignment
  // from other conversions.
  throw EConvertError(FailureKind::AssignFailed,
                      Format(msg::SAssignError, sourceName.c_str(), destName.c_str()));
}

void RaiseFileOpenError(const std::string& fileName) {
  EFOpenError failure(Format(msg::SFOpenError, fileName.c_str()));
  failure.SetFileName(fileName);
  throw failure;
}

void RaiseFileCreateError(const std::string& fileName) {
  EFCreateError failure(Format(msg::SFCreateError, fileName.c_str()));
  failure.SetFileName(fileName);
  throw failure;
}

namespace {

// Returns a std::string so that strerror's text is copied out of a buffer later calls may
// overwrite.
std::string WriteFailureCause(int error) {
  switch (error) {
    case ENOSPC:
      return msg::SDiskFull;
    case EDQUOT:
      return msg::SQuotaExceeded;
    case EACCES:
    case EPERM:
      return msg::SAccessDenied;
    case EROFS:
      return msg::SReadOnlyFileSystem;
    case EFBIG:
      return msg::SFileTooLarge;
    case EIO:
      return msg::SDeviceError;
    default:
      return std::strerror(error);
  }
}

}  // namespace

void RaiseFileWriteError(const std::string& fileName, int error) {
  EWriteError failure(Format(msg::SFWriteError, fileName.c_str(), WriteFailureCause(error).c_str()));
  failure.SetFileName(fileName);
  throw failure;
}

void RaiseListIndexError(long index) {
  // Format hands its arguments to snprintf, where %d must receive an int, not a long.
  throw EListError(Format(msg::SListIndexError, static_cast<int>(index)));
}

}  // namespace pixolo
