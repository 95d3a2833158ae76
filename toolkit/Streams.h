// Byte streams: the abstract TStream, an owning memory stream, a read-only
// view over memory somebody else owns, and file streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "toolkit/Classes.h"

namespace pixolo {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  // Reads up to count bytes; returns how many arrived (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t newSize);

  // All of the stream's bytes as one read-only view, where it has them in
  // memory; empty where it has none (the default): then read it through Read.
  // The view stays valid until the stream is changed (written, resized,
  // pointed elsewhere or destroyed), and Position indexes into it: the next
  // Read would deliver the bytes from view[Position()] on (none from a
  // Position at or past its end). A reader that takes bytes straight from the
  // view sets Position itself to where its reading stopped.
  virtual std::span<const std::uint8_t> ContiguousBytes();

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // All-or-nothing forms: a short read or write raises EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from source (count 0: the whole source from its start).
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// The bytes from the stream's position to its end (readers of formats that
// take a whole file at once).
std::vector<std::uint8_t> ReadRest(TStream& stream);

// Memory that the stream does not own (a file already in memory, a fuzz input).
class TCustomMemoryStream : public TStream {
 public:
  TCustomMemoryStream() = default;
  explicit TCustomMemoryStream(std::span<const std::uint8_t> data) { SetPointer(data); }

  void SetPointer(std::span<const std::uint8_t> data);
  const std::uint8_t* Memory() const { return memory_; }

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return size_; }
  // The memory the stream reads: from SetPointer, or a TMemoryStream's own.
  std::span<const std::uint8_t> ContiguousBytes() override {
    return {memory_, static_cast<std::size_t>(size_)};
  }

 protected:
  const std::uint8_t* memory_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;

  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void SetSize(std::int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& dest);
  void SaveToFile(const std::string& fileName);

  std::uint8_t* Memory() { return storage_.data(); }
  std::span<const std::uint8_t> Bytes() const { return {storage_.data(), static_cast<std::size_t>(size_)}; }

 private:
  void Reserve(std::int64_t capacity);
  std::vector<std::uint8_t> storage_;
};

// File open modes. fmOpenRead | fmShareDenyWrite is how pictures are opened:
// others may read the file but not change it meanwhile (advisory on Linux).
enum TFileMode : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyWrite = 0x0020,
  fmCreate = 0xFF00,
};

class TFileStream : public TStream {
 public:
  // Raises EFOpenError ("Datei %s kann nicht geöffnet werden") or EFCreateError.
  TFileStream(const std::string& fileName, unsigned mode);
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // A write the system refuses (disk full, quota, access, ...) raises
  // EWriteError naming the file and the cause (RaiseFileWriteError).
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t newSize) override;
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  int fd_ = -1;
};

}  // namespace pixolo
