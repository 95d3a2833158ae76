/*
 * Implements the stream base class and its memory and file versions. The base builds sizes,
 * exact-length transfers and copies on the virtual Read, Write and Seek, which may transfer less
 * than asked; ReadBuffer and WriteBuffer turn a short count into an exception. Memory streams work
 * on a pointer, size and position that TMemoryStream keeps in step with its own growing storage,
 * while TFileStream wraps a POSIX descriptor that it closes on destruction.
 */
#include "toolkit/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "toolkit/Messages.h"

namespace pixolo {

// Finds the size by seeking to the end and back, so the position is the same afterwards.
std::int64_t TStream::Size() {
  const std::int64_t here = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return end;
}

std::span<const std::uint8_t> TStream::ContiguousBytes() {
  return {};
}

void TStream::SetSize(std::int64_t) {
  throw EStreamError(FailureKind::StreamWrite, msg::SWriteError);
}

// On a short read the exception comes after the bytes that did arrive were stored and the position
// moved.
void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError(msg::SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(msg::SWriteError);
}

// A count of 0 means the whole source from its start; any other count copies from where the source
// stands. 150000 bytes go over as 65536, 65536 and 18928.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr std::int64_t kChunk = 64 * 1024;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
  std::int64_t left = count;
  while (left > 0) {
    const std::int64_t n = std::min(left, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// --- TCustomMemoryStream -----------------------------------------------------

void TCustomMemoryStream::SetPointer(std::span<const std::uint8_t> data) {
  memory_ = data.data();
  size_ = static_cast<std::int64_t>(data.size());
  position_ = 0;
}

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
  // Seek may leave the position past the end, hence >= rather than ==.
  if (count <= 0 || position_ >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

// Taking 0 bytes makes WriteBuffer raise EWriteError for any positive count.
std::int64_t TCustomMemoryStream::Write(const void*, std::int64_t) {
  return 0;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = position_;
  if (origin == TSeekOrigin::soEnd) base = size_;
  // Clamped at the start only; a position past the end is allowed.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

// --- TMemoryStream -----------------------------------------------------------

void TMemoryStream::Reserve(std::int64_t capacity) {
  if (capacity <= static_cast<std::int64_t>(storage_.size())) return;
  // Growing by half keeps many small writes from copying the data each time: with 100 bytes
  // stored, a need for 101 gives 214.
  const auto grown =
      std::max<std::int64_t>(capacity, static_cast<std::int64_t>(storage_.size()) * 3 / 2 + 64);
  storage_.resize(static_cast<std::size_t>(grown));
  // resize may move the block, and the inherited Read goes through memory_.
  memory_ = storage_.data();
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = position_ + count;
  Reserve(end);
  std::memcpy(storage_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  // Overwriting bytes in the middle leaves the size alone; only writing past the end raises it.
  size_ = std::max(size_, end);
  return count;
}

// Shrinking keeps the storage for later writes and pulls the position back to the new end.
void TMemoryStream::SetSize(std::int64_t newSize) {
  Reserve(newSize);
  size_ = std::max<std::int64_t>(0, newSize);
  position_ = std::min(position_, size_);
}

void TMemoryStream::Clear() {
  storage_.clear();
  storage_.shrink_to_fit();
  memory_ = nullptr;
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t count = source.Size();
  SetSize(count);
  if (count > 0) source.ReadBuffer(storage_.data(), count);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) {
  // Writes everything from the first byte, whatever the position, and leaves the position
  // unchanged.
  if (size_ > 0) dest.WriteBuffer(storage_.data(), size_);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// --- TFileStream -------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
  // fmCreate is compared as a whole value, before the low two bits are read as an access mode.
  if (mode == fmCreate) {
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) RaiseFileCreateError(fileName);
    return;
  }
  const unsigned access = mode & 0x3;
  const int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
  struct stat info {};
  // Opening a directory read-only succeeds on POSIX systems, so it is turned away here and
  // reported as a failed open.
  if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) RaiseFileOpenError(fileName);
  // Share-deny-write: a shared lock keeps cooperating writers out while we read.
  if (mode & fmShareDenyWrite) (void)::flock(fd_, LOCK_SH | LOCK_NB);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  // One read call may deliver less than asked, so the loop goes on until the count is met, the
  // file ends or an error stops it; a signal's interruption is just retried.
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // The system says why: a full disk is worth saying as such.
    if (n < 0) RaiseFileWriteError(fileName_, errno);
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t result = ::lseek(fd_, offset, whence);
  // A seek to before the start fails with -1 and leaves the position where it was, whereas memory
  // streams clamp to 0.
  return result < 0 ? -1 : result;
}

// Asks the descriptor directly, so unlike the base version it never moves the position.
std::int64_t TFileStream::Size() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return 0;
  return info.st_size;
}

void TFileStream::SetSize(std::int64_t newSize) {
  // The file position stays put even when the file becomes shorter than it, unlike in
  // TMemoryStream.
  if (::ftruncate(fd_, newSize) != 0) RaiseFileWriteError(fileName_, errno);
}

std::vector<std::uint8_t> ReadRest(TStream& stream) {
  // Negative when the stream stands past its end; the clamp below then gives an empty result.
  const std::int64_t size = stream.Size() - stream.Position();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  stream.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  return data;
}

}  // namespace pixolo
