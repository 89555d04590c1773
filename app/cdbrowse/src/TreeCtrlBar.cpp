/*
 * Fills a docked tree with the studies of DICOMDIR media, chosen folders and the document's
 * server, and opens the selected item in the document. AddDicomDir reads a DICOMDIR into a root,
 * FillDicomDirRoot turns it into patient, study, series and image items, and OpenSelection finds
 * the way back by depth and sibling position, so item order has to follow record order. Items
 * carry pointers into m_records, so RefreshTree drops both together. A refused DICOMDIR gets a
 * root line tied to its drive, so that its medium can still be ejected.
 */
#include <cdbrowse/TreeCtrlBar.h>

#include <cdbrowse/EjectMedia.h>
#include <win32/cnumbers.h>
#include <win32/files.h>
#include <win32/messagebox.h>
#include <win32/volumes.h>

#include <foundation/GColor.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>

#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>

namespace cdbrowse {
namespace {

constexpr char kSep = '/';

// Folders are compared as plain text when a DICOMDIR is loaded again, so they all go through here
// to get the same ending. A folder that already ends in a slash or a backslash stays as it is.
std::string WithSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += kSep;
  return folder;
}

// A medium mounted without its Joliet or Rock Ridge names shows its ISO 9660 names in
// lower case or with their ";1" version, where the DICOMDIR and its Referenced File IDs
// name them in capitals: the path as the medium holds it (as it stands when it exists).
std::string OnMedium(const std::string& path) {
  std::string found;
  return KxFindOnMedium(path.c_str(), found) ? found : path;
}

// The Referenced File ID's components joined by this system's separator, as found on the
// medium.
std::string FilePath(const std::string& folder, const char* fileId) {
  // The folder has to end with its separator already, as the parts are simply joined: "/media/cd/"
  // and "IMAGES\A1" give "/media/cd/IMAGES/A1".
  std::string rel(fileId);
  std::replace(rel.begin(), rel.end(), '\\', kSep);
  return OnMedium(folder + rel);
}

std::string AfterLastBackslash(const char* id) {
  const std::string s(id);
  const size_t at = s.find_last_of('\\');
  return at == std::string::npos ? s : s.substr(at + 1);
}

// "YYYYMMDD" as day/month/year; other texts as they stand.
std::string DayMonthYear(const std::string& date) {
  if (date.size() != 8) return date;
  return date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
}

// The arguments go to the formatter unchanged, so callers pass c_str() and not a std::string. The
// buffer leaves room for about three record texts.
std::string Format(const char* fmt, auto... args) {
  char buf[kDicomDirTextMax * 3];
  KxSnprintfC(buf, sizeof buf, fmt, args...);
  return buf;
}

bool Is(const char* modality, const char* what) { return std::string(modality) == what; }

// The result belongs to gettext and must not be freed; without a translation it is the text passed
// in.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The text of a patient record: its name; for an anonymised record with an empty name, its
// patient ID; with neither, the translated "Unnamed patient". Every record gets an item,
// so that its studies and series can be opened.
std::string PatientLabel(const CDicomDirPatient& patient) {
  char text[kDicomDirTextMax] = "";
  if (patient.o_bGetPatientsName(text) && text[0]) return text;
  text[0] = 0;
  if (patient.o_bGetPatientID(text) && text[0]) return text;
  return Tr("Unnamed patient");
}

// A named application colour, read when it is used so that a changed palette shows at once.
COLORREF AppColour(const char* name) { return FWK::GAppColor::Get(FWK::GAppColor::Add(name)); }

// Mount table fields escape blanks, tabs, new lines and backslashes as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three characters have to follow the backslash, otherwise it is copied as it stands. Example:
    // "MY\040CD" gives 0 * 64 + 4 * 8 + 0 = 32, a blank, and so "MY CD".
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::isdigit(static_cast<unsigned char>(field[i + 1])) && std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The nine item icons drawn at the given side: 0 CD root, 1 patient, 2 study, 3 series,
// 4 image, 5 chosen folder, 6 server, 7 wavelet series, 8 JPEG series.
HIMAGELIST MakeIcons(int side) {
  // The order in which the pictures are drawn is the icon number that the Insert calls pass, so a
  // new picture belongs at the end, with the three counts of nine raised.
  HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 9, 0);
  if (!list) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made for the screen and not for dc, because a new memory DC holds a monochrome bitmap and a
  // bitmap compatible with it would have no colours.
  HBITMAP strip = ::CreateCompatibleBitmap(screen, side * 9, side);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, strip);
  const COLORREF mask = RGB(255, 0, 255);
  HBRUSH back = ::CreateSolidBrush(mask);
  const RECT all{0, 0, side * 9, side};
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);
  static const COLORREF kColours[9] = {RGB(200, 200, 210), RGB(230, 180, 120), RGB(240, 210, 90), RGB(90, 150, 230),
                                       RGB(160, 160, 160), RGB(240, 200, 80), RGB(80, 180, 120), RGB(170, 110, 220),
                                       RGB(220, 110, 90)};
  // The drawing unit scales the shapes with the icon: 2 pixels at side 16, 4 at side 32. The
  // minimum of 1 keeps lines from collapsing at tiny sides.
  const int m = std::max(1, side / 8);
  for (int i = 0; i < 9; ++i) {
    const int x = i * side;
    HBRUSH fill = ::CreateSolidBrush(kColours[i]);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    switch (i) {
      case 0:  // a disc
        ::Ellipse(dc, x + m, m, x + side - m, side - m);
        ::Ellipse(dc, x + side / 2 - m, side / 2 - m, x + side / 2 + m, side / 2 + m);
        break;
      case 1:  // a head and shoulders
        ::Ellipse(dc, x + side / 3, m, x + side - side / 3, side / 2);
        ::RoundRect(dc, x + m * 2, side / 2, x + side - m * 2, side - m, side / 3, side / 3);
        break;
      case 2:
      case 5:  // a folder
        ::Rectangle(dc, x + m, m * 2, x + side / 2, m * 4);
        ::Rectangle(dc, x + m, m * 3, x + side - m, side - m * 2);
        break;
      case 6:  // a server box with its slots
        ::Rectangle(dc, x + m * 2, m, x + side - m * 2, side - m);
        for (int k = 1; k < 4; ++k) ::Rectangle(dc, x + m * 3, k * side / 4, x + side - m * 3, k * side / 4 + m);
        break;
      case 4:  // one sheet
        ::Rectangle(dc, x + m * 2, m * 2, x + side - m * 2, side - m * 2);
        break;
      default:  // a stack of sheets
        // Drawn from back to front: k = 2 is the sheet at the top right, and k = 0 comes last and
        // covers the others at the bottom left.
        for (int k = 2; k >= 0; --k)
          ::Rectangle(dc, x + m + k * m, m + (2 - k) * m, x + side - m * 3 + k * m, side - m * 3 + (2 - k) * m);
        break;
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(fill);
  }
  ::SelectObject(dc, oldBitmap);
  ::DeleteDC(dc);
  // The strip has to be out of the DC by now, since a bitmap still selected into one cannot be
  // added. Pixels in the mask colour become transparent, and the list keeps its own copy, so the
  // strip can be deleted.
  ImageList_AddMasked(list, strip, mask);
  ::DeleteObject(strip);
  return list;
}

