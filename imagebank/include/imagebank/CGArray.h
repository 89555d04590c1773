// The library's owning array of pointers: a framework pointer array that deletes its items
// in Free (and on destruction) while its free-resource flag is set.
#pragma once

#include <mfc/CArray.h>

template <class T>
class CGArray : public CArray<T*, T*> {
 public:
  CGArray() = default;
  CGArray(const CGArray&) = delete;
  CGArray& operator=(const CGArray&) = delete;
  virtual ~CGArray() { Free(); }

  void SetFreeResource(bool free) { m_bFreeResource = free; }
  // Deletes every item when owning, then empties the array.
  void Free() {
    if (m_bFreeResource)
      for (INT_PTR i = 0; i < this->GetSize(); ++i) delete this->GetAt(i);
    this->RemoveAll();
  }
  // Appends a new copy of each item of other, stopping at its first null item.
  void CopyArray(const CGArray& other) {
    for (INT_PTR i = 0; i < other.GetSize(); ++i) {
      const T* item = other.GetAt(i);
      if (!item) break;
      this->Add(new T(*item));
    }
  }
  // A new owning array with copies of the items; the caller deletes it.
  CGArray* Clone() const {
    CGArray* copy = new CGArray();
    copy->CopyArray(*this);
    return copy;
  }

 protected:
  bool m_bFreeResource = true;
};
