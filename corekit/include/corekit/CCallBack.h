// Holders of a plain function pointer (with or without a user pointer) that let a lower
// library call back into a higher one without knowing its classes. A holder owns
// neither the function nor the user pointer.
#pragma once

namespace VARN_Utils {

class CCallBack {
 public:
  using Function = void (*)();
  CCallBack() = default;
  CCallBack(const CCallBack&) = default;
  CCallBack& operator=(const CCallBack&) = default;
  virtual ~CCallBack() { m_pFunction = nullptr; }

  void setCallback(Function f) { m_pFunction = f; }
  Function getCallback() const { return m_pFunction; }
  bool isCallback() const { return m_pFunction != nullptr; }
  void call() const {
    if (m_pFunction) m_pFunction();
  }

 private:
  Function m_pFunction = nullptr;
};

class CCallBackHandle {
 public:
  using Function = void (*)(void* user);
  CCallBackHandle() = default;
  CCallBackHandle(const CCallBackHandle&) = default;
  CCallBackHandle& operator=(const CCallBackHandle&) = default;
  virtual ~CCallBackHandle() {
    m_pFunction = nullptr;
    m_pUser = nullptr;
  }

  void setCallback(Function f, void* user) {
    m_pFunction = f;
    m_pUser = user;
  }
  Function getCallback() const { return m_pFunction; }
  bool isCallback() const { return m_pFunction != nullptr; }
  void call() const {
    if (m_pFunction) m_pFunction(m_pUser);
  }

 private:
  Function m_pFunction = nullptr;
  void* m_pUser = nullptr;
};

class CBCallBackHandleIntIntStr {
 public:
  using Function = bool (*)(void* user, int, int, const char*);
  CBCallBackHandleIntIntStr() = default;
  CBCallBackHandleIntIntStr(const CBCallBackHandleIntIntStr&) = default;
  CBCallBackHandleIntIntStr& operator=(const CBCallBackHandleIntIntStr&) = default;
  virtual ~CBCallBackHandleIntIntStr() {
    m_pFunction = nullptr;
    m_pUser = nullptr;
  }

  void setCallback(Function f, void* user) {
    m_pFunction = f;
    m_pUser = user;
  }
  Function getCallback() const { return m_pFunction; }
  bool isCallback() const { return m_pFunction != nullptr; }
  // The function's answer; false when none is set.
  bool call(int a, int b, const char* text) const { return m_pFunction ? m_pFunction(m_pUser, a, b, text) : false; }

 private:
  Function m_pFunction = nullptr;
  void* m_pUser = nullptr;
};

class CBCallBackHandleStr {
 public:
  using Function = bool (*)(void* user, const char*);
  CBCallBackHandleStr() = default;
  CBCallBackHandleStr(const CBCallBackHandleStr&) = default;
  CBCallBackHandleStr& operator=(const CBCallBackHandleStr&) = default;
  virtual ~CBCallBackHandleStr() {
    m_pFunction = nullptr;
    m_pUser = nullptr;
  }

  void setCallback(Function f, void* user) {
    m_pFunction = f;
    m_pUser = user;
  }
  Function getCallback() const { return m_pFunction; }
  bool isCallback() const { return m_pFunction != nullptr; }
  // The function's answer; false when none is set.
  bool call(const char* text) const { return m_pFunction ? m_pFunction(m_pUser, text) : false; }

 private:
  Function m_pFunction = nullptr;
  void* m_pUser = nullptr;
};

}  // namespace VARN_Utils