std::vector<CdDrive> SystemDrives() {
  // If the mount table cannot be read the text stays empty, which yields no drives instead of an
  // error.
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  text << in.rdbuf();
  return CdDriveFolders(text.str());
}

}  // namespace

// Lists the CD drives that are mounted, in letter order, with the folder each one is mounted on. A
// drive without a matching mount line is left out. The text is a parameter, so the matching does
// not depend on the running system's table.
std::vector<CdDrive> CdDriveFolders(const std::string& mountsText) {
  std::vector<CdDrive> out;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    UINT type = 0;
    std::string device;
    if (!KxGetDrive(letter, &type, &device) || type != DRIVE_CDROM) continue;
    std::istringstream lines(mountsText);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string dev, dir;
      // Both fields are unescaped before use, since a device or folder name with blanks would not
      // match otherwise. The first matching line wins, so a device mounted twice gives one folder.
      if (!(fields >> dev >> dir) || Unescape(dev) != device) continue;
      out.push_back({letter, WithSeparator(Unescape(dir))});
      break;
    }
  }
  return out;
}

// 32767 is the framework's customary value for "as long as the frame allows". Docked at a side,
// the width is m_dockedWidth but not below the minimum, and only the height stretches.
CSize CSizingControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  if (bHorz) return CSize(bStretch ? 32767 : std::max<int>(m_szDefault.cx, m_szMin.cx), std::max<int>(m_szDefault.cy, m_szMin.cy));
  return CSize(std::max(m_dockedWidth, static_cast<int>(m_szMin.cx)), bStretch ? 32767 : std::max<int>(m_szDefault.cy, m_szMin.cy));
}

CSize CSizingControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

// Sets the buttons' state directly, without asking for command handlers. Button 2 has to stay out
// here as well, or this update would enable what Create disabled.
void CTreeCtrlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  for (int i = 0; i < 4; ++i)
    if (m_buttons[i].m_hWnd) m_buttons[i].EnableWindow(i != 2);
}

CTreeCtrlBar::~CTreeCtrlBar() {
  // The window goes first, because the tree still uses the font and the image list until it is
  // destroyed; neither is freed by the control.
  if (m_hWnd) DestroyWindow();
  if (m_menuBrush) ::DeleteObject(m_menuBrush);
  if (m_font) ::DeleteObject(m_font);
  if (m_images) ImageList_Destroy(m_images);
}

