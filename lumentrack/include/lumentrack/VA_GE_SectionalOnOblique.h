// The marker of a cross-section on the MPR (oblique) views of the vessel analysis: a
// short segment across the centre line at the position of one section, coloured by the
// section. It is the MPR workspace's sectional marker working on the section's position
// instead of the MPR parameters' sectional position; a click makes its section the active
// one, a drag moves the section along the centre line (unless the section is inactive
// and its contour was corrected by hand).
#pragma once

#include <memory>

#include <lumentrack/VA_BaseParams.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>

class VA_GE_SectionalOnOblique : public MPR_GE_SectionalOnOblique {
 public:
  explicit VA_GE_SectionalOnOblique(GE_Container* container);
  VA_GE_SectionalOnOblique(const VA_GE_SectionalOnOblique&) = default;
  VA_GE_SectionalOnOblique& operator=(const VA_GE_SectionalOnOblique&) = default;
  ~VA_GE_SectionalOnOblique() override;

  // The segment in the section's colour (twice as wide for the active section); false
  // when it cannot be placed.
  bool Draw(FWK::IGraphics* graphics) override;
  // A frozen copy with a frozen copy of the parameters.
  GE_Base* Clone() const override;
  // Makes the marker's section the active one; true.
  bool LButtonUp(TI_3Vec& imagePoint) override;
  void Modify(const GE_Vertex& mouse) override;
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }

  // Which section the marker stands for; set by the creator.
  VA_Point_Type m_pointType = VA_KEY_POINT;

 protected:
  // The position of the marker's section (null without parameters).
  TI_IDFloat* GetFracPos() override;
  void SetFracPos(float position) override;

 private:
  std::shared_ptr<VA_BaseParams> m_params;
};
