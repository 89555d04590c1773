// The concrete workspace view: it chooses the first layout by the number of series (the
// layout remembered for that number in the registry, else the default), maps the menu
// commands to layouts and remembers the preferred layout per number of series.
#pragma once

#include <advworkspace/OXU_View.h>
#include <wsbridge/Ext_Configuration.h>

class Ext_OXU_View : public OXU_View, public Ext_Configuration {
  DECLARE_DYNCREATE(Ext_OXU_View)

 public:
  // The built-in layouts the workspace falls back to when the chosen one does not build:
  // they need only the volume and 3D libraries.
  static constexpr const char* kFallbackLayouts[] = {"Main_3D_VolR_Root", "Main_3D_MIP_Root"};

  Ext_OXU_View();
  ~Ext_OXU_View() override;

  bool Init() override;
  bool SelectLayout(const std::string& rootName) override;
  std::string GetLayoutFilePath() override { return Ext_Configuration::GetLayoutFilePath(); }

  // The registry value of the layout remembered for n series ("ExtDisplayLayoutFor1Study",
  // "ExtDisplayLayoutFor2Studies", ...), n counted as 4 from 3 on.
  static std::string RememberedLayoutValue(unsigned int seriesCount);
  // The layout for n series when none is remembered ("undefined layout" for none).
  static std::string DefaultLayout(unsigned int seriesCount);
  // The root layout of a menu command of the workspace, empty for another id.
  static const char* LayoutOfCommand(UINT id);
  // Spreads "ACTION_CLIPPING_SPHERE_ZOOM" to every window.
  virtual void StartClippingSphereZoom();
  // The thickness beside its slider ("2.50 mm" for 2500), the current vessel step.
  void UpdateTextNextToSlider(const std::string& action, Dsp_QueryIntValue* query) override;
  void UpdateStaticText(const std::string& action, Dsp_QueryStringValue* query) override;
  // The toolbar section of a mode in the group "Section dependent on the active mode".
  static const char* ModeSection(E_OXU_MODE mode);

 protected:
  unsigned int CountedSeries();
  afx_msg void OnLayoutCommand(UINT id);
  afx_msg void OnExit();
  afx_msg void OnCallerCommand(UINT id);
  afx_msg void OnArchivingQueue();
  afx_msg void OnToolbarCommand(UINT id);
  afx_msg void OnUpdateToolbarCommand(CCmdUI* cmdUI);
  afx_msg void OnSectionButton(UINT id);
  afx_msg void OnUpdateSectionOption(CCmdUI* cmdUI);
  afx_msg void OnUpdateDictation(CCmdUI* cmdUI);
  afx_msg void OnNothing(UINT id);
  // The vessel analysis' wizard: the toolbar's next and previous step (13013, 13012) and
  // the message of the wizard panel's proceed button (34692).
  afx_msg void OnVesselNextStep();
  afx_msg void OnVesselPreviousStep();
  afx_msg LRESULT OnVesselNextStepMessage(WPARAM, LPARAM);
  // The mode section of the toolbar and its section buttons after a layout change.
  void ShowModeSection();
  DECLARE_MESSAGE_MAP()
};
