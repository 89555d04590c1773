// A registry of creator functions keyed by name, with one shared product per key kept
// by the factory. The process-wide registry of a product type is its Singleton instance;
// a device also keeps a factory of its own for its strategies.
#pragma once

#include <foundation/Singleton.h>

#include <functional>
#include <map>

namespace FWK {

template <class T, class K>
class GGenericFactory : public Singleton<GGenericFactory<T, K>> {
 public:
  using Creator = std::function<T*()>;

  GGenericFactory() = default;
  GGenericFactory(const GGenericFactory&) = delete;
  GGenericFactory& operator=(const GGenericFactory&) = delete;

  // Deletes every shared product.
  virtual ~GGenericFactory() {
    for (auto& entry : m_instances) delete entry.second;
  }

  // Records the creator; false, keeping the first creator, when the key is taken.
  bool Register(const K& key, Creator creator) {
    if (m_creators.find(key) != m_creators.end()) return false;
    m_creators.emplace(key, std::move(creator));
    return true;
  }

  bool IsRegistered(const K& key) const { return m_creators.find(key) != m_creators.end(); }

  // A new product owned by the caller, or null when no creator is recorded under key.
  T* Create(const K& key) const {
    const auto it = m_creators.find(key);
    if (it == m_creators.end() || !it->second) return nullptr;
    return it->second();
  }

  // The factory's own product for key, made on first request and kept; a key without a
  // creator gives null, and that answer is kept too.
  T* GetInstance(const K& key) {
    const auto it = m_instances.find(key);
    if (it != m_instances.end()) return it->second;
    T* product = Create(key);
    m_instances.emplace(key, product);
    return product;
  }

 private:
  std::map<K, Creator> m_creators;
  std::map<K, T*> m_instances;
};

}  // namespace FWK
