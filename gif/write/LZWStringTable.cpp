#include "gif/write/LZWStringTable.h"

#include "toolkit/Exceptions.h"

namespace pixolo {

namespace {

TLZWStringTable& ThreadTable() {
  thread_local std::unique_ptr<TLZWStringTable> table = std::make_unique<TLZWStringTable>();
  return *table;
}

}  // namespace

TLZWStringTable::TLease::TLease() : table_(&ThreadTable()) {
  if (table_->leased_) {
    own_ = std::make_unique<TLZWStringTable>();
    table_ = own_.get();
  }
  table_->leased_ = true;
}

TLZWStringTable::TLease::~TLease() {
  table_->leased_ = false;
}

TLZWStringTable::TLZWStringTable()
    // calloc: the pages are zero without being written, and only the rows of
    // the pixel values a picture has are ever touched.
    : entries_(
          static_cast<std::uint16_t*>(std::calloc(std::size_t{256} * kRowStride, sizeof(std::uint16_t)))) {
  if (entries_ == nullptr) throw EOutOfMemory();
  for (std::size_t pixel = 0; pixel < rows_.size(); ++pixel)
    rows_[pixel] = entries_.get() + pixel * kRowStride;
}

void TLZWStringTable::Clear(std::uint32_t firstFree, std::uint32_t nextFree) {
  std::uint16_t* entries = entries_.get();
  for (std::uint32_t code = firstFree; code < nextFree; ++code) entries[slotOfCode_[code]] = 0;
  ++clears_;
}

}  // namespace pixolo
