// The main view's hanging protocols and mammography view types (images placed in cells by
// image boxes, mirrored and zoomed as the boxes say), the fit-breast zoom, and the
// navigation through the presentation-state and CAD objects of the active image.
#include <win32/diagnostics.h>
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNPresentationSerie.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/CViewerImage.h>
#include <viewer/CaseImageInfo.h>
#include <viewer/ViewerContext.h>

#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>

#include <foundation/GParameterSet.h>
#include <imagebank/CVARNImage.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <string>

namespace {
// The identifier is fixed, so calling SetTimer again on the same window restarts this timer and
// does not add a second one.
constexpr UINT_PTR kPresentationTimer = 3;
// Two seconds, counted again from the latest presentation command.
constexpr UINT kPresentationRefreshMs = 2000;

CMainFrame* Frame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- view types

std::string CVARNViewerView::MammoViewTypeName(int type) {
  // The returned names are the keys under which the layouts are looked up in the configuration, so
  // they must match its entries exactly. Other types give an empty name.
  switch (type) {
    case kMammoViewCC: return "VIEW_TYPE_CC";
    case kMammoViewML: return "VIEW_TYPE_ML";
    case kMammoViewMLO: return "VIEW_TYPE_MLO";
    default: return std::string();
  }
}

// A hanging-protocol series answers from the protocol it holds, and any other series from the
// document's configuration, by the current mammography type. Null means that there is nothing to
// place by, and PlaceHangingProtocolImages then leaves the cells alone.
std::shared_ptr<HP::CHPSequence> CVARNViewerView::GetPlacementSequence() const {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return nullptr;
  if (serie->IsHPSerie()) {
    // For such a series there is no fallback to the mammography layouts: without a protocol the
    // answer is null.
    auto* hp = dynamic_cast<CVARNSerieHP*>(serie);
    std::shared_ptr<HP::CHP> protocol = hp ? hp->GetHangingProtocol() : nullptr;
    return protocol ? protocol->GetCurrentSequence() : nullptr;
  }
  if (!IsMammoLayout()) return nullptr;
  CVARNViewerDoc* doc = GetDocument();
  std::shared_ptr<HP::CHPConfig> config = doc ? doc->GetHPConfig() : nullptr;
  return config ? config->GetDefine().Find(MammoViewTypeName(m_nMammoViewType)) : nullptr;
}

void CVARNViewerView::PlaceHangingProtocolImages(bool fresh) {
  if (!HasCells() || (!IsCurrentSerieHP() && !IsMammoLayout())) return;
  std::shared_ptr<HP::CHPSequence> sequence = GetPlacementSequence();
  if (!sequence) return;
  // An index of -1 means an empty cell. A fresh placement empties them all first; otherwise
  // ApplyHPImageBoxes keeps the images already placed and fills only the gaps.
  if (fresh)
    for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_nImageIndex = -1;
  ApplyHPImageBoxes(sequence.get());
}

void CVARNViewerView::ShowMammoView(int type) {
  // Choosing the view type already shown switches it off, so each command works as a toggle.
  if (type == m_nMammoViewType) {
    ExitMammoView();
    return;
  }
  CVARNSerie* serie = GetCurrentSerie();
  CVARNViewerDoc* doc = GetDocument();
  // Only plain mammography series qualify; a hanging-protocol series has its own placement. The
  // type is not changed when a condition fails.
  if (!serie || serie->GetModality() != nsModality::MG || serie->IsHPSerie() || !doc) return;
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  if (!config) return;
  // The type is stored before the layout is applied, because GetPlacementSequence reads it to find
  // the boxes for the new cells.
  m_nMammoViewType = type;
  if (std::shared_ptr<HP::CHPSequence> layout = config->GetDefine().Find(MammoViewTypeName(type)))
    ApplyHPSequence(*layout);
}

void CVARNViewerView::ExitMammoView() {
  if (m_nMammoViewType == 0) return;
  // The type is cleared before the layout and the cells are rebuilt, so that they no longer follow
  // the mammography boxes.
  m_nMammoViewType = 0;
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  // The zoom is put back on all images of the series, not just those in cells, since paging may
  // bring up any image whose zoom was set by a box earlier.
  for (int i = 0; i < serie->GetImageCount(); ++i)
    if (CViewerImage* image = serie->GetImageAt(i))
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(HP::ZOOM_FIT_TO_WINDOW);
  // A series layout of the same grid keeps the cells: they show the series' page again.
  if (!ApplySerieLayout(serie, false) && HasCells()) {
    // Cells are filled from the first page, then marked, then the active cell is selected again at
    // its old row and column, and the drawing comes last.
    FillCasesFrom(FirstPageImage());
    SetCasesModified();
    SetActiveCase(m_nActiveRow, m_nActiveColumn);
    UpdateAllCases();
  }
}

void CVARNViewerView::OnMammoCC() {
  Record("OnMammoCC");
  ShowMammoView(kMammoViewCC);
}
void CVARNViewerView::OnMammoML() {
  Record("OnMammoML");
  ShowMammoView(kMammoViewML);
}
void CVARNViewerView::OnMammoMLO() {
  Record("OnMammoMLO");
  ShowMammoView(kMammoViewMLO);
}
// The commands are not for hanging-protocol series (the keyboard checks the same).
void CVARNViewerView::OnMammoCCCommand() {
  if (!IsCurrentSerieHP()) OnMammoCC();
}
void CVARNViewerView::OnMammoMLCommand() {
  if (!IsCurrentSerieHP()) OnMammoML();
}
void CVARNViewerView::OnMammoMLOCommand() {
  if (!IsCurrentSerieHP()) OnMammoMLO();
}

void CVARNViewerView::OnFitBreastToWindow() {
  Record("OnFitBreastToWindow");
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  // Only the active image takes this zoom; it is not copied to the series, although all cells are
  // updated afterwards.
  state->SetZoomState(HP::ZOOM_FIT_BREAST);
  state->SetModified();
  if (CUneImage* cell = GetActiveCase()) cell->SetRefillPending(true);
  UpdateAllCases();
}
void CVARNViewerView::OnFitBreastCommand() { OnFitBreastToWindow(); }

// ---------------------------------------------------------------- hanging protocols

bool CVARNViewerView::ApplyHangingProtocol(const HP::CHP& protocol) {
  CVARNViewerDoc* doc = GetDocument();
  // Downloads are paused before the protocol and the layout change under them.
  if (doc) doc->PauseDownloads();
  // The series places its cells by the protocol it holds.
  if (auto* hp = dynamic_cast<CVARNSerieHP*>(GetCurrentSerie())) hp->SetHangingProtocol(protocol);
  std::shared_ptr<HP::CHPSequence> sequence = protocol.GetCurrentSequence();
  // Without a current sequence the result is false, yet the counters below are still updated.
  const bool applied = sequence && ApplyHPSequence(*sequence);
  if (doc) doc->UpdateAllSeriesCounters();
  return applied;
}

bool CVARNViewerView::ApplyHPSequence(const HP::CHPSequence& sequence) {
  // A sequence that gives 0 rows or columns still gets a grid of at least one cell: 0 by 2 becomes
  // 1 by 2.
  const int columns = std::max(sequence.GetNbColumns(), 1), rows = std::max(sequence.GetNbRows(), 1);
  CMainFrame* frame = Frame();
  // The active pane is laid out through the frame, so that the frame takes part in the new grid.
  if (frame && frame->m_hWnd && frame->GetActiveViewPane() == this) {
    frame->SetImageLayout(columns, rows);
  } else {
    // A view that is not the frame's active pane lays itself out.
    SetLayout(columns, rows);
  }
  if (!HasCells()) return false;
  // True means that every cell got an image. The loop stops at the first empty cell: in a 2 by 2
  // grid with images in cells 0, 1 and 3 only, it returns false at cell 2, and cell 3 does not get
  // its alignment applied.
  for (int i = 0; i < m_nCaseCount; ++i) {
    CViewerImage* image = GetCaseImage(i);
    if (!image) return false;
    if (CParametresImage* state = image->GetDisplayState()) state->ApplyAlignment();
  }
  return true;
}

void CVARNViewerView::ApplyHPImageBoxes(const HP::CHPSequence* sequence) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!sequence || !serie || !HasCells()) return;
  // Boxes are handled in the order of the sequence and images in the order of the series, so the
  // first available match wins. Nothing marks an image as used, so one image may fill several
  // cells if it matches several boxes.
  const int count = serie->GetImageCount();
  int boxNumber = 0;
  for (const HP::CHPImageBox& box : sequence->GetImageBoxes()) {
    KxDiagnosticAt(KxLevel::Trace, "------------ imagebox %d ----------------\n", boxNumber++);
    box.Dump();
    // Cells are numbered row by row: with 2 columns, the box at row 1, column 0 is cell 2. A box
    // that falls outside the present grid is skipped.
    const int cell = box.m_nIndexRow * sequence->GetNbColumns() + box.m_nIndexColumn;
    if (cell < 0 || cell >= m_nCaseCount) continue;
    for (int position = 0; position < count; ++position) {
      CViewerImage* image = serie->GetImage(position);
      // An image that is not available yet is passed over; a later placement that is not fresh can
      // put it in a cell that is still empty.
      if (!image || !image->IsAvailable()) continue;
      if (!ImageMatchesBox(image, box)) continue;
      KxDiagnosticAt(KxLevel::Trace, "\n----Match with image indiceDICOM %d\n", image->GetImageNumber());
      // A filled cell keeps its image: the next matching image is tried.
      if (m_pParametresCase[cell].m_nImageIndex != -1) continue;
      // The position in the series is stored, not the DICOM image number written to the trace
      // above.
      m_pParametresCase[cell].m_nImageIndex = position;
      m_pParametresCase[cell].m_pUneImage->SetRefillPending(true);
      // Mirrored as the box wants it: the flag says the image shows against its usual side.
      const bool mirrored = image->IsMammoMirrored();
      const int laterality = image->GetLaterality();
      // A left image should end mirrored when the flag is off, and a right image when it is on. A
      // left image not mirrored with the flag off gives true != false and is switched; a right
      // image in the same state gives false != false and stays. Any other laterality is never
      // switched.
      if ((laterality == E_LAT_LEFT && !mirrored != box.m_bHorizontalFlip) ||
          (laterality == E_LAT_RIGHT && mirrored != box.m_bHorizontalFlip))
        image->SwitchVerticalFlip();
      // The zoom comes from the sequence as a whole, so the images placed by it share one zoom
      // type.
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(sequence->GetZoomType());
      // One image per box: the search ends once the cell is filled.
      break;
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "%s\n%s\n", std::string(50, '-').c_str(), std::string(50, '-').c_str());
}

