// The LZW encoder's string table: (prefix code, pixel) -> code, indexed
// directly, so that finding the longest string is one load per pixel.
//
// Each pixel value has a row of 4096 entries, one per prefix code. An entry
// holds the code of prefix + pixel less pixel, which is never zero (codes in
// the table are never below 6, pixels below 256); zero means no string. The
// encoder can then take the entry as it is for the next lookup's index and
// put the pixel into the row's address. Rows are a cache line longer than
// 4096 entries, so that the rows of nearby pixel values do not compete for
// the same cache sets. The 2 MB are allocated once per thread and start out
// zero; starting over after a clear code undoes only the entries made since
// the last one, at most 4096.
//
// Beside the table the encoder keeps run chains: for each pixel value v, the
// codes of v, vv, vvv ... as far as the table holds them and runs have needed
// them, so that a long run of one colour is coded without a lookup per pixel.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace pixolo {

class TLZWStringTable {
 public:
  static constexpr std::uint32_t kCodes = 4096;
  static constexpr std::uint32_t kRowStride = kCodes + 32;

  // A table for this thread's encoder, given back when the lease ends. A
  // thread that encodes again while it encodes (a stream writing a GIF of its
  // own) gets a table of its own.
  class TLease {
   public:
    TLease();
    ~TLease();
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TLZWStringTable& operator*() const { return *table_; }
    TLZWStringTable* operator->() const { return table_; }

   private:
    TLZWStringTable* table_;
    std::unique_ptr<TLZWStringTable> own_;
  };

  // The codes of runs of one value: Codes[k] is the code of k copies of it,
  // for k = 1 to Longest, all of them in the table.
  struct TRunChain {
    std::array<std::uint16_t, kCodes + 1> Codes;
    std::uint32_t Longest;
  };

  TLZWStringTable();

  static std::uint32_t Slot(std::uint32_t prefix, std::uint32_t pixel) { return pixel * kRowStride + prefix; }
  // The entry for code in the row of pixel, and back.
  static std::uint16_t EntryOf(std::uint32_t code, std::uint32_t pixel) {
    return static_cast<std::uint16_t>(code - pixel);
  }
  static std::uint32_t CodeOf(std::uint32_t entry, std::uint32_t pixel) { return entry + pixel; }
  // Zero, or the entry of the string prefix + pixel.
  std::uint16_t* Entries() { return entries_.get(); }
  std::uint32_t* SlotOfCode() { return slotOfCode_.data(); }
  // Per pixel value, the start of its row in Entries.
  const std::uint16_t* const* Rows() const { return rows_.data(); }
  // Adds the string in slot, of the row of pixel, as code.
  void Store(std::uint32_t slot, std::uint32_t pixel, std::uint32_t code) {
    entries_.get()[slot] = EntryOf(code, pixel);
    slotOfCode_[code] = slot;
  }
  // Takes out the codes firstFree .. nextFree - 1, and forgets the run chains.
  void Clear(std::uint32_t firstFree, std::uint32_t nextFree);

  // The run chain of value, with at least the code of the value itself.
  TRunChain& ChainOf(std::uint8_t value) {
    TRunChain& chain = chains_[value];
    if (chainClear_[value] != clears_) {
      chainClear_[value] = clears_;
      chain.Codes[1] = value;
      chain.Longest = 1;
    }
    return chain;
  }

 private:
  struct FreeDeleter {
    void operator()(std::uint16_t* p) const { std::free(p); }
  };

  std::unique_ptr<std::uint16_t, FreeDeleter> entries_;
  std::array<const std::uint16_t*, 256> rows_;
  // Where each code of the table stands in entries_.
  std::array<std::uint32_t, kCodes> slotOfCode_{};
  // Only the start of a chain is ever written: 2 MB of address space, a
  // few pages of memory.
  std::array<TRunChain, 256> chains_;
  // Counts clears; a chain made before the last clear is stale.
  std::uint64_t clears_ = 1;
  std::array<std::uint64_t, 256> chainClear_{};
  bool leased_ = false;
};

}  // namespace pixolo
