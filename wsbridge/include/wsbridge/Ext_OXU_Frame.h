// The concrete workspace frame: its caller window (the main program's window that gets
// the workspace's messages), its menu bar of layout commands, and the MPR left-button
// mouse mode kept in the registry across workspaces.
#pragma once

#include <advworkspace/OXU_Frame.h>

#include <memory>

class Dsp_Window;
class ZRMFC_MenuXP;

class Ext_OXU_Frame : public OXU_Frame {
  DECLARE_DYNCREATE(Ext_OXU_Frame)

 public:
  Ext_OXU_Frame();
  ~Ext_OXU_Frame() override;

  // The process's start values, set by Ext_Interface::CreateFrame.
  static void SetStartValues(E_OXU_DISPLAY_MODE mode, const std::string& languageFile, bool mprExport);
  static bool MprExportEnabled();

  bool CanCreateFrame() override { return true; }
  std::string GetLanguageFilePath() override;
  bool WriteMultiScreenToolbarFile(const std::string& path) override;
  bool WriteToolbarFile(const std::string& path) override;
  E_OXU_DISPLAY_MODE GetDisplayMode() override;
  void Notify(const char* notification, const char* value) override;

  void SetCallerWindow(HWND caller) { m_caller = caller; }
  // Sends a message to the caller window when it still exists; 0 otherwise.
  LRESULT SendToCaller(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's snapshot to the caller (1324, colour or grey levels); its file is removed
  // once the message returns.
  void SendWindowSnapshot(Dsp_Window* window, bool colour);
  // False once the frame object is destroyed: the entry objects hold it to know whether
  // their frame is still there.
  std::shared_ptr<const bool> GetLiveness() const { return m_alive; }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext* context) override;
  void SnapshotWindowUnder(CPoint screenPoint) override;
  void BuildMenus();
  void RestoreMouseMode();
  void StoreMouseMode();

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnClose();
  afx_msg void OnCloseCommand();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* previous);
  DECLARE_MESSAGE_MAP()

 private:
  HWND m_caller = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Destroys the drop-downs, the menu bar and its brush (the frame closing or going).
  void DestroyMenus();

  // The owner-drawn menu bar and its seven drop-downs, in the menu font of the frame's
  // monitor, on a background of the application colour "cMenu".
  std::unique_ptr<ZRMFC_MenuXP> m_menuBar;
  std::vector<std::unique_ptr<ZRMFC_MenuXP>> m_dropDowns;
  HBRUSH m_menuBrush = nullptr;

 public:
  ZRMFC_MenuXP* GetMenuBar() const { return m_menuBar.get(); }
};
