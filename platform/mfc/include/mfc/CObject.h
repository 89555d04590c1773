// CObject and CRuntimeClass: the framework's root class with run-time class information.
// A class that declares DECLARE_DYNAMIC (or DECLARE_DYNCREATE, which adds creation by
// class, as the document template does for frames, views and documents) answers its
// CRuntimeClass through GetRuntimeClass; IsKindOf walks the chain of base classes.
// Classes registered by IMPLEMENT_* are found by name.
#pragma once

#include <win32/types.h>

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;                          // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();         // null: no dynamic creation
  CRuntimeClass* (*m_pfnGetBaseClass)();   // null for CObject
  CRuntimeClass* m_pNextClass;             // list of registered classes

  // A new object of the class, or null when the class cannot be created dynamically.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // The registered class of that name, or null.
  static CRuntimeClass* FromName(LPCSTR className);
  static CObject* CreateObject(LPCSTR className);
};

// Registers a class at load time (made by IMPLEMENT_DYNAMIC and friends).
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* newClass);
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;
  static CRuntimeClass* GetThisClass();

 protected:
  CObject() = default;

 public:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)          \
 public:                                     \
  static CRuntimeClass class##class_name;    \
  static CRuntimeClass* GetThisClass();      \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                         \
  CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }              \
  CRuntimeClass class_name::class##class_name = {#class_name,     sizeof(class class_name), wSchema, \
                                                 pfnNew,          &base_class_name::GetThisClass,   \
                                                 nullptr};                                          \
  static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                    \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)          \
  CObject* class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The object as a pointer to the class when it is one (or derives from it), else null.
CObject* AfxDynamicDownCast(CRuntimeClass* cls, CObject* object);
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
