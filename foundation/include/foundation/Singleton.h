// One instance of T per process, made on first use under a call-once guard. The static
// members live in this header template: every library keeps default symbol visibility and
// none links with -Bsymbolic, so the dynamic linker binds all of them to one object and
// every library that asks gets the same instance. It is deleted when the process ends.
#pragma once

#include <memory>
#include <mutex>

namespace FWK {

template <class T>
class Singleton {
 public:
  // The one T, created by init exactly once in the process. Safe from several threads.
  static T& instance() {
    std::call_once(s_onceFlag, &Singleton<T>::init);
    return *s_instance;
  }

  // Creates a new T in place of the one held before, which is deleted.
  static void init() { s_instance.reset(new T); }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  // T may keep its constructor and destructor private and befriend Singleton<T>.
  struct Deleter {
    void operator()(T* object) const { Singleton<T>::destroy(object); }
  };
  static void destroy(T* object) { delete object; }

  static std::once_flag s_onceFlag;
  static std::unique_ptr<T, Deleter> s_instance;
};

template <class T>
std::once_flag Singleton<T>::s_onceFlag;

template <class T>
std::unique_ptr<T, typename Singleton<T>::Deleter> Singleton<T>::s_instance;

}  // namespace FWK
