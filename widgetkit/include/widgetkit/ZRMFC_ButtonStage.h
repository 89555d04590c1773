// The pipeline stage that composes the picture of one toolbar button in one state: the
// stage colour, then the state's background and the button's picture (grey and faded as
// the state asks), or the whole tab image in tab mode. Its output takes the size of the
// focused background (of the tab image in tab mode).
#pragma once

#include <widgetkit/ZRMFC_ToolbarTypes.h>

#include <stagechain/RPL_Stage.h>

#include <cstdint>
#include <vector>

class ZRMFC_ButtonRcManager;

class ZRMFC_ButtonStage : public RPL_Stage {
 public:
  explicit ZRMFC_ButtonStage(RPL_Stage* input = nullptr);
  ZRMFC_ButtonStage(const ZRMFC_ButtonStage& other);
  ZRMFC_ButtonStage& operator=(const ZRMFC_ButtonStage& other);
  ~ZRMFC_ButtonStage() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  // A new stage with this one's base settings and its own members at their defaults.
  RPL_Stage* Clone() override;
  void Work(int i) override;

  void SetRcManager(ZRMFC_ButtonRcManager* manager) { m_manager = manager; }
  ZRMFC_ButtonRcManager* GetRcManager() const { return m_manager; }
  // Stores the state; a different state invalidates the stage so the next render repaints.
  void SetStateButton(ZRMFC_eStateButton state);
  ZRMFC_eStateButton GetStateButton() const { return m_state; }
  void SetColor(COLORREF colour) { m_colour = colour; }
  void SetTypeImage(ZRMFC_eTypeImage type) { m_typeImage = type; }
  void SetModeOnglet(bool on) { m_onglet = on; }
  void SetButtonNormalBlackAndWhite(bool on) { m_normalGrey = on; }
  void SetButtonNormalAlpha(float alpha) { m_normalAlpha = alpha; }
  // What the face of the current state is made of: the pixels of the pictures it puts
  // together (each picture is decoded once and kept for the process, so its pixels'
  // address names it) and the settings of the composition. Empty when a picture that the
  // state shows is missing (its module may come to hold it later): such a face is not kept.
  std::vector<std::uintptr_t> FaceKey();

 private:
  // The pictures the current state's face is put together from, bottom first (an entry is
  // null while its picture is missing); empty for a state that shows none.
  std::vector<TI_Raster*> StateLayers() const;

  ZRMFC_ButtonRcManager* m_manager;
  ZRMFC_eStateButton m_state;
  ZRMFC_eTypeImage m_typeImage;
  COLORREF m_colour;
  bool m_onglet;
  bool m_normalGrey;
  float m_normalAlpha;
};