BOOL CTreeCtrlBar::Create(CWnd* parent, const RECT& rect, bool largeMode, UINT id, const std::string& tooltipFont,
                          int tooltipFontSize) {
  m_largeMode = largeMode;
  m_dockedWidth = largeMode ? 480 : 280;
  m_szDefault = CSize(rect.right - rect.left, rect.bottom - rect.top);
  m_dwStyle = CBRS_ALIGN_LEFT;
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // Created without WS_VISIBLE, so the bar stays hidden until it is shown. A failure further down
  // returns FALSE and leaves what exists to the destructor.
  if (!CWnd::CreateEx(0, cls, "DICOMDIR", WS_CHILD | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  const RECT none{0, 0, 10, 10};
  if (!m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS |
                         TVS_SHOWSELALWAYS,
                     none, this, kTreeCtrlId))
    return FALSE;
  // The row height leaves room for the icons made below: 40 for icons of 32, 20 for icons of 16.
  m_tree.SendMessage(TVM_SETITEMHEIGHT, m_largeMode ? 40 : 20);
  ApplyTreeColours();
  m_images = MakeIcons(m_largeMode ? 32 : 16);
  if (m_images) m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
  LOGFONTA lf{};
  lf.lfHeight = m_largeMode ? -18 : -10;
  lf.lfWeight = FW_NORMAL;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Verdana");
  m_font = ::CreateFontIndirect(&lf);
  if (m_font) m_tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  // Picture buttons on the menu colour; each one's tooltip says its command.
  static const char* const kTexts[4] = {"Load DICOMDIR", "Refresh tree", "Export images from CD", "Eject CD"};
  static const UINT kIds[4] = {kCmdLoadDicomDir, kCmdRefreshTree, kCmdExportFromCd, kCmdEjectCd};
  // The index i links text, command, picture and position. The picture numbers come in pairs, the
  // big one following the small one.
  for (int i = 0; i < 4; ++i) {
    ZRMFC_VARNButton& button = m_buttons[i];
    button.o_SetTooltipText(ZRMFC_ToWide(Tr(kTexts[i])));
    button.o_SetFontNameTooltip(tooltipFont);
    button.o_SetFontSize(tooltipFontSize);
    button.o_SetBkColor(AppColour("cMenu"));
    button.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_SMALL, kButtonImages[i]);
    button.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_BIG, kButtonImages[i] + 1);
    const RECT r{0, 0, 43, 43};
    if (!button.o_Create(kTexts[i], r, this, kIds[i])) return FALSE;
    button.o_UpdateRectInterne();
  }
  // Exporting images from the CD is not offered: its button stays disabled.
  m_buttons[2].EnableWindow(FALSE);
  // The WM_SIZE sent while the window was being created came before the tree existed and was
  // ignored by Layout, so the children are placed here.
  RECT client{};
  GetClientRect(&client);
  Layout(client.right, client.bottom);
  return TRUE;
}

void CTreeCtrlBar::ApplyTreeColours() {
  if (!m_tree.m_hWnd) return;
  // Only a changed colour is set again: setting one repaints the tree.
  const COLORREF back = AppColour("cMenu"), text = AppColour("cMenuText");
  if (static_cast<COLORREF>(m_tree.SendMessage(TVM_GETBKCOLOR)) != back)
    m_tree.SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(back));
  if (static_cast<COLORREF>(m_tree.SendMessage(TVM_GETTEXTCOLOR)) != text)
    m_tree.SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(text));
  if (static_cast<COLORREF>(m_tree.SendMessage(TVM_GETLINECOLOR)) != text)
    m_tree.SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(text));
}

void CTreeCtrlBar::Layout(int cx, int cy) {
  if (!m_tree.m_hWnd) return;
  // The tree ends 56 pixels above the bottom and the buttons start at 51, which leaves a gap of 5.
  // A bar 280 wide puts the buttons at x = 10, 80, 150 and 220. The minimum of 0 covers a bar
  // smaller than its margins.
  m_tree.MoveWindow(5, 5, std::max(0, cx - 10), std::max(0, cy - 5 - 56));
  for (int i = 0; i < 4; ++i)
    if (m_buttons[i].m_hWnd) m_buttons[i].MoveWindow(10 + i * cx / 4, cy - 51, 43, 43);
}

void CTreeCtrlBar::Show(bool show) {
  if (show == m_visible) return;
  m_visible = show;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Makes the parent lay out its children again. The message carries a size of 0 x 0, so the
  // parent has to take its size from its own client area and not from the message.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_SIZE, 0, 0);
}

// The same icon serves both states, so selecting an item does not change its picture. TVI_LAST
// keeps items in the order of insertion, on which the position lookups in OpenSelection and
// OpenFromDicomDir depend.
HTREEITEM CTreeCtrlBar::Insert(const std::string& text, int icon, DWORD_PTR data, HTREEITEM parent) {
  return m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text.c_str(), icon, icon, 0, 0,
                           static_cast<LPARAM>(data), parent, TVI_LAST);
}

