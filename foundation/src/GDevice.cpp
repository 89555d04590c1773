#include <foundation/GDevice.h>

namespace FWK {

GDevice::GDevice()
    : m_colorDepthPerChannel(8), m_nbColorChannels(3), m_strategiesRegistered(false), m_strategyFactory(nullptr) {}

GDevice::GDevice(const GDevice& other)
    : GObject(other),
      m_colorDepthPerChannel(other.m_colorDepthPerChannel),
      m_nbColorChannels(other.m_nbColorChannels),
      m_strategiesRegistered(false),
      m_strategyFactory(nullptr) {}

GDevice& GDevice::operator=(const GDevice& other) {
  if (this != &other) {
    GObject::operator=(other);
    m_colorDepthPerChannel = other.m_colorDepthPerChannel;
    m_nbColorChannels = other.m_nbColorChannels;
  }
  return *this;
}

GDevice::~GDevice() { delete m_strategyFactory; }

bool GDevice::IsKindOf(const char* name) const {
  return SameClassName(name, "FWK::GDevice") || GObject::IsKindOf(name);
}

const char* GDevice::GClassName() const { return "FWK::GDevice"; }

GDeviceStrategy* GDevice::GetDeviceStrategy(std::string name) {
  if (!m_strategiesRegistered) {
    if (m_strategyFactory == nullptr) m_strategyFactory = new GDeviceStrategyFactory();
    RegisterStrategies();
    m_strategiesRegistered = true;
  }
  GDeviceStrategy* strategy = m_strategyFactory->GetInstance(name);
  if (strategy != nullptr) strategy->SetDevice(this);
  return strategy;
}

GDeviceFactory& GDeviceFactoryFacade::GetDeviceFactory() { return GDeviceFactory::instance(); }

}  // namespace FWK
