// Output devices and their named strategies: a device registers a creator per strategy
// name ("RPL_Blt", "RPL_GE") in its own factory, and the pipeline stages fetch the
// strategy by name and run it. The process-wide device registry holds the devices by name
// ("MFC_SCREENDEVICE", "OGL_SCREENDEVICE").
#pragma once

#include <foundation/GGenericFactory.h>
#include <foundation/GObject.h>

#include <cstdint>
#include <string>

namespace FWK {

class GDevice;

// One named piece of device-specific work. The device sets itself when it hands the
// strategy out; the calling stage sets itself before each run.
class GDeviceStrategy {
 public:
  GDeviceStrategy() : m_device(nullptr), m_stage(nullptr) {}
  GDeviceStrategy(const GDeviceStrategy&) = default;
  GDeviceStrategy& operator=(const GDeviceStrategy&) = default;
  // Strategies are deleted through this base by the device's factory.
  virtual ~GDeviceStrategy() = default;

  // Runs the work: count extra arguments follow (the blit stage passes 0, the graphic-
  // element stage 1 and the index of its output).
  virtual bool DoWork(int count, ...) = 0;

  void SetDevice(GDevice* device) { m_device = device; }
  GDevice* GetDevice() const { return m_device; }
  void SetStage(void* stage) { m_stage = stage; }
  void* GetStage() const { return m_stage; }

 protected:
  GDevice* m_device;
  void* m_stage;
};

using GDeviceStrategyFactory = GGenericFactory<GDeviceStrategy, std::string>;

class GDevice : public GObject {
 public:
  GDevice();  // 8 bits per channel, 3 channels
  // Copies the colour depth and the channel count; the copy registers its own strategies
  // on first use, so each strategy factory is freed exactly once.
  GDevice(const GDevice& other);
  GDevice& operator=(const GDevice& other);
  // Deletes the strategy factory and with it the strategies.
  ~GDevice() override;

  bool IsKindOf(const char* name) const override;  // "FWK::GDevice", "GObject"
  const char* GClassName() const override;        // "FWK::GDevice"

  unsigned int GetColorDepthPerChannel() const { return m_colorDepthPerChannel; }
  unsigned int GetNbColorChannels() const { return m_nbColorChannels; }
  unsigned int GetTotalColorDepth() const { return m_colorDepthPerChannel * m_nbColorChannels; }

  // The device's strategy of that name, bound to this device: made once per name and
  // reused; null for a name no strategy is registered under. The first call registers
  // the strategies.
  GDeviceStrategy* GetDeviceStrategy(std::string name);

 protected:
  // Registers each strategy creator under its name in m_strategyFactory.
  virtual void RegisterStrategies() = 0;

  uint32_t m_colorDepthPerChannel;
  uint32_t m_nbColorChannels;
  bool m_strategiesRegistered;
  GDeviceStrategyFactory* m_strategyFactory;  // owned; created on first use
};

using GDeviceFactory = GGenericFactory<GDevice, std::string>;

class GDeviceFactoryFacade {
 public:
  // The process-wide device registry, created on first call.
  static GDeviceFactory& GetDeviceFactory();
};

}  // namespace FWK