// The file is read before anything is removed, so a failed reload leaves the earlier root of that
// folder in place. On failure m_lastError holds the reason. On success the new root is the last in
// m_roots but has no tree item until FillDicomDirRoot runs.
bool CTreeCtrlBar::AddDicomDir(const std::string& folderIn, char drive) {
  const std::string folder = WithSeparator(folderIn);
  auto dir = std::make_unique<CDicomDir>();
  if (!dir->o_bSetFichier(OnMedium(folder + "DICOMDIR").c_str())) {
    m_lastError = dir->o_GetError();
    return false;
  }
  if (dir->o_uiGetNbPatients() == 0) {
    m_lastError = "The DICOMDIR holds no patient";
    return false;
  }
  m_lastError.clear();
  ForgetRefusedDicomDir(folder);
  // A folder has at most one root, so loading it again replaces the old one. Its tree items go
  // before the root that owns their DICOMDIR.
  for (auto it = m_roots.begin(); it != m_roots.end(); ++it)
    if ((*it)->folder == folder) {
      if ((*it)->item) m_tree.DeleteItem((*it)->item);
      m_roots.erase(it);
      break;
    }
  auto root = std::make_unique<CdRoot>();
  root->dicomDir = std::move(dir);
  root->kind = 1;
  root->folder = folder;
  root->drive = drive;
  m_roots.push_back(std::move(root));
  return true;
}

// Tries the folder itself and its direct subfolders, no deeper. The subfolders are sorted because
// the directory iterator gives no fixed order. ShowRefusedDicomDir has to follow the failed
// AddDicomDir at once, as it reports the reason left in m_lastError. The result counts only the
// DICOMDIRs that were loaded.
int CTreeCtrlBar::LoadFolder(const std::string& folderIn) {
  std::vector<std::string> folders{WithSeparator(folderIn)};
  std::error_code ec;
  std::vector<std::string> subs;
  for (const auto& e : std::filesystem::directory_iterator(folders[0], ec))
    if (e.is_directory(ec)) subs.push_back(WithSeparator(e.path().string()));
  std::sort(subs.begin(), subs.end());
  folders.insert(folders.end(), subs.begin(), subs.end());
  int added = 0;
  for (const auto& f : folders)
    if (AddDicomDir(f)) {
      FillDicomDirRoot(*m_roots.back(), 5);
      ++added;
    } else {
      ShowRefusedDicomDir(f, 5);
    }
  if (added) m_filled = true;
  return added;
}

void CTreeCtrlBar::ForgetRefusedDicomDir(const std::string& folder) {
  for (auto it = m_refused.begin(); it != m_refused.end();) {
    // The item is deleted while the entry still holds its handle; erase then gives the next entry,
    // since the old iterator is no longer valid.
    if (it->second.folder == folder) {
      m_tree.DeleteItem(it->first);
      it = m_refused.erase(it);
    } else {
      ++it;
    }
  }
}

void CTreeCtrlBar::ShowRefusedDicomDir(const std::string& folderIn, int icon, char drive) {
  // A medium or folder without a DICOMDIR is none of the tree's; one whose DICOMDIR was
  // refused gets a root line that says which and why (the reason is the reader's).
  const std::string folder = WithSeparator(folderIn);
  std::error_code ec;
  if (!std::filesystem::exists(OnMedium(folder + "DICOMDIR"), ec)) return;
  ForgetRefusedDicomDir(folder);
  const std::string reason = m_lastError.empty() ? Tr("unknown error") : m_lastError;
  HTREEITEM item = Insert(Format(Tr("%s: the DICOMDIR could not be read: %s"), folder.c_str(), reason.c_str()), icon, 0,
                          TVI_ROOT);
  if (item) m_refused[item] = Refused{folder, drive};
}

// Rebuilds everything from the server and the drives, so roots loaded from a chosen folder
// disappear. The items are deleted before the records they point to. Handles obtained before this
// call are invalid afterwards.
void CTreeCtrlBar::RefreshTree() {
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  m_tree.DeleteAllItems();
  m_roots.clear();
  m_records.clear();
  m_refused.clear();
  AddServerRoot();
  struct Why {
    std::string folder;
    char drive;
    std::string reason;
  };
  // The next AddDicomDir overwrites m_lastError, so each reason is kept here and put back before
  // its line is shown. This also places the refused media below the readable ones.
  std::vector<Why> refused;
  for (const CdDrive& drive : m_driveScan ? m_driveScan() : SystemDrives())
    if (!AddDicomDir(drive.folder, drive.letter)) refused.push_back({drive.folder, drive.letter, m_lastError});
  // Filled only after all drives are read: the root item is created here, and the roots still
  // waiting have none yet.
  for (auto& root : m_roots)
    if (root->kind == 1) FillDicomDirRoot(*root, 0);
  for (const Why& why : refused) {
    m_lastError = why.reason;
    ShowRefusedDicomDir(why.folder, 0, why.drive);
  }
  if (m_document) m_document->RefreshAllViews();
  m_filled = true;
  SetCursor(old);
}

