// The main view's hanging protocols and mammography view types: images placed in cells by
// image boxes, mirrored and zoomed as the boxes say. The view's entries and its mammography
// and fit-breast commands are at the end of this file.
#include "HangingProtocols.h"

#include <win32/diagnostics.h>
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/CViewerImage.h>
#include <viewer/CaseImageInfo.h>

#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>

#include <foundation/GParameterSet.h>
#include <imagebank/CVARNImage.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <string>

namespace {
// Null when there is no application object; ApplySequence then lays the view out itself.
CMainFrame* Frame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- view types

std::string HangingProtocols::MammoViewTypeName(int type) {
  // These names are the keys that PlacementSequence and ShowMammoView look up in the document's
  // configuration, so a name changed only here no longer finds its layout.
  switch (type) {
    case CVARNViewerView::kMammoViewCC: return "VIEW_TYPE_CC";
    case CVARNViewerView::kMammoViewML: return "VIEW_TYPE_ML";
    case CVARNViewerView::kMammoViewMLO: return "VIEW_TYPE_MLO";
    default: return std::string();
  }
}

// A hanging-protocol series answers from the protocol it holds and never falls through to the
// mammography lookup, even when it has no sequence. For other series the layout is found by the
// current view type. Null means there is nothing to place.
std::shared_ptr<HP::CHPSequence> HangingProtocols::PlacementSequence() const {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie) return nullptr;
  if (serie->IsHPSerie()) {
    auto* hp = dynamic_cast<CVARNSerieHP*>(serie);
    std::shared_ptr<HP::CHP> protocol = hp ? hp->GetHangingProtocol() : nullptr;
    return protocol ? protocol->GetCurrentSequence() : nullptr;
  }
  if (!m_view.IsMammoLayout()) return nullptr;
  CVARNViewerDoc* doc = m_view.GetDocument();
  std::shared_ptr<HP::CHPConfig> config = doc ? doc->GetHPConfig() : nullptr;
  return config ? config->GetDefine().Find(MammoViewTypeName(m_mammoViewType)) : nullptr;
}

// With `fresh`, every cell is first marked empty (-1), so all boxes are matched again. Without it,
// cells already filled keep their image and only the empty ones are tried, which lets a later call
// add images that were not available before.
void HangingProtocols::PlaceImages(bool fresh) {
  if (!m_view.HasCells() || (!m_view.IsCurrentSerieHP() && !m_view.IsMammoLayout())) return;
  std::shared_ptr<HP::CHPSequence> sequence = PlacementSequence();
  if (!sequence) return;
  if (fresh)
    for (int i = 0; i < m_view.GetCaseCount(); ++i) m_view.SetCasePosition(i, -1);
  ApplyImageBoxes(sequence.get());
}

// Asking for the type already shown leaves it. This test comes before the checks on the series, so
// the view can be left whatever series is current by then.
void HangingProtocols::ShowMammoView(int type) {
  if (type == m_mammoViewType) {
    ExitMammoView();
    return;
  }
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CVARNViewerDoc* doc = m_view.GetDocument();
  if (!serie || serie->GetModality() != nsModality::MG || serie->IsHPSerie() || !doc) return;
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  if (!config) return;
  // Set before the layout is applied because PlacementSequence reads this field: a placement made
  // while the cells change must find the new type's boxes.
  m_mammoViewType = type;
  if (std::shared_ptr<HP::CHPSequence> layout = config->GetDefine().Find(MammoViewTypeName(type)))
    ApplySequence(*layout);
}

// Type 0 means that no mammography view is shown, and the call then does nothing. The type is
// cleared before the series layout is applied, so PlacementSequence no longer sees the old one.
void HangingProtocols::ExitMammoView() {
  if (m_mammoViewType == 0) return;
  m_mammoViewType = 0;
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie) return;
  // ApplyImageBoxes sets the zoom on the image's display state, not on the cell, so it would
  // outlast the mammography layout. Every image of the series is reset, whether it was placed or
  // not.
  for (int i = 0; i < serie->GetImageCount(); ++i)
    if (CViewerImage* image = serie->GetImageAt(i))
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(HP::ZOOM_FIT_TO_WINDOW);
  // A series layout of the same grid keeps the cells: they show the series' page again.
  if (!m_view.ApplySerieLayout(serie, false) && m_view.HasCells()) {
    m_view.FillCasesFrom(m_view.FirstPageImage());
    m_view.SetCasesModified();
    // The same row and column are made active again, since the refill may have put another image
    // in that cell.
    m_view.SetActiveCase(m_view.GetActiveRow(), m_view.GetActiveColumn());
    m_view.UpdateAllCases();
  }
}

