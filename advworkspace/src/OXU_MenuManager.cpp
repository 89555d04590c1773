/*
 * Chooses which context-menu factory serves a display window, and registers the factories of the
 * 3D and MPR libraries that are in the build. Constructing the manager installs the one shared
 * selector in the menu facade and adds the table's keys to the facade's registry. For a menu, Init
 * hands the selector a window and Select then works out a key from three things: the window's
 * runtime class, the role of its layout and the name of its root manager. The strings returned
 * here must match registered keys exactly, so a renamed key has to change in both the table and
 * KeyFor.
 */
#include <advworkspace/OXU_MenuManager.h>

#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

// The 3D and MPR libraries' menus when this build has them. The vessel library registers
// its own keys (a key registered before the registry is made keeps its creator).
#ifdef OXU_HAVE_DDD
#include <tissue3d/DDD_MenuFactory.h>
#endif
#ifdef OXU_HAVE_MPR
#include <reslicer/MPR_MenuFactory.h>
#endif

namespace {

struct Registration {
  const char* key;
  Dsp_MenuFactory* (*create)();
};

// The null entry keeps the array from being empty when neither library is in the build; the loops
// over the table skip it by testing the key.
const Registration kRegistrations[] = {
#ifdef OXU_HAVE_DDD
    {"DDD_MENUFACTORY", &DDD_MenuFactory::create},
    {"DDD_MENUFACTORY_MPVR3D", &DDD_MenuFactoryMPVR3D::create},
    {"DDD_MENUFACTORY_COMPAREMODE", &DDD_MenuFactoryCompareMode::create},
    {"DDD_MENUFACTORY_VRT", &DDD_MenuFactoryVRT::create},
    {"DDD_MENUFACTORY_VRTMPVR3D", &DDD_MenuFactoryVRTMPVR3D::create},
    {"DDD_MENUFACTORY_VRTCOMPAREMODE", &DDD_MenuFactoryVRTCompareMode::create},
#endif
#ifdef OXU_HAVE_MPR
    {"MPR_MENUFACTORY", &MPR_MenuFactory::create},
    {"MPR_MENUFACTORY_COMPAREMODE", &MPR_MenuFactoryCompareMode::create},
    {"MPR_MENUFACTORY_CURVILINE", &MPR_MenuFactoryCurviline::create},
    {"MPR_MENUFACTORY_EXPORTIMAGE", &MPR_MenuFactoryExportImage::create},
    {"MPR_MENUFACTORY_MPVR3D", &MPR_MenuFactoryMPVR3D::create},
    {"MPR_MENUFACTORY_PANORAMIC", &MPR_MenuFactoryPanoramic::create},
    {"MPR_MENUFACTORY_PARAXIALIMAGE", &MPR_MenuFactoryParaxialImage::create},
    {"MPR_MENUFACTORY_REFERENCEIMAGE", &MPR_MenuFactoryReferenceImage::create},
#endif
    {nullptr, nullptr},
};

const char* const* KeyList(int& count) {
  // Built on the first call and kept for the whole run, so the returned pointer stays valid. The
  // count leaves out the null entry, and the list has no terminator of its own: callers must go by
  // the count.
  static std::vector<const char*> keys = [] {
    std::vector<const char*> list;
    for (const Registration& r : kRegistrations)
      if (r.key) list.push_back(r.key);
    return list;
  }();
  count = static_cast<int>(keys.size());
  return keys.data();
}

std::unique_ptr<OXU_MenuManufacturer>& Selector() {
  static std::unique_ptr<OXU_MenuManufacturer> selector;
  return selector;
}

bool IsCompareRoot3D(const std::string& root) { return root == "Compare2_VolR_Root" || root == "Compare4_VolR_Root"; }

}  // namespace

// ---------------------------------------------------------------- the registrations

OXU_MenuManager::OXU_MenuManager() {
  Dsp_MenuFactoryFacade::SetInstanceSelector(&OXU_MenuManufacturer::Instance());
  Dsp_MenuFactoryFacade::Registry& registry = Dsp_MenuFactoryFacade::GetMenuFactory();
  for (const Registration& r : kRegistrations)
    if (r.key && !registry.IsRegistered(r.key)) registry.Register(r.key, r.create);
}

OXU_MenuManager::~OXU_MenuManager() = default;

const char* const* OXU_MenuManager::RegisteredKeys(int& count) { return KeyList(count); }

// ---------------------------------------------------------------- the selector

OXU_MenuManufacturer& OXU_MenuManufacturer::Instance() {
  static std::once_flag once;
  // The selector is made once even when several threads ask first at the same time.
  std::call_once(once, [] { Selector() = std::make_unique<OXU_MenuManufacturer>(); });
  return *Selector();
}

OXU_MenuManufacturer::~OXU_MenuManufacturer() = default;

// The first variable argument is read as a Dsp_Window*, so the caller must pass exactly that
// pointer type; a derived pointer is not converted on its way through the ellipsis. Further
// arguments are ignored, and a count of 0 sets a null window, for which Select gives no key.
void OXU_MenuManufacturer::Init(int count, ...) {
  Dsp_Window* window = nullptr;
  if (count >= 1) {
    va_list args;
    va_start(args, count);
    window = va_arg(args, Dsp_Window*);
    va_end(args);
  }
  SetInstance(window);
}