// Adds nothing when there is no document or the server has no studies. The studies share a single
// patient item, so studies and series sit at the same depths as under a DICOMDIR root and
// OpenSelection can treat both alike.
void CTreeCtrlBar::AddServerRoot() {
  if (!m_document) return;
  const std::vector<CdServerStudy> studies = m_document->GetServerStudies();
  if (studies.empty()) return;
  auto root = std::make_unique<CdRoot>();
  root->kind = 2;
  root->item = Insert(Tr("KOLT4 SERVER"), 6, 0, TVI_ROOT);
  HTREEITEM patient = Insert("", 1, 0, root->item);
  m_roots.push_back(std::move(root));
  HTREEITEM firstSeries = nullptr;
  DWORD_PTR studyNumber = 0, seriesNumber = 0;
  for (const CdServerStudy& study : studies) {
    m_tree.SetItemText(patient, study.patientName.c_str());
    HTREEITEM studyItem =
        Insert(Format(Tr("%s %s"), study.dateText.substr(0, 10).c_str(), study.description.c_str()), 2, studyNumber++, patient);
    int position = 0;
    for (const CdServerSeries& series : study.series) {
      // Native DICOM takes precedence over wavelet, and wavelet over JPEG. A series without images
      // is then marked as JPEG whatever its flags say; OpenFromServer answers it with a message.
      int icon = series.nativeDicom ? 3 : series.wavelet ? 7 : series.jpeg ? 8 : 3;
      std::string desc = series.description;
      if (series.imageCount == 0) desc = "[JPEG] " + desc, icon = 8;
      HTREEITEM item = Insert(Format(Tr("[%s] %d: %s (%d %s)"), series.modality.c_str(), ++position, desc.c_str(),
                                     series.imageCount, Tr("Im")),
                              icon, seriesNumber++, studyItem);
      if (!firstSeries) firstSeries = item;
    }
  }
  if (firstSeries) m_tree.SelectItem(firstSeries);
}

