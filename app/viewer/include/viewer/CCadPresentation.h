// One mammography CAD report shown on one image: a decorator of the image's default
// presentation that keeps the report's marks, a tooltip and the CAD count message in a
// manager of its own, lists the marks by kind for the overlay's counts, and gives the CAD
// lines of the image-information overlay their texts.
#pragma once

#include <viewer/CImagePresentation.h>

#include <presentation/CadMarks.h>
#include <presentation/ElementReceiver.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

class CCadSR;
class CDICOMImage;

class CCadPresentation : public CImagePresentationDecorator,
                         public CCadSensitiveObjects,
                         public ElementReceiver {
 public:
  // Codes of the overlay texts this presentation fills.
  enum EInfoCode {
    INFO_MICROS_SENSITIVITY = 16,
    INFO_MASSES_SENSITIVITY = 17,
    INFO_MASSES = 18,
    INFO_MICROS = 19,
    INFO_CLUSTERS = 20,
    INFO_TOOLTIP = 21,
  };

  CCadPresentation(std::shared_ptr<CCadSR> report, boost::shared_ptr<CImagePresentation> defaultPresentation,
                   CDICOMImage* image);
  ~CCadPresentation() override;
  CCadPresentation(const CCadPresentation&) = delete;
  CCadPresentation& operator=(const CCadPresentation&) = delete;

  // --- presentation ---
  CObList& GetSecondObjectList() override { return m_list; }
  std::string GetTypeName() const override { return "CAD"; }
  boost::shared_ptr<GE_Manager> GetInfoManager() const override { return m_infoManager; }
  // Annotation, measurement, CAD marks, information.
  GE_ManagerArray GetAllManagers() const override;
  // Measurement, CAD marks.
  GE_ManagerArray GetMeasureManagers() const override;
  bool IsOfKind(int kind) const override;
  // The CAD texts through the facade's CAD builder, screen layer then print layer.
  void BuildImageInfos(IIBFacade& facade) override;
  void OnLeave() override {}

  std::shared_ptr<CCadSR> GetCadSR() const { return m_report; }
  boost::shared_ptr<GE_Manager> GetCadManager() const { return m_cadManager; }
  bool IsDisplayed() const { return m_displayed != 0; }
  const std::string& GetTooltipText() const { return m_tooltip; }

  // With two reports or more: the count message and "CAD <position + 1>".
  void ShowCadCount(int position, int count);

  // Report texts (empty without a report).
  std::string GetContentDate() const;
  std::string GetContentTime() const;
  std::string GetManufacturer() const;
  std::string GetManufacturerModelName() const;
  std::string GetSoftwareVersions() const;
  std::string GetSummaryOfAnalyses() const;
  std::string GetSummaryOfDetections() const;

  // The overlay callback (user: the presentation): writes the text of the element's code;
  // false for another code.
  static bool FillCadInfoText(void* presentation, GE_Base* element);
  // The text of a code (16 to 21); false for another code.
  bool GetCadInfoText(int code, std::string& text) const;
  // The kept tooltip lines with the code values replaced by their meanings.
  std::string GetTooltipLines() const;
  // The first occurrence of each known code value replaced by its translated meaning.
  static std::string ReplaceCodeValues(const std::string& line);

  // --- applier: the CAD marks (ellipse and polygon masses, microcalcifications, clusters,
  // failures) go into the CAD mark manager, each in its pen; every other kind is refused ---
 protected:
  bool Receive(Kind kind, GE_Base* element) override;

 private:
  void Keep(GE_Base* element, int penStyle, unsigned int colour, int size, int priority);

  std::shared_ptr<CCadSR> m_report;
  CObList m_list;
  boost::shared_ptr<GE_Manager> m_infoManager;
  boost::shared_ptr<GE_Manager> m_cadManager;
  std::string m_tooltip;
  int32_t m_displayed = 0;
};

// What a CAD presentation builds its overlay texts with: the image's facade answers it when
// it can build the CAD texts (the "CAD" configuration) into the presentation's manager.
class ICadInfoFacade {
 public:
  virtual ~ICadInfoFacade() = default;
  virtual bool BuildCadInfos(CCadPresentation& presentation, int layer) = 0;
};

// The presentation's type name is "CAD".
bool IsCadPresentation(const CImagePresentation* presentation);