// An image matches when the study condition holds, its kind or its tags are accepted, and no
// excluded tag is present. Missing data, such as a study, a dataset or a display state, means no
// match.
bool CVARNViewerView::ImageMatchesBox(CViewerImage* image, const HP::CHPImageBox& box) const {
  if (!image || !image->GetSerie()) return false;
  CVARNExamen* study = image->GetSerie()->GetStudy();
  CVARNImage* object = image->GetImageObject();
  DcmFileFormat* file = object ? object->o_pGetDcmFileFormat() : nullptr;
  DcmDataset* dataset = file ? file->getDataset() : nullptr;
  if (!study || !dataset) return false;
  CParametresImage* state = image->GetDisplayState();
  if (!state) return false;
  // The evaluated properties stay with the display state, so testing the same image against
  // further boxes does not run the rules again.
  std::shared_ptr<FWK::GParameterSet> properties = state->GetParameterSet();
  if (!properties) {
    // The property rules are evaluated once per image and kept with its display state.
    CVARNViewerDoc* doc = GetDocument();
    const CDicomProperties* rules = doc ? doc->GetDicomProperties() : nullptr;
    if (!rules) return false;
    properties = rules->Evaluate(dataset);
    if (!properties) return false;
    state->SetParameterSet(properties);
  }
  // When the box names a place in the history, the date text of the image's study must equal the
  // entry that the current study gives for it. An entry that cannot be obtained rejects the image.
  if (box.m_eHistoryStudy != HP::HISTORY_ANY) {
    CVARNExamen* current = GetCurrentExamen();
    std::string entry;
    if (!current || !current->GetHistoryEntry(box.m_eHistoryStudy, entry, false) ||
        study->GetStudyDateText() != entry)
      return false;
  }
  bool kind = false;
  // An image may have several kinds; they are read from index 0 until a null value ends the list,
  // and one accepted kind is enough.
  for (unsigned int i = 0;; ++i) {
    const char* value = properties->GetStringValue("KindOfImage", i);
    if (!value) break;
    if (box.AcceptsKind(value)) {
      kind = true;
      break;
    }
  }
  // The tags are a second chance, tried only when no kind was accepted.
  if (!kind && !box.MatchesTags(dataset)) return false;
  // Exclusion has the last word, even over an accepted kind.
  return !box.HasExcludedTag(dataset);
}

