// Root object, persistent objects with Assign/AssignTo, and the locked list.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "toolkit/Exceptions.h"

namespace pixolo {

class TFiler;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name without namespace, e.g. "TBitmap"; used in messages.
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// The class-testing cast: a pointer of the wrong class raises EInvalidCast.
template <class To, class From>
To& CheckedCast(From* object) {
  auto* result = dynamic_cast<To*>(object);
  if (result == nullptr) throw EInvalidCast();
  return *result;
}

class TPersistent : public TObject {
 public:
  // Copies Source into this object. The base asks Source to do it (AssignTo)
  // and fails with the assignment error when neither side knows how.
  virtual void Assign(const TPersistent* source);
  // Names the properties the object keeps in a form stream (Filer.h); the
  // base keeps none.
  virtual void DefineProperties(TFiler& filer);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

// A list guarded by a re-entrant lock: the window thread may take it again
// while it already holds it.
template <class T>
class TThreadList {
 public:
  class Locked {
   public:
    explicit Locked(TThreadList& owner) : guard_(owner.mutex_), items_(owner.items_) {}
    std::vector<T>& operator*() { return items_; }
    std::vector<T>* operator->() { return &items_; }

   private:
    std::unique_lock<std::recursive_mutex> guard_;
    std::vector<T>& items_;
  };

  Locked LockList() { return Locked(*this); }
  std::recursive_mutex& Mutex() { return mutex_; }

  void Add(const T& item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
  }
  void Remove(const T& item) {
    std::lock_guard lock(mutex_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (*it == item) {
        items_.erase(it);
        return;
      }
    }
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  std::recursive_mutex mutex_;
  std::vector<T> items_;
};

}  // namespace pixolo
