// The base of the workspaces' control panels: a skinned modeless dialog that occupies a
// leaf of the manager tree. It keeps its controls placed when the leaf's rectangle
// changes size and hands OK and Cancel to its parent window instead of closing itself.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

#include <vector>

class Dsp_CWndManager;

// Message to a manager dialog box: exchange its data with its controls (wParam true:
// controls to members; false: members to controls).
constexpr UINT DSP_WM_UPDATE_DATA = WM_USER + 99;

// The library's spare template: "Dialog box" with OK and Cancel.
constexpr UINT DSP_IDD_DIALOG_BOX = 12000;

class Dsp_DialogBox : public ZRMFC_Dialog {
  DECLARE_DYNAMIC(Dsp_DialogBox)

 public:
  // How a control follows a change of the dialog's size (flags may be combined).
  enum {
    kCentreX = 1,       // moves by half the change of width
    kCentreY = 2,       // moves by half the change of height
    kBottom = 4,        // keeps its height, bottom edge at the dialog's bottom
    kTop = 8,           // keeps its height, moved to the top
    kSpanWidth = 16,    // spans the whole width
    kSpanHeight = 32,   // spans the whole height
  };
  struct CtrlBehaviour {
    int id;
    unsigned flags;
  };

  // Does not create the window: the workspace creates it and gives it to the owner.
  Dsp_DialogBox(unsigned long resourceId, Dsp_CWndManager* owner);
  ~Dsp_DialogBox() override;

  BOOL OnInitDialog() override;
  // Post the command (1 or 2, with the dialog's handle) to the parent window; the dialog
  // stays open.
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* pDX) override;

  Dsp_CWndManager* GetWndManager() const { return m_owner; }
  const std::vector<CtrlBehaviour>& GetCtrlBehaviours() const { return m_behaviours; }

 protected:
  // Every child, first to last in z-order, stays centred; subclasses choose other flags.
  virtual void InitializeCtrlPosComportement();
  void SetCtrlBehaviour(int id, unsigned flags);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnUpdateRequested(WPARAM toMembers, LPARAM);
  DECLARE_MESSAGE_MAP()

  unsigned long m_resourceId;
  Dsp_CWndManager* m_owner;  // not owned
  std::vector<CtrlBehaviour> m_behaviours;
  int m_previousWidth;
  int m_previousHeight;
};
