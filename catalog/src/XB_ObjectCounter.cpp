/*
 * Counts references under a mutex; the final Release deletes the object after unlocking.
 */
#include <catalog/XB_ObjectCounter.h>

void XB_ObjectCounter::AddRef() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_count;
}

void XB_ObjectCounter::Release() {
  bool last;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    last = --m_count == 0;
  }
  // The guard is already gone here, since m_lock dies with the object.
  if (last) delete this;
}