// The pointer refers to m_key, so the next call overwrites the text it points to. Null means that
// no menu key fits the window.
std::string* OXU_MenuManufacturer::Select() {
  m_key = SelectKey();
  return m_key.empty() ? nullptr : &m_key;
}

OXU_MenuWindowKind OXU_MenuManufacturer::KindOf(Dsp_Window* window) {
  if (!window) return OXU_MenuWindowKind::Other;
  // The most derived class of the chain that the key depends on.
  for (CRuntimeClass* c = window->GetRuntimeClass(); c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
    // Comparing names rather than class objects lets this compile without the window classes of
    // the optional libraries. A class derived from one of these is found through its base.
    const char* name = c->m_lpszClassName;
    if (!name) continue;
    if (!std::strcmp(name, "DDD_VolRWindow")) return OXU_MenuWindowKind::DDDVolR;
    if (!std::strcmp(name, "DDD_Window")) return OXU_MenuWindowKind::DDD;
    if (!std::strcmp(name, "MPR_CurveWindow")) return OXU_MenuWindowKind::MPRCurve;
    if (!std::strcmp(name, "MPR_SectionalWindow")) return OXU_MenuWindowKind::MPRSectional;
    if (!std::strcmp(name, "MPR_Window")) return OXU_MenuWindowKind::MPR;
  }
  return OXU_MenuWindowKind::Other;
}

// The tests run from the strongest to the weakest: the vessel root, then the window kind, then the
// role, then the other roots. An MPR window with role 4 under "MPR+MIP_Root" therefore gets
// MPR_MENUFACTORY_REFERENCEIMAGE, while with role 0 it falls through the switch and gets
// MPR_MENUFACTORY_MPVR3D.
std::string OXU_MenuManufacturer::KeyFor(OXU_MenuWindowKind kind, int role, const std::string& root) {
  using K = OXU_MenuWindowKind;
  const bool mpr = kind == K::MPR || kind == K::MPRCurve || kind == K::MPRSectional;
  // Roles of the MPR windows' layouts.
  constexpr int kReference = 4, kCurve = 5, kSectional = 6, kFirstExport = 8, kLastExport = 9;
  if (root == "VA_Root") {
    if (kind == K::DDD || kind == K::DDDVolR) return "VA_DDD_MENUFACTORY";
    if (kind == K::MPRCurve) return "VA_CURVE_MENUFACTORY";
    if (kind == K::MPRSectional) return "VA_SECTIONAL_MENUFACTORY";
    // The reference image is the one case under this root that uses a key from the table above;
    // the VA_ keys are not in it.
    if (kind == K::MPR) return role == kReference ? "MPR_MENUFACTORY_REFERENCEIMAGE" : "VA_MPR_MENUFACTORY";
    return "";
  }
  if (mpr) {
    if (kind == K::MPRCurve) return "MPR_MENUFACTORY_PANORAMIC";
    if (kind == K::MPRSectional) return "MPR_MENUFACTORY_PARAXIALIMAGE";
    switch (role) {
      case kReference: return "MPR_MENUFACTORY_REFERENCEIMAGE";
      case kCurve: return "MPR_MENUFACTORY_PANORAMIC";
      case kSectional: return "MPR_MENUFACTORY_PARAXIALIMAGE";
      case kFirstExport:
      case kLastExport: return "MPR_MENUFACTORY_EXPORTIMAGE";
      default: break;
    }
    if (root == "MPR2x2_Compare2_Root" || root == "MPR3+1_Compare2_Root" || root == "MPR3+1_Compare4_Root" ||
        root == "MPR2x2_Compare4_Root")
      return "MPR_MENUFACTORY_COMPAREMODE";
    if (root == "MPR+MIP_Root") return "MPR_MENUFACTORY_MPVR3D";
    if (root == "MPR_Curve_Complete_Root" || root == "MPR_Curve_Root") return "MPR_MENUFACTORY_CURVILINE";
    return "MPR_MENUFACTORY";
  }
  if (kind == K::DDDVolR) {
    if (root == "MPR+MIP_Root") return "DDD_MENUFACTORY_VRTMPVR3D";
    if (IsCompareRoot3D(root)) return "DDD_MENUFACTORY_VRTCOMPAREMODE";
    return "DDD_MENUFACTORY_VRT";
  }
  if (kind == K::DDD) {
    if (root == "MPR+MIP_Root") return "DDD_MENUFACTORY_MPVR3D";
    if (IsCompareRoot3D(root)) return "DDD_MENUFACTORY_COMPAREMODE";
    return "DDD_MENUFACTORY";
  }
  return "";
}

std::string OXU_MenuManufacturer::SelectKey() {
  if (!m_window) return "";
  std::string root;
  int role = 0;
  if (Dsp_WndManager* manager = m_window->GetWndManager()) {
    // Without a layout of this type the role stays 0, which matches no case in KeyFor, so the kind
    // and root alone decide. Without a root manager the name stays empty and the general key of
    // the kind results, such as DDD_MENUFACTORY.
    if (auto* layout = dynamic_cast<Dsp_WndLayout*>(manager->GetLayout())) role = layout->GetRole();
    if (Dsp_RootManager* top = manager->GetRootManager()) root = top->GetName();
  }
  return KeyFor(KindOf(m_window), role, root);
}
