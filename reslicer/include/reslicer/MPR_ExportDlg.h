// The export dialog of the MPR workspace (template 13000 of the library): the protocol form
// of the volume base (the stored protocols with New, Save, Delete and Reset), the series
// description, the kind (parallel or radial) and algorithm of the series, its image count,
// slab thickness and spacing (or angle), and "Archive", "Filming" and "Archive + Film".
// Every edit works on the current protocol (the MPR parameters' export protocol): its plane
// goes into the parameters and the layout redraws, so that the stack views show the series.
#pragma once

#include <viewgrid/Dsp_DialogBox.h>
#include <domkit/CGXML.h>
#include <widgetkit/ZRMFC_Slider.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <mfcui/Controls.h>

#include <memory>
#include <string>
#include <vector>

class MPR_ExportDlgManager;
class MPR_Params;
class Vol_ExportProtocol;
class Vol_ProtocolForm;

class MPR_ExportDlg : public Dsp_DialogBox {
  DECLARE_DYNAMIC(MPR_ExportDlg)

 public:
  enum {
    IDD = 13000,
    kForm = 256,
    kParallel = 13005,
    kRadial = 13006,
    kContiguous = 13010,
    kCountSlider = 13012,
    kCountEdit = 13013,
    kSpacingEdit = 13014,
    kReference = 13015,
    kMip = 13016,
    kInvert = 13019,
    kArchive = 13020,
    kThicknessEdit = 13022,
    kThicknessSlider = 13025,
    kSpacingSlider = 13026,
    kMinIp = 13028,
    kProtocolGroup = 13029,
    kArchiveAndFilm = 13062,
    kMpr = 13063,
    kStatus = 13076,
    kDescription = 13077,
    kFilming = 13079,
    kConstant = 13082,
  };

  explicit MPR_ExportDlg(MPR_ExportDlgManager* manager);
  ~MPR_ExportDlg() override;

  // Creates the modeless dialog from the library's template over the parent and shows it.
  BOOL MyCreate(CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;

  void SetGXML(XML::CGXML* document) { m_document = document; }
  bool SerializeFromXml(XML::DOMNode* mprConfig) {
    m_mprConfig = mprConfig;
    return true;
  }
  // The stored protocols (the form keeps clones).
  void SetProtocols(const std::vector<Vol_ExportProtocol*>& protocols);
  Vol_ProtocolForm* GetForm() const { return m_form.get(); }

  // The current protocol: the parameters' one, or a clone of the form's selected entry
  // (then put in use for the whole group); null without either.
  Vol_ExportProtocol* GetExportProtocol();
  // Protocol to parameters (plane, algorithm, first axis; views recentred).
  void GetDlgState();
  // Parameters to protocol; the controls follow when the protocol changed.
  void SetDlgState();
  // The form's protocol list into "MPRConfig" of the configuration document.
  bool SaveModification();
  bool IsImgRefAdded();
  // Protocol to controls.
  void UpdateProtocolData();
  void UpdateCurrentStackMode();
  void UpdateAllEdit();

  // Starts an export of the current protocol (the description of the series: the
  // protocol's descriptor; an archive without one asks for it).
  void ArchiveAndPrint(bool archive, bool film);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnContiguous();
  afx_msg void OnStackMode();
  afx_msg void OnInvert();
  afx_msg void OnArchive();
  afx_msg void OnArchiveAndPrint();
  afx_msg void OnPrint();
  afx_msg void OnConstant();
  afx_msg void OnAddImageRef();
  afx_msg void OnAlgorithm();
  afx_msg void OnKillFocusSpacing();
  afx_msg void OnKillFocusCount();
  afx_msg void OnKillFocusThickness();
  afx_msg void OnKillFocusDescription();
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void Scroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg LRESULT OnUpdateIHM(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void OnFormNotification(int code);
  void OnSelChangeProto();
  void OnSaveProto();
  void OnNewProto();
  // Controls to protocol values, then protocol to parameters and a redraw of the layout.
  void Refresh();
  void Redraw();
  // The views' background passes read the group's parameters and protocol, which the
  // handlers change: they stop before a handler runs, and the layout is drawn (the passes
  // start again) once the outermost handler has ended.
  void StopPasses();
  void RestartPasses();
  void SendThickness();
  MPR_Params* Params() const;
  float VolumeThickness() const;
  bool CheckNoEmptyDescriptor();
  float EditNumber(int id) const;

  MPR_ExportDlgManager* m_manager;
  std::unique_ptr<Vol_ProtocolForm> m_form;
  ZRMFC_VARNButton m_invert;
  CSliderCtrl m_thicknessSlider;
  CSliderCtrl m_spacingSlider;
  ZRMFC_SliderNoLinearCtrl m_countSlider;
  CString m_description;
  CString m_status;
  int m_algorithm = 0;
  int m_constant = 0;
  int m_kind = 0;
  int m_reference = 0;
  std::unique_ptr<CToolTipCtrl> m_tooltip;
  XML::DOMNode* m_mprConfig = nullptr;
  XML::CGXML* m_document = nullptr;
  unsigned int m_seenStamp = 0;
  bool m_ready = false;  // the controls exist
  int m_handlerDepth = 0;  // handlers running (one may send a message to another)
};