// ---------------------------------------------------------------- presentation navigation

CVARNExamen* CVARNViewerView::PresentationStudyOf(CViewerImage* image) const {
  // The image's own study comes first, since a view can hold images from a study other than the
  // current one; the current study serves only when the image leads to none.
  CVARNSerie* own = image ? image->GetSerie() : nullptr;
  CVARNExamen* study = own ? own->GetStudy() : nullptr;
  return study ? study : GetCurrentExamen();
}

void CVARNViewerView::ShowCadObject(int position) {
  CViewerImage* image = GetActiveImage(true);
  CVARNExamen* study = PresentationStudyOf(image);
  if (!image || !study) return;
  int index = -1;
  // The lookup returns the series and writes the object's index into the last argument; both are
  // passed on, and a null series is handled by ShowPresentationObject.
  CVARNPresentationSerie* series = study->FindCadObject(position, *image, index);
  ShowPresentationObject(series, index);
}

void CVARNViewerView::ShowNextCadObject() {
  CViewerImage* image = GetActiveImage(true);
  CVARNExamen* study = PresentationStudyOf(image);
  if (!image || !study) return;
  // The position of the object now shown is raised by one: from position 1 the search asks for 2.
  // ShowCadObject then fetches the image and study again.
  ShowCadObject(study->GetCadObjectPosition(*image) + 1);
}

