// The DICOMDIR tree bar: roots (DICOMDIR folders), patients, studies, series and images
// in a tree control, and the four buttons under it. Double-clicking an item builds the
// document's studies from the DICOMDIR records below it and has the document show them.
#pragma once

#include <cdbrowse/CdBrowseDocument.h>

#include <imagebank/CDicomDir.h>
#include <mfcui/CFrameWnd.h>
#include <mfcui/Controls.h>
#include <mfcui/CWnd.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cdbrowse {

constexpr UINT kTreeCtrlId = 1631;
constexpr UINT kCmdRefreshTree = 32929;
constexpr UINT kCmdLoadDicomDir = 32930;
constexpr UINT kCmdExportFromCd = 32931;
constexpr UINT kCmdEjectCd = 32932;
// Item data of a patient not opened yet.
constexpr DWORD_PTR kPatientNotOpened = 100000;
// The pictures of the four buttons in artpack, left to right: small image i, big image i + 1.
constexpr int kButtonImages[4] = {12475, 12477, 12479, 12481};

// A CD drive with a mounted medium: its letter and the folder the medium is mounted at.
struct CdDrive {
  char letter = 0;
  std::string folder;  // ends with a separator
};
// The CD drives, letters A to Z, whose device is mounted in the mount table text (the
// form of /proc/self/mounts).
std::vector<CdDrive> CdDriveFolders(const std::string& mountsText);

struct CdRoot {
  std::unique_ptr<CDicomDir> dicomDir;  // none for the server root
  int kind = 1;                         // 1 DICOMDIR, 2 image server
  std::string folder;                   // ends with a separator
  HTREEITEM item = nullptr;
  char drive = 0;                       // the CD drive it was found on, else 0
};

// A resizable control bar: at least 32 × 32, docked at a fixed width (480 with the large
// user-interface font, else 280), its default size given at creation.
class CSizingControlBar : public CControlBar {
 public:
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  CSize m_szMin{32, 32};
  CSize m_szDefault{200, 200};
  int m_dockedWidth = 280;
};

class CTreeCtrlBar : public CSizingControlBar {
 public:
  explicit CTreeCtrlBar(ICdBrowseDocument* document) : m_document(document) {}
  ~CTreeCtrlBar() override;

  // Creates the bar, hidden, docked at the left of the parent frame. The buttons' tooltips
  // take the font of the frame's toolbar.
  BOOL Create(CWnd* parent, const RECT& rect, bool largeMode = false, UINT id = AFX_IDW_CONTROLBAR_FIRST + 40,
              const std::string& tooltipFont = "Verdana", int tooltipFontSize = 10);
  // Enables "Refresh tree", "Load DICOMDIR" and "Eject CD"; "Export images from CD" never.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // The folder "Load DICOMDIR" loads (the program sets its folder chooser; empty: none).
  std::function<std::string()> m_chooseFolder;
  void Show(bool show);
  bool IsShown() const { return m_visible; }
  bool IsFilled() const { return m_filled; }

  // Rebuilds the tree from the DICOMDIRs at the roots of the CD drives. A medium whose
  // DICOMDIR is refused (damaged, or without a patient) gets a root line naming it and
  // the reason (see ShowRefusedDicomDir).
  void RefreshTree();
  // Adds the DICOMDIR of a folder (a separator is appended when missing): false when it
  // cannot be read or has no patient. A root of the same folder is replaced.
  bool AddDicomDir(const std::string& folder, char drive = 0);
  // Loads the DICOMDIR of a folder and of each immediate subfolder, filling each at once;
  // each refused DICOMDIR gets its root line (see ShowRefusedDicomDir).
  int LoadFolder(const std::string& folder);
  // After AddDicomDir refused the DICOMDIR of the folder: when the folder holds one, a root
  // line "<folder>: the DICOMDIR could not be read: <LastError>" (replacing an earlier one
  // of the folder), which opens nothing; `drive` is the medium's drive (0 for a chosen
  // folder), which Eject on the line ejects. A folder without a DICOMDIR shows nothing.
  void ShowRefusedDicomDir(const std::string& folder, int icon, char drive = 0);
  // Inserts the root item of the DICOMDIR root and its patients, studies, series, images.
  void FillDicomDirRoot(CdRoot& root, int icon);
  // Opens the selected item in the document (as a double click does).
  void OpenSelection();

  CTreeCtrl& Tree() { return m_tree; }
  HIMAGELIST ImageList() const { return m_images; }
  // Button i, left to right: load, refresh, export (always disabled), eject.
  ZRMFC_VARNButton& Button(int i) { return m_buttons[i]; }
  const std::vector<std::unique_ptr<CdRoot>>& Roots() const { return m_roots; }
  const std::vector<std::string>& KeyImageUids() const { return m_keyImageUids; }
  // Why the last AddDicomDir failed (imagebank's error).
  const std::string& LastError() const { return m_lastError; }
  // Ejects the medium of the selected root's drive (a medium's root or the root line of its
  // refused DICOMDIR), then refreshes the tree.
  bool EjectSelected();
  // The CD drives whose DICOMDIR the refresh reads; the system's mount table by default.
  std::function<std::vector<CdDrive>()> m_driveScan;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(int cx, int cy);
  // The tree's background, text and line colours from the application colours.
  void ApplyTreeColours();
  void AddServerRoot();
  void OpenFromServer(int level, const std::vector<int>& positions);
  void OpenFromDicomDir(int level, const std::vector<int>& positions, CdRoot& root, HTREEITEM patientItem);
  HTREEITEM Insert(const std::string& text, int icon, DWORD_PTR data, HTREEITEM parent);
  // Removes the root line of a refused DICOMDIR of the folder, if there is one.
  void ForgetRefusedDicomDir(const std::string& folder);

  ICdBrowseDocument* m_document;
  std::vector<std::unique_ptr<CdRoot>> m_roots;
  CTreeCtrl m_tree;
  ZRMFC_VARNButton m_buttons[4];
  std::vector<std::string> m_keyImageUids;
  // Directory records that item data points at, kept alive with the tree.
  std::vector<std::unique_ptr<CDicomDirRecord>> m_records;
  HFONT m_font = nullptr;
  HIMAGELIST m_images = nullptr;
  HBRUSH m_menuBrush = nullptr;
  COLORREF m_menuBrushColour = 0;
  bool m_visible = false;
  bool m_filled = false;
  bool m_largeMode = false;
  std::string m_lastError;
  // The root lines of refused DICOMDIRs, with their folders and drives.
  struct Refused {
    std::string folder;
    char drive = 0;
  };
  std::map<HTREEITEM, Refused> m_refused;
};

}  // namespace cdbrowse
