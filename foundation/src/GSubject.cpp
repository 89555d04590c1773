#include <foundation/GSubject.h>

#include <algorithm>

namespace FWK {

GObserver::~GObserver() = default;

GSubject& GSubject::operator=(const GSubject& other) {
  if (this != &other) m_observers = other.m_observers;
  return *this;
}

GSubject::~GSubject() = default;

void GSubject::Attach(GObserver* observer) { m_observers.push_back(observer); }

void GSubject::Detach(GObserver* observer) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void GSubject::Notify() {
  // Observers may attach or detach from Update: walk the list as it was when the
  // notification started and skip the ones no longer attached.
  const std::vector<GObserver*> snapshot = m_observers;
  for (GObserver* observer : snapshot) {
    if (observer == nullptr) continue;
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
    observer->Update(this);
  }
}

}  // namespace FWK