void CVARNViewerView::ShowPresentationStateObject(int position) {
  CViewerImage* image = GetActiveImage(true);
  CVARNExamen* study = PresentationStudyOf(image);
  if (!image || !study) return;
  int index = -1;
  CVARNPresentationSerie* series = study->FindPresentationObject(position, *image, index);
  ShowPresentationObject(series, index);
}

void CVARNViewerView::ShowNextPresentationStateObject() {
  CViewerImage* image = GetActiveImage(true);
  CVARNExamen* study = PresentationStudyOf(image);
  if (!image || !study) return;
  // Same stepping as for CAD objects, but counted among the presentation objects of the image.
  ShowPresentationStateObject(study->GetPresentationObjectPosition(*image) + 1);
}

void CVARNViewerView::ShowPresentationObject(CVARNPresentationSerie* series, int index) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie) return;
  if (viewer::CViewerContext::Get().seriesSynchronisation.load() != 0) {
    // The geometry flag is read as stored here, so Shift does not invert it as it does for the
    // display commands.
    if (serie->GetGeometrySync()) {
      // Every image of the series takes the object.
      for (int i = 0; i < m_nCaseCount; ++i)
        if (CGWnd* wnd = m_pParametresCase[i].m_pUneImage->GetWnd()) wnd->ClearGEManagers();
      // The graphics of the cells' windows are cleared before the object is applied, so that those
      // of the previous object do not stay on screen.
      serie->ApplyPresentationObject(series, index);
      SetCasesModified();
      UpdateAllCases();
    } else if (CViewerImage* image = GetActiveImage(true)) {
      if (CGWnd* wnd = GetActiveWnd()) wnd->ClearGEManagers();
      // A null series is a valid request: it returns the active image to its default presentation,
      // which is how a search that found nothing ends here.
      if (series)
        image->ApplyPresentation(series, index);
      else
        image->RestoreDefaultPresentation();
      SetCasesModified();
      UpdateCase(GetActiveCaseIndex(), image, false);
    }
  }
  // The timer starts whichever branch ran, but only once the view has a window to receive it.
  if (m_hWnd) SetTimer(kPresentationTimer, kPresentationRefreshMs, nullptr);
}

void CVARNViewerView::OnFirstCadCommand() { ShowCadObject(0); }
void CVARNViewerView::OnNextPresentationStateCommand() { ShowNextPresentationStateObject(); }
void CVARNViewerView::OnPresentationStateEntry(UINT nID) {
  // The menu entries are numbered in sequence from the first command, so the first entry gives
  // position 0 and the third gives 2.
  ShowPresentationStateObject(static_cast<int>(nID) - static_cast<int>(viewer::kFirstGspsCommand));
}
void CVARNViewerView::OnCadEntry(UINT nID) {
  // CAD entries count from their own first command, separate from the presentation-state range.
  ShowCadObject(static_cast<int>(nID) - static_cast<int>(viewer::kFirstCadCommand));
}
LRESULT CVARNViewerView::OnNextCadObject(WPARAM, LPARAM) {
  // Message form of the command, for senders that post to the view; the parameters are not used.
  ShowNextCadObject();
  return 0;
}
LRESULT CVARNViewerView::OnSwitchPresentationState(WPARAM, LPARAM) {
  Record("SwitchPresentationState");
  ShowNextPresentationStateObject();
  return 0;
}
