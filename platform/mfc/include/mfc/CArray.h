// CArray: the MFC array of values, indexed from 0. Copy with Copy() (MFC arrays are not
// copy-constructible); an index out of range throws std::out_of_range.
#pragma once

#include <win32/types.h>

#include <stdexcept>
#include <vector>

// Keeps the elements in a std::vector behind a signed, MFC-style interface. Access to an existing
// element goes through Index(), which checks the bounds, while SetAtGrow and InsertAt accept
// positions past the end and fill the gap with default values. Pointers and references handed out
// by GetData, GetAt or ElementAt stop being valid once a growing call reallocates the vector.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  virtual ~CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_items.empty(); }
  // -1 when empty, so a loop up to and including this bound then runs zero times.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // Grows with default values or shrinks to the new size.
  void SetSize(INT_PTR size, INT_PTR = -1) { m_items.resize(size > 0 ? static_cast<size_t>(size) : 0); }
  // Leaves the capacity allocated; FreeExtra asks the vector to give it back.
  void RemoveAll() { m_items.clear(); }
  void FreeExtra() { m_items.shrink_to_fit(); }

  const TYPE& GetAt(INT_PTR i) const { return m_items.at(Index(i)); }
  TYPE& GetAt(INT_PTR i) { return m_items.at(Index(i)); }
  TYPE& ElementAt(INT_PTR i) { return m_items.at(Index(i)); }
  void SetAt(INT_PTR i, ARG_TYPE value) { m_items.at(Index(i)) = value; }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }

  // Index of the new element.
  INT_PTR Add(ARG_TYPE value) {
    m_items.push_back(value);
    return GetUpperBound();
  }
  // Grows the array as needed when setting past its end.
  void SetAtGrow(INT_PTR i, ARG_TYPE value) {
    if (i < 0) throw std::out_of_range("CArray index");
    if (static_cast<size_t>(i) >= m_items.size()) m_items.resize(static_cast<size_t>(i) + 1);
    m_items[static_cast<size_t>(i)] = value;
  }
  void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1) {
    if (i < 0) throw std::out_of_range("CArray index");
    // With 2 elements and i = 5, this first grows the array to 5, so one inserted value lands at
    // index 5 and the size becomes 6. The padding stays even when count is zero or less.
    if (static_cast<size_t>(i) > m_items.size()) m_items.resize(static_cast<size_t>(i));
    m_items.insert(m_items.begin() + i, count > 0 ? static_cast<size_t>(count) : 0, value);
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    // The start must be an existing element, even when count is 0.
    const size_t first = Index(i);
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // Checked before erasing, so a refused call changes nothing: of 5 elements, (3, 2) leaves 3
    // and (3, 3) throws.
    if (first + n > m_items.size()) throw std::out_of_range("CArray index");
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                  m_items.begin() + static_cast<std::ptrdiff_t>(first + n));
  }
  INT_PTR Append(const CArray& other) {
    // The old size is the index of the first appended element.
    const INT_PTR start = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return start;
  }
  void Copy(const CArray& other) {
    if (this != &other) m_items = other.m_items;
  }

 private:
  size_t Index(INT_PTR i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_items.size()) throw std::out_of_range("CArray index");
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> m_items;
};
