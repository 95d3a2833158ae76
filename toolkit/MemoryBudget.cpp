/*
 * Counts granted bytes in one atomic total; a charge takes its share on construction and returns
 * it once, on reset, reassignment or destruction.
 */
#include "toolkit/MemoryBudget.h"

#include "toolkit/Exceptions.h"

namespace pixolo {

void TMemoryBudget::Reserve(std::int64_t bytes) {
  if (bytes < 0) throw EOutOfMemory();
  std::int64_t used = inUse_.load(std::memory_order_relaxed);
  // A failed exchange reloads used, so the limit is tested again against the new total. With a
  // limit of 100 and 70 in use, 40 exceeds the remaining 30 and throws.
  do {
    // Written as a difference: used + bytes could overflow for absurd sizes.
    if (bytes > Limit() - used) throw EOutOfMemory();
  } while (!inUse_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
}

void TMemoryBudget::Release(std::int64_t bytes) noexcept {
  inUse_.fetch_sub(bytes, std::memory_order_relaxed);
}

TMemoryCharge::TMemoryCharge(TMemoryBudgetHandle budget, std::int64_t bytes) {
  if (budget == nullptr || bytes == 0) return;
  budget->Reserve(bytes);
  budget_ = std::move(budget);
  bytes_ = bytes;
}

TMemoryCharge& TMemoryCharge::operator=(TMemoryCharge&& other) noexcept {
  if (this != &other) {
    // The bytes held so far go back first, or they would stay counted for good.
    Reset();
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void TMemoryCharge::Reset() noexcept {
  if (budget_ != nullptr) budget_->Release(bytes_);
  budget_.reset();
  bytes_ = 0;
}

}  // namespace pixolo
