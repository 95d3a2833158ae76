// The toolkit's exception family. Every failure the viewer shows is one of
// these; EAbort is the silent one that error boxes skip. Each carries its
// fixed message and a FailureKind to compare instead of the text. Exceptions
// can be cloned and re-thrown as their own class, so a failure caught on one
// thread can be carried to another.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "toolkit/FailureKind.h"

namespace pixolo {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  Exception(FailureKind kind, std::string message) : message_(std::move(message)), kind_(kind) {}

  const std::string& Message() const noexcept { return message_; }
  FailureKind Kind() const noexcept { return kind_; }
  // The file the failure is about, when its raiser knows one (the message
  // then names it already); empty otherwise. Callers that add context ask
  // this, never the text.
  const std::string& FileName() const noexcept { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  const char* what() const noexcept override { return message_.c_str(); }

  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
  [[noreturn]] virtual void Rethrow() const { throw *this; }

 private:
  std::string message_;
  FailureKind kind_ = FailureKind::Unspecified;
  std::string fileName_;
};

// Declares a member of the family with the cloning it needs and the kind a
// failure of that class has unless the raiser names a more precise one; a
// class template instead of a macro keeps every class a real, named type.
template <class Self, class Base, FailureKind ClassKind>
class ExceptionOf : public Base {
 public:
  explicit ExceptionOf(std::string message) : Base(ClassKind, std::move(message)) {}
  ExceptionOf(FailureKind kind, std::string message) : Base(kind, std::move(message)) {}
  std::unique_ptr<Exception> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  [[noreturn]] void Rethrow() const override { throw static_cast<const Self&>(*this); }
};

class EAbort : public ExceptionOf<EAbort, Exception, FailureKind::Aborted> {
 public:
  EAbort();
  using ExceptionOf::ExceptionOf;
};
class EInvalidGraphic : public ExceptionOf<EInvalidGraphic, Exception, FailureKind::InvalidGraphic> {
  using ExceptionOf::ExceptionOf;
};
class EInvalidGraphicOperation
    : public ExceptionOf<EInvalidGraphicOperation, Exception, FailureKind::InvalidGraphicOperation> {
  using ExceptionOf::ExceptionOf;
};
class EOutOfResources : public ExceptionOf<EOutOfResources, Exception, FailureKind::OutOfResources> {
  using ExceptionOf::ExceptionOf;
};
class EOutOfMemory : public ExceptionOf<EOutOfMemory, Exception, FailureKind::OutOfMemory> {
 public:
  EOutOfMemory();
  using ExceptionOf::ExceptionOf;
};
class EListError : public ExceptionOf<EListError, Exception, FailureKind::ListIndex> {
  using ExceptionOf::ExceptionOf;
};
class EInvalidCast : public ExceptionOf<EInvalidCast, Exception, FailureKind::InvalidCast> {
 public:
  EInvalidCast();
  using ExceptionOf::ExceptionOf;
};
class EConvertError : public ExceptionOf<EConvertError, Exception, FailureKind::ConvertError> {
  using ExceptionOf::ExceptionOf;
};
class EStreamError : public ExceptionOf<EStreamError, Exception, FailureKind::StreamError> {
  using ExceptionOf::ExceptionOf;
};
class EReadError : public ExceptionOf<EReadError, EStreamError, FailureKind::StreamRead> {
  using ExceptionOf::ExceptionOf;
};
class EWriteError : public ExceptionOf<EWriteError, EStreamError, FailureKind::StreamWrite> {
  using ExceptionOf::ExceptionOf;
};
class EFOpenError : public ExceptionOf<EFOpenError, EStreamError, FailureKind::FileOpen> {
  using ExceptionOf::ExceptionOf;
};
class EFCreateError : public ExceptionOf<EFCreateError, EStreamError, FailureKind::FileCreate> {
  using ExceptionOf::ExceptionOf;
};
class EClipboardException
    : public ExceptionOf<EClipboardException, Exception, FailureKind::ClipboardFailure> {
  using ExceptionOf::ExceptionOf;
};
class EJPEG : public ExceptionOf<EJPEG, EInvalidGraphic, FailureKind::JPEGError> {
  using ExceptionOf::ExceptionOf;
};

// printf-style formatting of the fixed message templates (only %s and %d are used).
template <class... Args>
std::string Format(const char* pattern, Args... args) {
  const int length = std::snprintf(nullptr, 0, pattern, args...);
  if (length <= 0) return pattern;
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, args...);
  return text;
}

// The assignment failure of TPersistent: "<source> kann nicht zu  <dest> zugewiesen werden".
[[noreturn]] void RaiseAssignError(const std::string& sourceName, const std::string& destName);

// A file that cannot be opened ("Datei %s kann nicht geöffnet werden") or
// created ("Datei %s kann nicht erstellt werden"), with the file as the
// failure's FileName.
[[noreturn]] void RaiseFileOpenError(const std::string& fileName);
[[noreturn]] void RaiseFileCreateError(const std::string& fileName);
// Writing to a file failed with errno error: "Datei %s kann nicht geschrieben
// werden: CAUSE" (disk full, access denied, ...), an EWriteError with the
// file as its FileName.
[[noreturn]] void RaiseFileWriteError(const std::string& fileName, int error);

// The list index failure shared by every owned list.
[[noreturn]] void RaiseListIndexError(long index);

}  // namespace pixolo
