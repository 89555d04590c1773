// The movie export dialog.
#include <koltoxu/DialogExportAvi.h>

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <clipwriter/VARNGestionMpegGlobal.h>
#include <corekit/CFileOperation.h>
#include <imagebank/CVARNImage.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <win32/shellfolders.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <user/commdlg.h>

#include <libintl.h>

#include <algorithm>

using namespaceVARNGestionMpeg::TAG_DATAS_AFFICHAGE;
using namespaceVARNGestionMpeg::VARNGestionMpegGlobal;

namespace {

// When the catalogue has no translation, dgettext hands back the English text itself, so the
// result is usable in either case. Copying into a std::string frees callers from the catalogue's
// own memory.
std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

// Indexes into m_texts, which OnInitDialog fills by name; a new entry needs a slot in that array
// and an assignment there.
enum Text { kSuccess, kFailed, kFileMessage, kSizeMessage, kCodecMessage, kInProgress };

// The selection colour of the frame slider.
constexpr COLORREF kSelectionColour = 0xFF8000;

// Backslashes of the program's stored folders become "/".
std::string Generic(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

// An export takes two messages: the button's handler checks the selection and asks for a file,
// then posts UM_AVI_EXPORT_RUN, whose handler gathers the frames and compresses them. The slider
// counts from 1, while images and frames count from 0, so values crossing between the two shift by
// one.
BEGIN_MESSAGE_MAP(CDialogExportAvi, ZRMFC_Dialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_AVI_BEGINNING, OnBeginning)
ON_BN_CLICKED(IDC_AVI_END, OnEnd)
ON_BN_CLICKED(IDC_AVI_EXPORT, OnExport)
ON_MESSAGE(UM_AVI_EXPORT_RUN, OnRunExport)
END_MESSAGE_MAP()

CDialogExportAvi::CDialogExportAvi(CMainFrame* parent)
    : ZRMFC_Dialog(IDD_AVI_EXPORT, parent), m_frame(parent), m_slider(kSelectionColour) {
  // The dialog is modeless: the window is made here and lives as long as the object. OnInitDialog
  // runs inside this call, when the members are already constructed.
  Create(IDD_AVI_EXPORT, parent);
}

// The window must go while this object still exists, because its messages are dispatched to it.
// The handle test covers a window that is already gone.
CDialogExportAvi::~CDialogExportAvi() {
  if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<IAviExportDialog> MakeAviExportDialog(CMainFrame* parent) {
  return std::make_unique<CDialogExportAvi>(parent);
}

// The base call comes first, then the slider and progress bar are attached to their controls,
// since range and colour settings need a live window. The bar's 0 to 100 is the percentage
// computed in Progress.
BOOL CDialogExportAvi::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_slider.SubclassDlgItem(IDC_AVI_SLIDER, this);
  m_progress.SubclassDlgItem(IDC_AVI_PROGRESS, this);
  m_progress.SetRange(0, 100);
  m_slider.SetPrimaryColor(kSelectionColour);
  ApplyCineRange();
  m_texts[kSuccess] = Tr("\nVideo export successful");
  m_texts[kFailed] = Tr("\nVideo export failed");
  m_texts[kFileMessage] = Tr("File not available for writing, try a different file name");
  m_texts[kSizeMessage] = Tr("Selected images do not have the same size.\nPlease change your selection");
  m_texts[kCodecMessage] =
      Tr("Cannot initialize the compression codec\nPlease verify that the XVID codec is available in the program list");
  m_texts[kInProgress] = Tr("\nVideo export in progress, please wait...");
  return TRUE;
}

bool CDialogExportAvi::IsVisible() const { return GetSafeHwnd() && IsWindowVisible(); }

// The counters are refreshed after the window has changed state, here and in Hide, so IsVisible
// already gives the new answer during the update.
void CDialogExportAvi::Show() {
  ShowWindow(SW_SHOW);
  RefreshSeriesCounters();
}

void CDialogExportAvi::Hide() {
  ShowWindow(SW_HIDE);
  RefreshSeriesCounters();
}

// Neither handler calls the base class, which would end the dialog; the window is only hidden and
// can be shown again.
void CDialogExportAvi::OnOK() { Hide(); }      // "Close"
void CDialogExportAvi::OnCancel() { Hide(); }  // the close box and Escape

void CDialogExportAvi::RefreshSeriesCounters() {
  if (CVARNViewerView* view = ActiveView())
    if (CVARNViewerDoc* doc = view->GetDocument()) doc->UpdateAllSeriesCounters();
}

CVARNViewerView* CDialogExportAvi::ActiveView() const { return m_frame ? m_frame->GetActiveViewPane() : nullptr; }

CViewerImage* CDialogExportAvi::CurrentImage() const {
  CVARNViewerView* view = ActiveView();
  return view ? view->GetActiveImage(false) : nullptr;
}

// A null image counts as not multi-frame, so callers may use the pointer without another test once
// this returns true.
bool CDialogExportAvi::IsMultiFrame(CViewerImage* image) { return image && image->GetFrameCount() > 1; }

void CDialogExportAvi::ApplyCineRange() {
  CViewerImage* image = CurrentImage();
  if (!IsMultiFrame(image)) return;
  const int first = image->GetCineFirstFrame(), last = image->GetCineLastFrame();
  image->SetCineFirstFrame(first);
  image->SetCineLastFrame(last);
}

// The casts are needed because SendMessage is not const; both messages only read the slider.
void CDialogExportAvi::GetSelection(int& first, int& last) const {
  first = static_cast<int>(const_cast<CZRMFC_SliderSelection&>(m_slider).SendMessage(TBM_GETSELSTART));
  last = static_cast<int>(const_cast<CZRMFC_SliderSelection&>(m_slider).SendMessage(TBM_GETSELEND));
}

// A range of one position or less is refused and leaves the slider as it was. Otherwise the range
// is set before the stored selection is restored; when both ends are still -1 the selection is
// cleared.
bool CDialogExportAvi::SetSliderRange(int first, int last) {
  if (first >= last || !GetSafeHwnd()) return false;
  m_slider.SetRange(first, last, TRUE);
  RefreshPositionText();
  // The stored selection: the cine range of a multi-frame image, else the series' pair.
  int a = -1, b = -1;
  CViewerImage* image = CurrentImage();
  if (IsMultiFrame(image)) {
    // Stored frames 0 to 9 appear on the slider as 1 to 10; StoreSelection does the reverse.
    a = image->GetCineFirstFrame() + 1;
    b = image->GetCineLastFrame() + 1;
  } else if (CVARNViewerView* view = ActiveView()) {
    if (CVARNSerie* serie = view->GetCurrentSerie()) serie->GetIconViewPosition(a, b);
  }
  if (a == -1 && b == -1)
    m_slider.ClearSel(TRUE);
  else
    m_slider.SetSelection(a, b);
  m_slider.Invalidate();
  m_progress.SetPos(0);
  return true;
}

// Moves the thumb and its text without asking the view for another image, unlike OnHScroll.
bool CDialogExportAvi::SetSliderPosition(int position) {
  if (!GetSafeHwnd() || position < m_slider.GetRangeMin() || position > m_slider.GetRangeMax()) return false;
  m_slider.SetPos(position);
  RefreshPositionText();
  return true;
}

void CDialogExportAvi::RefreshPositionText() {
  CString text;
  // With a range of 1 to 40 and the thumb at 12 this shows "12/40".
  text.Format("%d/%d", m_slider.GetPos(), m_slider.GetRangeMax() - m_slider.GetRangeMin() + 1);
  if (CWnd* item = GetDlgItem(IDC_AVI_POSITION)) item->SetWindowText(text);
}

// A multi-frame image changes its own frame and is redrawn at once. For a series the view is sent
// the zero-based image index by a posted message, so it acts after this handler has returned.
void CDialogExportAvi::OnHScroll(UINT, UINT, CScrollBar*) {
  RefreshPositionText();
  const int position = m_slider.GetPos();
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  CViewerImage* image = CurrentImage();
  if (IsMultiFrame(image)) {
    if (position - 1 >= 0 && position - 1 < image->GetFrameCount()) {
      image->SetCurrentFrame(position - 1);
      view->UpdateCase(view->GetActiveCaseIndex(), image, true);
    }
  } else {
    view->PostMessage(UM_SHOW_IMAGE, static_cast<WPARAM>(position - 1), 0);
  }
}

// The selection is kept on the image or the series as well as on the slider, which lets
// SetSliderRange restore it later.
void CDialogExportAvi::StoreSelection(int first, int last) {
  CViewerImage* image = CurrentImage();
  CVARNViewerView* view = ActiveView();
  if (IsMultiFrame(image)) {
    image->SetCineFirstFrame(first - 1);
    image->SetCineLastFrame(last - 1);
    if (view) view->UpdateCase(view->GetActiveCaseIndex(), image, true);
  } else if (view) {
    if (CVARNSerie* serie = view->GetCurrentSerie()) serie->SetIconViewPosition(first, last);
  }
  m_slider.SetSelection(first, last);
  m_slider.Invalidate();
}

void CDialogExportAvi::OnBeginning() {
  int first = 0, last = 0;
  GetSelection(first, last);
  const int position = m_slider.GetPos();
  // With 5 to 20 selected, a thumb at 12 gives 12 to 20. At 25 the old end no longer lies after
  // the start, so the end becomes the slider's maximum.
  StoreSelection(position, position < last ? last : m_slider.GetRangeMax());
}

void CDialogExportAvi::OnEnd() {
  int first = 0, last = 0;
  GetSelection(first, last);
  const int position = m_slider.GetPos();
  // With 5 to 20 selected, a thumb at 12 gives 5 to 12. At 3 the old start is not before the end,
  // so the start falls back to 1.
  StoreSelection(first < position && first >= m_slider.GetRangeMin() ? first : 1, position);
}

std::string CDialogExportAvi::ProposedFileName(CViewerImage* image) {
  if (!image) return "fichierVideoVarn.avi";
  std::string folder = static_cast<const char*>(VARN_Utils::CFileOperation::GetSpecialFolderLocation(CSIDL_PERSONAL));
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  std::string name;
  if (CVARNImage* object = image->GetImageObject()) object->GetValue(DCM_PatientName, name);
  // The caret separates the parts of a DICOM name, and slashes would be taken for folders, so all
  // become blanks. "A^B^^" ends up as "A B" after the trim below; a name of blanks only becomes
  // empty.
  for (char& c : name)
    if (c == '^' || c == '/' || c == '\\') c = ' ';
  const size_t begin = name.find_first_not_of(' ');
  name = begin == std::string::npos ? std::string() : name.substr(begin, name.find_last_not_of(' ') - begin + 1);
  return folder + name + ".avi";
}

std::string CDialogExportAvi::FailureReason(int number) {
  switch (number) {
    case 104: return Tr("Selected images do not have the same size.\nPlease change your selection");
    case 201: return Tr("File not available for writing, try a different file name");
    case 204:
    case 208:
      return Tr("Cannot initialize the compression codec\nPlease verify that the XVID codec is available in the "
                "program list");
    // An unlisted number is shown as it is, for example "(305)".
    default: {
      CString text;
      text.Format("(%d)", number);
      return static_cast<const char*>(text);
    }
  }
}

void CDialogExportAvi::OnExport() {
  int first = 0, last = 0;
  GetSelection(first, last);
  // Equal ends are refused too, so an export spans at least two frames.
  if (!(first < last)) {
    ::MessageBoxA(GetSafeHwnd(), Tr("Invalid selection").c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
    return;
  }
  char file[MAX_PATH] = {};
  const std::string proposed = ProposedFileName(CurrentImage());
  // copy writes no terminator; the zeroed array and the byte held back supply it, and a longer
  // proposal is cut.
  proposed.copy(file, sizeof file - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetSafeHwnd();
  ofn.lpstrFilter = "Video Files (*.avi)\0*.avi\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "avi";
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&ofn)) return;
  m_path = file;
  // Posting lets this handler finish before the long export starts. The path waits in m_path, and
  // the selection is read again from the slider.
  PostMessage(UM_AVI_EXPORT_RUN, 0, 0);
}

void CDialogExportAvi::SetStatus(const std::string& text) {
  if (CWnd* item = GetDlgItem(IDC_AVI_STATUS)) {
    item->SetWindowText(text.c_str());
    // Repaints immediately, because the export occupies this thread and ordinary paint messages
    // would wait until it ends.
    item->UpdateWindow();
  }
}

void CDialogExportAvi::Progress(void* context) {
  auto* dialog = static_cast<CDialogExportAvi*>(context);
  if (!dialog->m_export || dialog->m_frameCount <= 0) return;
  dialog->SetStatus(dialog->m_texts[kInProgress]);
  // The divisor is twice the selection: with 50 frames, a count of 50 gives 50 percent and 100
  // gives 100.
  dialog->m_progress.SetPos(dialog->m_export->o_GetNbFramesAjoutees() * 100 / (2 * dialog->m_frameCount));
}

LRESULT CDialogExportAvi::OnRunExport(WPARAM, LPARAM) {
  CVARNViewerApp* app = GetViewerApp();
  const std::string codec = Generic(app ? app->GetCodecConfigPath() : std::string("ConfigCodecMpeg"));
  const std::string firstPass = codec + "/First", secondPass = codec + "/second";
  CVARNViewerView* view = ActiveView();
  CViewerImage* image = CurrentImage();
  CVARNViewerDoc* doc = view ? view->GetDocument() : nullptr;
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!view || !image || !doc || !serie) return 0;
  int first = 0, last = 0;
  GetSelection(first, last);

  VARNGestionMpegGlobal movie;
  movie.o_SetSubDirectory("VARN\\VARNVIEWER");
  movie.o_SetProgressCallback(&CDialogExportAvi::Progress, this);
  // Both ends are included: 3 to 10 makes 8 frames.
  m_frameCount = last - first + 1;
  int framesPerSecond = 12;
  bool added = true;
  if (image->GetFrameCount() < 2) {
    // The interval is in milliseconds, so 80 gives 12 frames per second. Above 1000 the division
    // yields 0, which is raised to 1; without a positive interval the default of 12 stays.
    if (view->GetCineInterval() > 0) framesPerSecond = std::max(1, 1000 / view->GetCineInterval());
    if (!serie->IsFullyLoaded()) {
      // The user exports again once the series is there.
      doc->PauseDownloads();
      serie->RestartDownload(first - 1, true, viewer::FORMAT_OWN);
      SetStatus(Tr("Please wait until download terminates"));
      return 0;
    }
    for (int i = first - 1; i <= last - 1 && added; ++i) {
      CViewerImage* each = serie->GetImage(i);
      CParametresImage* state = each ? each->GetDisplayState() : nullptr;
      CVARNImage* object = each ? each->GetImageObject() : nullptr;
      if (!state || !object) {
        added = false;
        break;
      }
      // Filter and sharpening are set on the image object itself, whereas windowing, rescaling and
      // inversion travel in the settings.
      object->o_vSetFilterType(static_cast<E_TYPE_FILTER>(state->GetFilterType()));
      object->o_vSetUnsharpenPropertiesNew(state->GetUnsharpStrength());
      TAG_DATAS_AFFICHAGE settings;
      settings.iWindowWidth = static_cast<int32_t>(state->GetWindowWidth());
      settings.iWindowCenter = static_cast<int32_t>(state->GetWindowCenter());
      settings.dRescaleSlope = state->GetRescaleSlope();
      settings.dRescaleIntercept = state->GetRescaleIntercept();
      settings.iInversion = state->GetInversion();
      added = movie.o_AddVARNImage(object, settings, -1, -1);
    }
  } else {
    CVARNImage* object = image->GetImageObject();
    CParametresImage* state = image->GetDisplayState();
    // A frame time of 40 ms gives 25 frames per second.
    if (object && object->GetFrameTime() > 0) framesPerSecond = std::max(1, static_cast<int>(1000.0 / object->GetFrameTime()));
    TAG_DATAS_AFFICHAGE settings;
    if (state) {
      settings.iWindowWidth = static_cast<int32_t>(state->GetWindowWidth());
      settings.iWindowCenter = static_cast<int32_t>(state->GetWindowCenter());
      settings.iInversion = state->GetInversion();
    }
    // One call hands over the whole zero-based frame range, where the series branch adds image by
    // image and passes -1 for both ends.
    added = object && movie.o_AddVARNImage(object, settings, first - 1, last - 1);
  }
  // Progress does nothing while this pointer is null, so the bar moves only during compression. It
  // points to a local object and must be cleared before returning.
  m_export = &movie;
  const bool written =
      added && movie.o_CompressInXvid(m_path.c_str(), framesPerSecond, 3000, firstPass.c_str(), secondPass.c_str());
  m_export = nullptr;
  if (written)
    SetStatus(m_texts[kSuccess]);
  else
    SetStatus(m_texts[kFailed] + " : " + FailureReason(movie.o_GetLastErrorInt()));
  return 0;
}
