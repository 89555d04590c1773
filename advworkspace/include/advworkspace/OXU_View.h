// The workspace view: it owns the manager tree of the current root layout, feeds it the
// series of the document, and hands wheel turns to the window under the cursor.
#pragma once

#include <mfcui/CDocument.h>

#include <memory>
#include <string>

class Dsp_RootManager;
class Dsp_Interaction;
class Dsp_QueryIntValue;
class Dsp_QueryStringValue;
class Dat_Manager;
class OXU_Doc;
class ZRMFC_VarnToolBarSection;
struct TAG_sINFOS_CMD;

// The mode of the current root layout.
enum E_OXU_MODE {
  OXU_MODE_UNDEFINED = 0,
  OXU_MODE_MPR = 1,
  OXU_MODE_CURVILINEAR = 2,
  OXU_MODE_EXPORT = 3,
  OXU_MODE_COMPARE = 4,
  OXU_MODE_MPR_3D = 6,
  OXU_MODE_VA = 7
};

class OXU_View : public CView {
  DECLARE_DYNAMIC(OXU_View)

 public:
  OXU_View();
  ~OXU_View() override;

  virtual bool Init() { return true; }
  // Builds the named root layout and places the document's first series (at most four)
  // in its groups; true when at least one series was placed. A layout that does not
  // build leaves the view without tree.
  virtual bool SelectLayout(const std::string& rootName);
  virtual std::string GetLayoutFilePath() = 0;
  // The text beside a slider, and a static text of the toolbar, after their query.
  virtual void UpdateTextNextToSlider(const std::string& /*action*/, Dsp_QueryIntValue* /*query*/) {}
  virtual void UpdateStaticText(const std::string& /*action*/, Dsp_QueryStringValue* /*query*/) {}

  // A toolbar control's value (a slider's position) to the appliers of its action.
  void TreatCmd(UINT id, int value);
  // The frame's toolbar and the action of a control id (false for an unknown id).
  ZRMFC_VarnToolBarSection* o_GetToolbar() const;
  bool o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const;

  E_OXU_MODE GetMode() const { return ModeOf(m_layoutName); }
  static E_OXU_MODE ModeOf(const std::string& rootName);
  const std::string& GetLayoutName() const { return m_layoutName; }
  Dat_Manager* GetDataManager();
  std::shared_ptr<Dsp_RootManager> GetRootManager() const { return m_root; }
  OXU_Doc* GetOxuDocument() const;
  // Why the last layout did not build (empty after a success).
  const std::string& GetLayoutError() const { return m_layoutError; }

  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override;

 protected:
  void CalculateRect();
  CFrameWnd* GetWorkspaceFrame() const;
  // A toolbar control's action to the appliers its action type reaches.
  void TreatCmd(UINT id);
  // The state of a toolbar control from the appliers of its action.
  void UpdateCmd(CCmdUI* cmdUI);
  // The vessel analysis' wizard. Next step: the definition step's group searches the
  // vessels between the user's points; when it finds them, the analysis step's group
  // ("VA_Grp_Step3" of the layout file) takes its place with the same analysis. False
  // (the workspace stays where it is) without a definition step, when the search fails or
  // when the analysis step does not build (with a message).
  bool NextVesselStep();
  // Previous step: the layout "VA_Root" again, a new analysis whose main window holds the
  // points of the one left as its landmarks. False when the layout does not build.
  bool RestartVesselAnalysis();
  // Spreads the interaction over the tree as the action type says ("global", "active",
  // "mixed"; empty counts as "global").
  void sendVisitor(Dsp_Interaction& interaction, const std::string& spreading);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  std::shared_ptr<Dsp_RootManager> m_root;
  std::string m_layoutName;
  std::string m_layoutError;
  bool m_configurationReported = false;  // an unreadable config.xml is told once
};
