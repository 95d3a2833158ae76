// TMemoryBudget: how many bytes a family of allocations may hold together,
// for instance everything one picture allocates (its pixels, bitmaps, masks
// and drawing buffers). A request is checked before anything is allocated;
// one that would pass the limit fails at once with the toolkit's
// out-of-memory error, so a small damaged file cannot make the process ask
// for gigabytes, touch them, and only then fail.
//
// TMemoryCharge holds one granted request for the life of the memory it
// stands for and gives it back when it goes. A charge keeps its budget alive,
// so memory may outlive the owner that set the budget up (a painter that
// ends after its picture). Budgets are shared between threads: a painter's
// thread builds frame bitmaps while the window thread draws.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace pixolo {

class TMemoryBudget {
 public:
  explicit TMemoryBudget(std::int64_t limit) : limit_(limit) {}

  std::int64_t Limit() const { return limit_.load(std::memory_order_relaxed); }
  // Requests granted before stay granted when the limit is lowered.
  void SetLimit(std::int64_t limit) { limit_.store(limit, std::memory_order_relaxed); }
  std::int64_t InUse() const { return inUse_.load(std::memory_order_relaxed); }

  // Takes bytes from the budget, or raises EOutOfMemory and takes nothing.
  void Reserve(std::int64_t bytes);
  void Release(std::int64_t bytes) noexcept;

 private:
  std::atomic<std::int64_t> limit_;
  std::atomic<std::int64_t> inUse_{0};
};

using TMemoryBudgetHandle = std::shared_ptr<TMemoryBudget>;

class TMemoryCharge {
 public:
  TMemoryCharge() = default;
  // Reserves bytes of budget (none: nothing is counted); raises EOutOfMemory.
  TMemoryCharge(TMemoryBudgetHandle budget, std::int64_t bytes);
  ~TMemoryCharge() { Reset(); }
  TMemoryCharge(TMemoryCharge&& other) noexcept
      : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}
  TMemoryCharge& operator=(TMemoryCharge&& other) noexcept;
  TMemoryCharge(const TMemoryCharge&) = delete;
  TMemoryCharge& operator=(const TMemoryCharge&) = delete;

  // Gives the bytes back.
  void Reset() noexcept;
  std::int64_t Bytes() const { return bytes_; }

 private:
  TMemoryBudgetHandle budget_;
  std::int64_t bytes_ = 0;
};

}  // namespace pixolo
