// Reference-count base of the data-tree nodes: a new object carries its creator's
// reference; the last Release deletes it, outside the lock.
#pragma once
#include <cstdint>
#include <mutex>

class XB_ObjectCounter {
 public:
  XB_ObjectCounter() = default;
  // A copy starts with its own count of 1 and its own lock.
  XB_ObjectCounter(const XB_ObjectCounter&) {}
  XB_ObjectCounter& operator=(const XB_ObjectCounter&) { return *this; }
  virtual ~XB_ObjectCounter() = default;

  void AddRef();
  // Out of line: the deletion goes through the virtual destructor of whatever class the
  // object is, also when the counter is not its first base.
  void Release();
  // The number of holders, read under the lock (another thread may change it at once).
  int32_t GetRefCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
  }

 private:
  int32_t m_count = 1;
  mutable std::mutex m_lock;
};
