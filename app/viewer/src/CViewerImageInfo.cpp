// The viewer image's text factory and its image-information facade.
#include <viewer/CViewerImageInfo.h>

#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <imagebank/CVARNImage.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <mutex>

namespace {

struct Builders {
  std::mutex mutex;
  std::shared_ptr<const IIB::CImageInfoBuilder> screen, print;
};

Builders& TheBuilders() {
  static Builders builders;
  return builders;
}

}  // namespace

int CViewerImageInfoFactory::GetItemKind(const std::string& name) {
  static const char* const kNames[] = {"ImageIndex",  "SeriesIndex",       "StudyIndex",     "WindowLevelAndWidth",
                                       "WindowWidth", "WindowLevel",       "ZoomFactor",     "FrameNumber",
                                       "CompressionFormat", "FrameRate",   nullptr,          "PatientOrientation",
                                       "UserPatientOrientation", "StudyInfo", "PartialView", "ViewInfo"};
  for (int kind = 0; kind < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++kind)
    if (kNames[kind] && name == kNames[kind]) return kind;
  return -1;
}

GE_Static* CViewerImageInfoFactory::CreateObject(const char*, const char*, int) const { return nullptr; }

GE_StaticText* CViewerImageInfoFactory::CreateStaticText(const char* position) const {
  bool turns = false;
  GE_Dir direction = GetPosition(position ? position : "", turns);
  return new Vwr_GE_StaticText(nullptr, direction, turns, nullptr);
}

bool CViewerImageInfoFactory::BuildNonDicomString(std::string name, GE_StaticText& element) const {
  int kind = GetItemKind(name);
  if (kind < 0) return false;
  element.SetCallback(&CViewerImage::ImageInfoTextCallback, &m_image, kind);
  return true;
}

GE_Dir CViewerImageInfoFactory::GetPosition(std::string position, bool& turnsWithImage) const {
  bool opposite = false;
  int code = m_image.GetInfoPosition(position, opposite);
  // Corner texts stay where they are; the orientation labels turn their text instead.
  turnsWithImage = false;
  return static_cast<GE_Dir>(code);
}

void CViewerImageInfoFacade::SetBuilders(std::shared_ptr<const IIB::CImageInfoBuilder> screen,
                                         std::shared_ptr<const IIB::CImageInfoBuilder> print) {
  Builders& builders = TheBuilders();
  std::lock_guard<std::mutex> lock(builders.mutex);
  builders.screen = std::move(screen);
  builders.print = std::move(print);
}

bool CViewerImageInfoFacade::BuildInfos(int layer, GE_Manager& manager) {
  manager.DeleteAllOfLayer(static_cast<unsigned int>(layer));
  std::shared_ptr<const IIB::CImageInfoBuilder> builder;
  {
    Builders& builders = TheBuilders();
    std::lock_guard<std::mutex> lock(builders.mutex);
    builder = layer == kPrintLayer ? builders.print : builders.screen;
  }
  const CVARNImage* object = m_image.GetImageObject();
  if (!builder || !object) return false;
  int index = builder->FindConfigForImage(*object);
  if (index < 0) index = builder->FindConfigByName("default");
  CViewerImageInfoFactory factory(m_image);
  return builder->BuildInfos(*object, index, layer, factory, manager);
}
