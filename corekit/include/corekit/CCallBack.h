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

// The common part of the holders with a user pointer: the function and the pointer
// passed to it first.
template <class F>
class CUserCallBackHolder {
 public:
  using Function = F;
  CUserCallBackHolder() = default;
  CUserCallBackHolder(const CUserCallBackHolder&) = default;
  CUserCallBackHolder& operator=(const CUserCallBackHolder&) = default;
  virtual ~CUserCallBackHolder() {
    m_pFunction = nullptr;
    m_pUser = nullptr;
  }

  void setCallback(Function f, void* user) {
    m_pFunction = f;
    m_pUser = user;
  }
  Function getCallback() const { return m_pFunction; }
  bool isCallback() const { return m_pFunction != nullptr; }

 protected:
  Function m_pFunction = nullptr;
  void* m_pUser = nullptr;
};

class CCallBackHandle : public CUserCallBackHolder<void (*)(void* user)> {
 public:
  void call() const {
    if (m_pFunction) m_pFunction(m_pUser);
  }
};

class CBCallBackHandleIntIntStr : public CUserCallBackHolder<bool (*)(void* user, int, int, const char*)> {
 public:
  // The function's answer; false when none is set.
  bool call(int a, int b, const char* text) const { return m_pFunction ? m_pFunction(m_pUser, a, b, text) : false; }
};

class CBCallBackHandleStr : public CUserCallBackHolder<bool (*)(void* user, const char*)> {
 public:
  // The function's answer; false when none is set.
  bool call(const char* text) const { return m_pFunction ? m_pFunction(m_pUser, text) : false; }
};

}  // namespace VARN_Utils
