// A library that instantiates the single-instance templates on its own. Built several
// times under different names (KX_PROBE), each exporting its own entry points.
#include "SingletonProbe.h"

#include <foundation/GDevice.h>

#define KX_CAT2(a, b) a##b
#define KX_CAT(a, b) KX_CAT2(a, b)
#define KX_ENTRY(name) KX_CAT(KX_CAT(kx_probe_, KX_PROBE), name)

namespace {

class ProbeDevice : public FWK::GDevice {
 protected:
  void RegisterStrategies() override {}
};

FWK::GDevice* CreateProbeDevice() { return new ProbeDevice(); }

}  // namespace

extern "C" {

// Address of this library's view of the probe's single instance.
void* KX_ENTRY(_instance)() { return &FWK::Singleton<SingletonProbe>::instance(); }

// Address of the device registry as this library's own template instance sees it.
void* KX_ENTRY(_device_registry)() { return &FWK::GDeviceFactory::instance(); }

// Registers a device under name in the process-wide registry.
bool KX_ENTRY(_register_device)(const char* name) {
  return FWK::GDeviceFactoryFacade::GetDeviceFactory().Register(name, &CreateProbeDevice);
}

bool KX_ENTRY(_is_registered)(const char* name) { return FWK::GDeviceFactory::instance().IsRegistered(name); }

int KX_ENTRY(_constructions)() { return SingletonProbe::constructions.load(); }
}
