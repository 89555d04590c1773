/*
 * Keeps the runtime class records in a linked list and answers questions of kind and creation from
 * them. Each AFX_CLASSINIT object pushes its record at the head under a lock, and lookup by name
 * walks the list under the same lock. Kind tests do not use the list; they follow the base class
 * functions from record to record.
 */
#include <mfc/CObject.h>

#include <cstring>
#include <mutex>

namespace {
// Lock and list head are function statics, built on first use, so AFX_CLASSINIT objects in other
// sources can register during static initialisation in any order.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
CRuntimeClass*& FirstClass() {
  static CRuntimeClass* first = nullptr;
  return first;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static const AFX_CLASSINIT initCObject(&CObject::classCObject);

CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// A class counts as derived from itself. A null base gives FALSE, because the loop ends before c
// becomes null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  newClass->m_pNextClass = FirstClass();
  FirstClass() = newClass;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (CRuntimeClass* c = FirstClass(); c; c = c->m_pNextClass) {
    if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
  }
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
  CRuntimeClass* c = FromName(className);
  return c ? c->CreateObject() : nullptr;
}

CObject* AfxDynamicDownCast(CRuntimeClass* cls, CObject* object) {
  return object && object->IsKindOf(cls) ? object : nullptr;
}
