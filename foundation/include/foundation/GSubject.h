// A minimal observer pattern: a subject keeps the observers attached to it (not owned,
// duplicates allowed) and calls each one's Update on Notify. Observers detach themselves
// before they are destroyed.
#pragma once

#include <vector>

namespace FWK {

class GSubject;

class GObserver {
 public:
  virtual ~GObserver();
  virtual void Update(GSubject* subject) = 0;

 protected:
  GObserver() = default;
  GObserver(const GObserver&) = default;
  GObserver& operator=(const GObserver&) = default;
};

class GSubject {
 public:
  GSubject(const GSubject& other) = default;
  GSubject& operator=(const GSubject& other);
  virtual ~GSubject();

  // Appends the observer; the same observer may be attached several times.
  void Attach(GObserver* observer);
  // Removes every occurrence of the observer.
  void Detach(GObserver* observer);
  // Calls Update on each observer attached when the notification starts, in attachment
  // order and once per occurrence; one detached meanwhile is skipped.
  void Notify();

 protected:
  GSubject() = default;

 private:
  std::vector<GObserver*> m_observers;
};

}  // namespace FWK