// ---------------------------------------------------------------- hanging protocols

bool HangingProtocols::ApplyProtocol(const HP::CHP& protocol) {
  CVARNViewerDoc* doc = m_view.GetDocument();
  if (doc) doc->PauseDownloads();
  // The series places its cells by the protocol it holds.
  if (auto* hp = dynamic_cast<CVARNSerieHP*>(m_view.GetCurrentSerie())) hp->SetHangingProtocol(protocol);
  // The series was given the protocol first because PlacementSequence takes the boxes from the
  // series, not from this argument. A protocol without a current sequence changes no layout and
  // returns false, but the counters are still updated.
  std::shared_ptr<HP::CHPSequence> sequence = protocol.GetCurrentSequence();
  const bool applied = sequence && ApplySequence(*sequence);
  if (doc) doc->UpdateAllSeriesCounters();
  return applied;
}

bool HangingProtocols::ApplySequence(const HP::CHPSequence& sequence) {
  // At least one cell is asked for: a sequence of 0 columns and 2 rows is laid out as 1 by 2.
  const int columns = std::max(sequence.GetNbColumns(), 1), rows = std::max(sequence.GetNbRows(), 1);
  CMainFrame* frame = Frame();
  if (frame && frame->m_hWnd && frame->GetActiveViewPane() == &m_view) {
    frame->SetImageLayout(columns, rows);
  } else {
    // A view that is not the frame's active pane lays itself out.
    m_view.SetLayout(columns, rows);
  }
  if (!m_view.HasCells()) return false;
  // Stops at the first cell without an image. With four cells and the third empty, the first two
  // are aligned and the result is false although the layout has been applied.
  for (int i = 0; i < m_view.GetCaseCount(); ++i) {
    CViewerImage* image = m_view.GetCaseImage(i);
    if (!image) return false;
    if (CParametresImage* state = image->GetDisplayState()) state->ApplyAlignment();
  }
  return true;
}

// Boxes are taken in the sequence's order, and each gets the first available matching image in
// series order. When two boxes name the same cell, the earlier one that finds an image wins.
// Nothing marks an image as used, so one image can fill several cells.
void HangingProtocols::ApplyImageBoxes(const HP::CHPSequence* sequence) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!sequence || !serie || !m_view.HasCells()) return;
  const int count = serie->GetImageCount();
  int boxNumber = 0;
  for (const HP::CHPImageBox& box : sequence->GetImageBoxes()) {
    KxDiagnosticAt(KxLevel::Trace, "------------ imagebox %d ----------------\n", boxNumber++);
    box.Dump();
    // Cells are numbered row by row: with 2 columns, row 1 and column 0 give 1 * 2 + 0 = cell 2. A
    // box outside the view's grid is skipped.
    const int cell = box.m_nIndexRow * sequence->GetNbColumns() + box.m_nIndexColumn;
    if (cell < 0 || cell >= m_view.GetCaseCount()) continue;
    for (int position = 0; position < count; ++position) {
      CViewerImage* image = serie->GetImage(position);
      if (!image || !image->IsAvailable()) continue;
      if (!ImageMatchesBox(image, box)) continue;
      KxDiagnosticAt(KxLevel::Trace, "\n----Match with image indiceDICOM %d\n", image->GetImageNumber());
      // A filled cell keeps its image: the next matching image is tried.
      if (m_view.GetCasePosition(cell) != -1) continue;
      // The cell stores the image's index in the series, not its DICOM image number.
      m_view.SetCasePosition(cell, position);
      m_view.GetCase(cell)->SetRefillPending(true);
      // Mirrored as the box wants it: the flag says the image shows against its usual side.
      const bool mirrored = image->IsMammoMirrored();
      const int laterality = image->GetLaterality();
      // Left and right images are tested the opposite way round. For a box without horizontal
      // flip, a left image whose flag is false is switched (true != false), while a right image
      // with the same flag stays as it is. Images of any other laterality are never switched.
      if ((laterality == E_LAT_LEFT && !mirrored != box.m_bHorizontalFlip) ||
          (laterality == E_LAT_RIGHT && mirrored != box.m_bHorizontalFlip))
        image->SwitchVerticalFlip();
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(sequence->GetZoomType());
      break;
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "%s\n%s\n", std::string(50, '-').c_str(), std::string(50, '-').c_str());
}

