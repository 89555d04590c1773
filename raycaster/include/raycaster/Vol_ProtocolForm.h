// The export-protocol form: a child dialog listing export protocols (sorted by name) with
// New, Save, Delete and Reset buttons. It keeps clones of the protocols it is given; the
// MPR export dialog places it, fills it and answers its notifications (WM_COMMAND with the
// form's control id and a negative code: -5 selection changed, -4 New, -3 Save, -2 Delete
// done, -1 Reset).
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <mfcui/Controls.h>

#include <list>
#include <memory>
#include <string>

class Vol_ExportProtocol;

class Vol_ProtocolForm : public ZRMFC_Dialog {
  DECLARE_DYNAMIC(Vol_ProtocolForm)

 public:
  enum { IDD = 27000, kCombo = 27002, kNew = 27003, kSave = 27004, kDelete = 27005, kReset = 27006 };
  enum { kSelectionChanged = -5, kNewPressed = -4, kSavePressed = -3, kDeleted = -2, kResetPressed = -1 };
  // Messages of the caller: 1025 fetch the current protocol (wParam: the address of a
  // protocol pointer, which receives a clone the caller owns), 1026 set it (wParam: the
  // protocol, copied; lParam 1: also store it into the selected entry).
  static constexpr UINT kGetProtocols = WM_USER + 1;
  static constexpr UINT kSetProtocols = WM_USER + 2;

  explicit Vol_ProtocolForm(CWnd* parent = nullptr);
  ~Vol_ProtocolForm() override;

  // Creates the form from the library's template as child `controlId` of the parent, shown
  // at the point (size kept).
  BOOL Create(POINT point, UINT controlId, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;

  // Replaces the list by clones of the given protocols, in order.
  void SetProtocols(const std::list<Vol_ExportProtocol*>& protocols);
  // The form's own protocols (the form keeps them).
  void GetProtocols(std::list<Vol_ExportProtocol*>& protocols) const;
  bool HaveProtoNamed(const std::string& name) const;
  void AddNewProto(Vol_ExportProtocol* protocol);
  bool SelectProto(Vol_ExportProtocol* protocol);
  void FillCombo();
  // The protocol the form shows (a clone of the selected entry or the last one set).
  Vol_ExportProtocol* GetCurrentProtocol() const { return m_current.get(); }

 protected:
  // Binds the combo box and the four buttons before the skinned dialog subclasses the rest.
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSelectionChange();
  afx_msg void OnNew();
  afx_msg void OnSave();
  afx_msg void OnDelete();
  afx_msg void OnResetProtocol();
  afx_msg LRESULT OnGetProtocols(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetProtocols(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The current protocol becomes a clone of the protocol; Save and Delete are offered for
  // a protocol that is not permanent only.
  void TakeCurrent(Vol_ExportProtocol* protocol);
  // The list entry the selected combo entry stands for, or null.
  Vol_ExportProtocol* Selected() const;
  void Notify(int code);

  std::unique_ptr<CToolTipCtrl> m_tooltip;
  CComboBox m_combo;
  ZRMFC_VARNButton m_reset;
  ZRMFC_VARNButton m_delete;
  ZRMFC_VARNButton m_save;
  ZRMFC_VARNButton m_new;
  std::list<std::unique_ptr<Vol_ExportProtocol>> m_protocols;
  std::unique_ptr<Vol_ExportProtocol> m_current;
};