// Level 0 is a series, 1 a study, 2 a patient and 3 the root. The positions run from the root
// down, so index 2 exists only up to level 1 and index 3 only at level 0; -1 stands for "none
// chosen".
void CTreeCtrlBar::OpenFromServer(int level, const std::vector<int>& positions) {
  const int study = (level == 0 || level == 1) ? positions[2] : -1;
  const int series = level == 0 ? positions[3] : -1;
  if (study >= 0 && series >= 0) {
    // The list is fetched again and may differ from the one the tree was built from, hence the
    // range checks before the series is looked up.
    const std::vector<CdServerStudy> studies = m_document->GetServerStudies();
    if (study < static_cast<int>(studies.size()) && series < static_cast<int>(studies[study].series.size()) &&
        studies[study].series[series].imageCount == 0) {
      MessageBoxA(m_hWnd, Tr("No DICOM image in this series"), "KOLTOXU", MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  m_document->DisplayExamen(study, series, level == 3, level == 1);
}

// Expects a root whose DICOMDIR is loaded, and gives it its tree item. Patients and studies get an
// item for every record, in record order; OpenFromDicomDir counts siblings to find the record
// again, so none may be skipped.
void CTreeCtrlBar::FillDicomDirRoot(CdRoot& root, int icon) {
  root.item = Insert(root.folder, icon, 0, TVI_ROOT);
  const CDicomDir& dir = *root.dicomDir;
  // Stores a copy on the heap, so its address stays valid while m_records grows, and returns that
  // address as item data. OpenFromDicomDir casts it back by the item's level, so a series item has
  // to carry a series record and an image item an image record.
  auto keep = [this](auto record) {
    using R = decltype(record);
    m_records.push_back(std::make_unique<R>(record));
    return reinterpret_cast<DWORD_PTR>(m_records.back().get());
  };
  for (unsigned p = 0; p < dir.o_uiGetNbPatients(); ++p) {
    const CDicomDirPatient patient = dir.o_GetPatient(p);
    HTREEITEM patientItem = Insert(PatientLabel(patient), 1, kPatientNotOpened, root.item);
    for (unsigned s = 0; s < patient.o_uiGetNbExamens(); ++s) {
      const CDicomDirExamen study = patient.o_GetExamen(s);
      char date[kDicomDirTextMax] = "", desc[kDicomDirTextMax] = "";
      study.o_bGetStudyDate(date);
      study.o_bGetStudyDescription(desc);
      HTREEITEM studyItem =
          Insert(Format(Tr("%s %s"), DayMonthYear(date).c_str(), desc), 2, keep(CDicomDirExamen(study)), patientItem);
      // Key images: the documents of the study's first key-object series.
      HTREEITEM keyItem = nullptr;
      // This runs before the other series are inserted, so a key image item is the study's first
      // child and is also what the selection below picks. The break leaves later KO series out.
      for (unsigned k = 0; k < study.o_uiGetNbSeries(); ++k) {
        const CDicomDirSerie series = study.o_GetSerie(k);
        char modality[kDicomDirTextMax] = "";
        series.o_bGetModality(modality);
        if (!Is(modality, "KO")) continue;
        CStringArray uids;
        for (unsigned d = 0; d < series.o_uiGetNbImages(); ++d)
          series.o_GetKODoc(d).o_iFillInstanceUIDArray(CString(root.folder.c_str()), uids);
        for (int u = 0; u < uids.GetSize(); ++u) m_keyImageUids.emplace_back(static_cast<const char*>(uids[u]));
        if (!m_keyImageUids.empty()) keyItem = Insert(Tr("KEY IMAGES"), 3, keep(CDicomDirSerie(series)), studyItem);
        break;
      }
      // One series item with what was put under it: parts counts the series records, images the
      // items really inserted.
      struct Merged {
        std::string modality;
        HTREEITEM item;
        int images;
        int parts;
      };
      std::vector<Merged> items;
      int number = 0;
      for (unsigned k = 0; k < study.o_uiGetNbSeries(); ++k) {
        const CDicomDirSerie series = study.o_GetSerie(k);
        char modality[kDicomDirTextMax] = "", sdesc[kDicomDirTextMax] = "";
        series.o_bGetModality(modality);
        if (Is(modality, "KO") || Is(modality, "PR") || Is(modality, "SR")) continue;
        series.o_bGetSeriesDescription(sdesc);
        Merged* target = nullptr;
        // Series of a merged modality share the first item of that modality. The pointer into
        // items is looked up again for each series, as a push_back may move the elements.
        if (m_document && m_document->IsMergedModality(modality))
          for (auto& m : items)
            if (m.modality == modality) target = &m;
        if (!target) {
          // Only new items advance the number, so the labels count up without gaps even when
          // series are merged or left out.
          ++number;
          HTREEITEM item = Insert(Format(Tr("[%s] %d: %s (%d %s)"), modality, number, sdesc,
                                         static_cast<int>(series.o_uiGetNbImages()), Tr("Im")),
                                  3, keep(CDicomDirSerie(series)), studyItem);
          items.push_back({modality, item, 0, 0});
          target = &items.back();
        }
        ++target->parts;
        for (unsigned i = 0; i < series.o_uiGetNbImages(); ++i) {
          const CDicomDirImage image = series.o_GetImage(i);
          char number[kDicomDirTextMax] = "", fileId[kDicomDirTextMax] = "", sop[kDicomDirTextMax] = "";
          // An image without an instance number or a file ID gets no item and so is not opened
          // later either.
          if (!image.o_bGetInstanceNumber(number) || !image.o_bGetReferencedFileID(fileId)) continue;
          const std::string label = Format("[%s] %s", number, AfterLastBackslash(fileId).c_str());
          const DWORD_PTR data = keep(CDicomDirImage(image));
          Insert(label, 4, data, target->item);
          ++target->images;
          // A key image appears twice, under its series and under the key image item. Both items
          // share one record, so freeing it concerns both.
          if (keyItem && image.o_bGetReferencedSOPInstanceUIDInFile(sop) &&
              std::find(m_keyImageUids.begin(), m_keyImageUids.end(), sop) != m_keyImageUids.end())
            Insert(label, 4, data, keyItem);
        }
      }
      // With several parts the first series' description no longer fits, so the label shows just
      // the modality and the total: two series of 3 and 4 images give "(7 Im)".
      for (auto& m : items)
        if (m.parts > 1) m_tree.SetItemText(m.item, Format("[%s] (%d Im)", m.modality.c_str(), m.images).c_str());
    }
  }
  // Selection: the root with more than two patients, else the first series.
  if (dir.o_uiGetNbPatients() > 2) {
    m_tree.SelectItem(root.item);
  } else {
    // Goes down through the first patient and the first study to the first series; a missing level
    // ends the walk with a null item.
    HTREEITEM item = m_tree.GetChildItem(root.item);
    if (item) item = m_tree.GetChildItem(item);
    if (item) item = m_tree.GetChildItem(item);
    // Without a first series, the tree keeps its focus and its roots as they are.
    if (!item) return;
    m_tree.SelectItem(item);
  }
  if (m_tree.m_hWnd) m_tree.SetFocus();
  for (auto& r : m_roots)
    if (r->item) m_tree.Expand(r->item, TVE_EXPAND);
}

// Works from any depth, because it climbs to the root line first. Drive 0 means that there is
// nothing to eject. The tree is rebuilt even when ejecting fails, and the handles read here must
// not be used after that.
bool CTreeCtrlBar::EjectSelected() {
  HTREEITEM item = m_tree.GetSelectedItem();
  for (HTREEITEM p = item; p; p = m_tree.GetParentItem(p)) item = p;
  char drive = 0;
  for (auto& r : m_roots)
    if (item && r->item == item) drive = r->drive;
  // The root line of a medium whose DICOMDIR was refused ejects that medium as well.
  if (const auto refused = m_refused.find(item); item && refused != m_refused.end()) drive = refused->second.drive;
  // Roots loaded from a chosen folder have no drive of their own.
  const bool ejected = drive != 0 && EjectMedia(drive);
  RefreshTree();
  return ejected;
}

// Items are found by position, not by their data, because server items and DICOMDIR items carry
// different data. A refused root line is not in m_roots and therefore opens nothing, and neither
// does an image item.
void CTreeCtrlBar::OpenSelection() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  // Depth of the item and its position (and its ancestors') among their siblings.
  std::vector<HTREEITEM> chain;
  for (HTREEITEM i = item; i; i = m_tree.GetParentItem(i)) chain.insert(chain.begin(), i);
  const int depth = static_cast<int>(chain.size()) - 1;  // 0 root .. 3 series
  if (depth > 3) return;
  std::vector<int> positions;
  // For the second series of a patient's third study under the first root, positions becomes 0,
  // patient, 2, 1: one entry per depth, counted from 0.
  for (HTREEITEM i : chain) {
    int pos = 0;
    for (HTREEITEM p = m_tree.GetPrevSiblingItem(i); p; p = m_tree.GetPrevSiblingItem(p)) ++pos;
    positions.push_back(pos);
  }
  CdRoot* root = nullptr;
  for (auto& r : m_roots)
    if (r->item == chain[0]) root = r.get();
  if (!root || !m_document) return;
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (root->kind == 2)
    OpenFromServer(3 - depth, positions);
  else
    OpenFromDicomDir(3 - depth, positions, *root, depth >= 1 ? chain[1] : m_tree.GetChildItem(chain[0]));
  SetCursor(old);
}

// Adds every study of the patient that the document does not hold yet, not only the selected one,
// and then displays the selection. Levels 2 and 3 name no study or series, so they show the first
// of each.
void CTreeCtrlBar::OpenFromDicomDir(int level, const std::vector<int>& positions, CdRoot& root, HTREEITEM patientItem) {
  if (!m_document || !patientItem) return;
  const CDicomDir& dir = *root.dicomDir;
  // The patient record of the patient item: every record has its item, in record order.
  int patientIndex = 0;
  for (HTREEITEM p = m_tree.GetPrevSiblingItem(patientItem); p; p = m_tree.GetPrevSiblingItem(p)) ++patientIndex;
  if (patientIndex >= static_cast<int>(dir.o_uiGetNbPatients())) return;
  const CDicomDirPatient patient = dir.o_GetPatient(static_cast<unsigned>(patientIndex));
  int selStudy = 0, selSeries = 0;
  if (level == 0) selStudy = positions[2], selSeries = positions[3];
  if (level == 1) selStudy = positions[2];
  char name[kDicomDirTextMax] = "";
  patient.o_bGetPatientsName(name);  // the record's own name, empty or not, goes with the study
  HTREEITEM studyItem = m_tree.GetChildItem(patientItem);
  // The item moves on in the loop header together with the record number, so the continue for a
  // study already in the document keeps the two in step.
  for (unsigned s = 0; s < patient.o_uiGetNbExamens(); ++s, studyItem = studyItem ? m_tree.GetNextSiblingItem(studyItem) : nullptr) {
    const CDicomDirExamen study = patient.o_GetExamen(s);
    char uid[kDicomDirTextMax] = "", desc[kDicomDirTextMax] = "", date[kDicomDirTextMax] = "";
    study.o_bGetStudyInstanceUID(uid);
    const int existing = m_document->FindExamenByStudyUID(uid);
    if (existing >= 0) {
      // The patient item's data changes from kPatientNotOpened to the document's number of the
      // first study, which the display step at the end starts from. It is set once, here or after
      // AddExamen.
      if (s == 0 && m_tree.GetItemData(patientItem) == kPatientNotOpened) m_tree.SetItemData(patientItem, existing);
      continue;
    }
    study.o_bGetStudyDescription(desc);
    study.o_bGetStudyDate(date);
    CdStudy out;
    out.instanceUID = uid;
    out.description = desc;
    out.date = DayMonthYear(date);
    out.patientName = name;
    unsigned left = study.o_uiGetNbSeries();
    int index = 0;
    // The series are read from the tree and not from the DICOMDIR, so merged series arrive as one,
    // under the first one's description and UID, and the key images arrive as a series of their
    // own.
    for (HTREEITEM child = studyItem ? m_tree.GetChildItem(studyItem) : nullptr; child && left > 0;
         child = m_tree.GetNextSiblingItem(child), --left) {
      auto* record = reinterpret_cast<CDicomDirSerie*>(m_tree.GetItemData(child));
      if (!record) continue;
      char modality[kDicomDirTextMax] = "", sdesc[kDicomDirTextMax] = "", suid[kDicomDirTextMax] = "";
      record->o_bGetModality(modality);
      if (Is(modality, "SR")) continue;
      record->o_bGetSeriesDescription(sdesc);
      record->o_bGetSeriesInstanceUID(suid);
      // The index counts in sibling order, so it matches the position that was taken from the tree
      // for the selected series.
      CdSeries series{modality, sdesc, suid, index++, {}};
      if (!Is(modality, "PR"))
        for (HTREEITEM im = m_tree.GetChildItem(child); im; im = m_tree.GetNextSiblingItem(im)) {
          auto* image = reinterpret_cast<CDicomDirImage*>(m_tree.GetItemData(im));
          char number[kDicomDirTextMax] = "", fileId[kDicomDirTextMax] = "";
          image->o_bGetInstanceNumber(number);
          image->o_bGetReferencedFileID(fileId);
          series.images.push_back({number, FilePath(root.folder, fileId), Is(modality, "KO")});
        }
      out.series.push_back(std::move(series));
    }
    if (static_cast<int>(s) == selStudy) out.selectedSeries = selSeries;
    const int added = m_document->AddExamen(out);
    // A refused study ends the whole opening: studies added before it stay in the document, but
    // nothing is displayed.
    if (added < 0) return;
    if (s == 0 && m_tree.GetItemData(patientItem) == kPatientNotOpened) m_tree.SetItemData(patientItem, added);
  }
  // Relies on the patient's studies having consecutive numbers in record order: with the first at
  // 4, the third study (selStudy 2) is 6.
  const int first = static_cast<int>(m_tree.GetItemData(patientItem));
  if (level != 0) m_document->PostStudyLayout(first + selStudy);
  m_document->DisplayExamen(first + selStudy, selSeries, level == 3, level == 1);
  m_document->SetPathName(root.folder);
}

LRESULT CTreeCtrlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_ERASEBKGND: {
      // The bar's background is the menu colour.
      RECT client{};
      GetClientRect(&client);
      HBRUSH brush = ::CreateSolidBrush(AppColour("cMenu"));
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      ::DeleteObject(brush);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      // Child controls paint on the menu colour.
      const COLORREF menu = AppColour("cMenu");
      // The control paints with the brush after this handler has returned, so it is kept in a
      // member and replaced only when the colour changes. The destructor deletes the last one.
      if (!m_menuBrush || m_menuBrushColour != menu) {
        if (m_menuBrush) ::DeleteObject(m_menuBrush);
        m_menuBrush = ::CreateSolidBrush(menu);
        m_menuBrushColour = menu;
      }
      ::SetBkColor(reinterpret_cast<HDC>(wParam), menu);
      return reinterpret_cast<LRESULT>(m_menuBrush);
    }
    case WM_LBUTTONDOWN:
      // A press on the bar does not drag it.
      return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Notifications from other children go on to the base class.
      if (nm->idFrom != kTreeCtrlId) break;
      if (nm->code == static_cast<UINT>(TVN_ITEMEXPANDINGA)) {
        // Series and images never expand.
        auto* tv = reinterpret_cast<NMTREEVIEWA*>(lParam);
        // Counts the ancestors: a series has three and an image four. TRUE forbids the expansion,
        // so the image items hold the data for opening but stay out of sight.
        int depth = 0;
        for (HTREEITEM p = m_tree.GetParentItem(tv->itemNew.hItem); p; p = m_tree.GetParentItem(p)) ++depth;
        return depth >= 3 ? TRUE : FALSE;
      }
      if (nm->code == NM_CUSTOMDRAW) {
        // Disabled items grey on the menu colour, selected ones highlighted on mid grey.
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
          // Checking the colours at each paint picks up a changed palette. Once they match nothing
          // is set, so this does not start another repaint.
          ApplyTreeColours();
          // Asks for a notification per item; without it the stage below, which sets the text
          // colours, would not be reached.
          return CDRF_NOTIFYITEMDRAW;
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          if (cd->nmcd.uItemState & CDIS_DISABLED) {
            cd->clrText = AppColour("cGrayText");
            cd->clrTextBk = AppColour("cMenu");
          } else if (cd->nmcd.uItemState & CDIS_SELECTED) {
            cd->clrText = AppColour("cHighlight");
            cd->clrTextBk = RGB(128, 128, 128);
          } else {
            cd->clrText = AppColour("cMenuText");
            cd->clrTextBk = AppColour("cMenu");
          }
          return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
      }
      if (nm->code == NM_DBLCLK) {
        OpenSelection();
        // TRUE keeps the tree from its own double click action, which would expand or collapse the
        // item.
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCmdRefreshTree:
          RefreshTree();
          return 0;
        case kCmdExportFromCd:
          return 0;
        case kCmdEjectCd:
          EjectSelected();
          return 0;
        case kCmdLoadDicomDir:
          if (m_chooseFolder)
            if (const std::string folder = m_chooseFolder(); !folder.empty() && LoadFolder(folder) == 0) {
              // Neither the folder nor any of its subfolders holds one: say so rather
              // than leave the tree as it was without a word.
              std::string text = Tr("The folder %s holds no DICOMDIR (nor do its subfolders).");
              // The folder is put in by replacement and not by a format call, so a translation
              // without %s is simply shown without the folder.
              if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, folder);
              MessageBoxA(m_hWnd, text.c_str(), "KOLTOXU", MB_OK | MB_ICONINFORMATION);
            }
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace cdbrowse