// An image must pass the box's study condition, then match by kind or by tags, and carry no
// excluded tag. Without a loaded dataset, a study or a display state it matches no box.
bool HangingProtocols::ImageMatchesBox(CViewerImage* image, const HP::CHPImageBox& box) const {
  if (!image || !image->GetSerie()) return false;
  CVARNExamen* study = image->GetSerie()->GetStudy();
  CVARNImage* object = image->GetImageObject();
  DcmFileFormat* file = object ? object->o_pGetDcmFileFormat() : nullptr;
  DcmDataset* dataset = file ? file->getDataset() : nullptr;
  if (!study || !dataset) return false;
  CParametresImage* state = image->GetDisplayState();
  if (!state) return false;
  std::shared_ptr<FWK::GParameterSet> properties = state->GetParameterSet();
  if (!properties) {
    // The property rules are evaluated once per image and kept with its display state.
    CVARNViewerDoc* doc = m_view.GetDocument();
    const CDicomProperties* rules = doc ? doc->GetDicomProperties() : nullptr;
    if (!rules) return false;
    properties = rules->Evaluate(dataset);
    if (!properties) return false;
    state->SetParameterSet(properties);
  }
  // The study is compared by its date text with the current study's history entry for this box, so
  // two studies of the same date are not told apart.
  if (box.m_eHistoryStudy != HP::HISTORY_ANY) {
    CVARNExamen* current = m_view.GetCurrentExamen();
    std::string entry;
    if (!current || !current->GetHistoryEntry(box.m_eHistoryStudy, entry, false) ||
        study->GetStudyDateText() != entry)
      return false;
  }
  bool kind = false;
  // KindOfImage can hold several values; they are read by index until null, and one accepted value
  // is enough.
  for (unsigned int i = 0;; ++i) {
    const char* value = properties->GetStringValue("KindOfImage", i);
    if (!value) break;
    if (box.AcceptsKind(value)) {
      kind = true;
      break;
    }
  }
  if (!kind && !box.MatchesTags(dataset)) return false;
  // An excluded tag overrides both ways of matching: an image of an accepted kind is still
  // refused.
  return !box.HasExcludedTag(dataset);
}

// ---------------------------------------------------------------- the view's entries

std::string CVARNViewerView::MammoViewTypeName(int type) { return HangingProtocols::MammoViewTypeName(type); }
int CVARNViewerView::GetMammoViewType() const { return m_protocols->GetMammoViewType(); }
bool CVARNViewerView::ApplyHangingProtocol(const HP::CHP& protocol) { return m_protocols->ApplyProtocol(protocol); }
bool CVARNViewerView::ApplyHPSequence(const HP::CHPSequence& sequence) { return m_protocols->ApplySequence(sequence); }
void CVARNViewerView::ExitMammoView() { m_protocols->ExitMammoView(); }
void CVARNViewerView::PlaceHangingProtocolImages(bool fresh) { m_protocols->PlaceImages(fresh); }

void CVARNViewerView::OnMammoCC() {
  Record("OnMammoCC");
  m_protocols->ShowMammoView(kMammoViewCC);
}
void CVARNViewerView::OnMammoML() {
  Record("OnMammoML");
  m_protocols->ShowMammoView(kMammoViewML);
}
void CVARNViewerView::OnMammoMLO() {
  Record("OnMammoMLO");
  m_protocols->ShowMammoView(kMammoViewMLO);
}
// The commands are not for hanging-protocol series (the keyboard checks the same).
void CVARNViewerView::OnMammoCCCommand() {
  // Tested before OnMammoCC so that nothing is recorded for a command that does not apply; the ML
  // and MLO commands do the same.
  if (!IsCurrentSerieHP()) OnMammoCC();
}
void CVARNViewerView::OnMammoMLCommand() {
  if (!IsCurrentSerieHP()) OnMammoML();
}
void CVARNViewerView::OnMammoMLOCommand() {
  if (!IsCurrentSerieHP()) OnMammoMLO();
}

// Changes only the active image's zoom. Its cell is marked for refill before UpdateAllCases, so
// that the update finds the mark.
void CVARNViewerView::OnFitBreastToWindow() {
  Record("OnFitBreastToWindow");
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  state->SetZoomState(HP::ZOOM_FIT_BREAST);
  state->SetModified();
  if (CUneImage* cell = GetActiveCase()) cell->SetRefillPending(true);
  UpdateAllCases();
}
void CVARNViewerView::OnFitBreastCommand() { OnFitBreastToWindow(); }
