// The registry of the context menus of the workspace's windows: the menu-factory keys of
// the volume libraries registered once per process, and the selector that names the key
// of a window from its class, its layout role and the name of its root layout.
#pragma once

#include <foundation/InstanceSelector.h>
#include <foundation/Singleton.h>

#include <string>

class Dsp_Window;

// Registers the menu factories of the libraries in the build and installs the selector;
// made once per process (by the first workspace frame).
class OXU_MenuManager {
 public:
  OXU_MenuManager(const OXU_MenuManager&) = delete;
  OXU_MenuManager& operator=(const OXU_MenuManager&) = delete;
  virtual ~OXU_MenuManager();

  static OXU_MenuManager& Instance() { return FWK::Singleton<OXU_MenuManager>::instance(); }
  // The keys this build has a factory for, in the order they were registered.
  static const char* const* RegisteredKeys(int& count);

 private:
  friend class FWK::Singleton<OXU_MenuManager>;
  OXU_MenuManager();
};

// The kind of window the key depends on (its class or a base of it).
enum class OXU_MenuWindowKind { Other, DDD, DDDVolR, MPR, MPRCurve, MPRSectional };

class OXU_MenuManufacturer : public FWK::InstanceSelector<std::string*> {
 public:
  OXU_MenuManufacturer() = default;
  OXU_MenuManufacturer(const OXU_MenuManufacturer&) = delete;
  OXU_MenuManufacturer& operator=(const OXU_MenuManufacturer&) = delete;

  virtual void SetInstance(Dsp_Window* window) { m_window = window; }
  virtual std::string SelectKey();
  ~OXU_MenuManufacturer() override;

  // The framework's selector calls: Init(1, Dsp_Window*), then Select (the key, or null
  // when the window gets no menu).
  void Init(int count, ...) override;
  std::string* Select() override;

  // The key of a window of that kind and layout role under that root layout ("" none).
  static std::string KeyFor(OXU_MenuWindowKind kind, int role, const std::string& rootLayout);
  // The kind of a window, by the chain of its runtime classes.
  static OXU_MenuWindowKind KindOf(Dsp_Window* window);

  // The process's selector, made once.
  static OXU_MenuManufacturer& Instance();

 private:
  Dsp_Window* m_window = nullptr;  // not owned
  std::string m_key;
};
