// The hanging protocols of the frame: applying a protocol and sequence of the document's
// configuration (keeping the ordinary series' layout and grid to come back to), stepping
// through protocols and sequences, and the states of their commands.
#include "FrameParts.h"

#include <koltoxu/VARNViewerDoc.h>

#include <presentation/HPConfig.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>

#include <algorithm>
#include <memory>

bool FrameHangingProtocols::Apply(int protocol, int sequence) {
  CVARNViewerDoc* doc = Document();
  if (!doc) return false;
  CVARNViewerView* view = ActiveView();
  if (!view) {
    doc->RemoveHangingProtocolExamen();
    return false;
  }
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  if (!config || protocol < 0 || static_cast<unsigned>(protocol) >= config->GetNbHP() || sequence < 0) return false;
  if (!view->IsCurrentSerieHP()) {
    // Leaving an ordinary series: its mammography zoom is reset, and the view's layout and
    // position and the frame's grid are kept before the protocol takes one view.
    view->ExitMammoView();
    int columns = 1, rows = 1;
    view->GetRequestedLayout(columns, rows);
    view->SaveLayout(columns, rows);
    view->SaveCurrentPosition();
    const CViewerDisplayState& grid = ViewerDisplayState();
    m_frame.m_savedColumns = grid.columns;
    m_frame.m_savedRows = grid.rows;
    m_frame.BeginStudyLoading(1, 1);
    view = ActiveView();
    if (!view) return false;
  }
  doc->RemoveHangingProtocolExamen();
  HP::CHP selected = config->SelectHP(static_cast<unsigned>(protocol));
  selected.SelectSequence(static_cast<unsigned>(sequence));
  if (!doc->AddHangingProtocolExamen(selected)) return false;
  view = ActiveView();
  return view && view->ApplyHangingProtocol(selected);
}

// Previous and next protocol of the document's configuration, from its first sequence;
// the order wraps round (the keyboard reaches them where the buttons are disabled).
void FrameHangingProtocols::StepProtocol(int direction) {
  CVARNExamen::ResetHistoryOrder();
  CVARNViewerDoc* doc = Document();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  if (!config || !ActiveView() || config->GetNbHP() == 0) return;
  const int n = static_cast<int>(config->GetNbHP());
  const int c = std::clamp(config->GetCurrentHPIndex(), 0, n - 1);
  Apply(direction < 0 ? (c == 0 ? n - 1 : c - 1) : (c + 1 >= n ? 0 : c + 1), 0);
}

// Previous and next sequence of the protocol the current hanging-protocol series shows.
void FrameHangingProtocols::StepSequence(int direction) {
  CVARNViewerView* view = ActiveView();
  CVARNViewerDoc* doc = Document();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  auto* serie = view ? dynamic_cast<CVARNSerieHP*>(view->GetCurrentSerie()) : nullptr;
  const std::shared_ptr<HP::CHP> protocol = serie ? serie->GetHangingProtocol() : nullptr;
  if (!config || !protocol) return;
  const int s = static_cast<int>(protocol->GetCurrentSequenceIndex());
  const int steps = static_cast<int>(protocol->GetNbSequences());
  if (direction < 0 ? s <= 0 : s >= steps - 1) return;
  Apply(config->GetCurrentHPIndex(), s + direction);
}

void FrameHangingProtocols::UpdateActivate(CCmdUI* pCmdUI) {
  CVARNViewerView* view = ActiveView();
  if (!Document() || !m_pToolBar) return;
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const bool enabled = serie && serie->GetModality() == nsModality::MG && !serie->HasWorkers();
  UpdateControl(pCmdUI, enabled, enabled && view->IsHangingProtocolSerie());
}

void FrameHangingProtocols::UpdatePrevious(CCmdUI* pCmdUI) {
  CVARNViewerView* view = ActiveView();
  CVARNViewerDoc* doc = Document();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  UpdateControl(pCmdUI, view && view->IsHangingProtocolSerie() && config && config->GetCurrentHPIndex() != 0,
                false);
}

void FrameHangingProtocols::UpdateNext(CCmdUI* pCmdUI) {
  CVARNViewerView* view = ActiveView();
  CVARNViewerDoc* doc = Document();
  const auto config = doc ? doc->GetHPConfig() : nullptr;
  UpdateControl(pCmdUI,
                view && view->IsHangingProtocolSerie() && config &&
                    config->GetCurrentHPIndex() < static_cast<int>(config->GetNbHP()) - 1,
                false);
}

// The steps of the current series' protocol: only a hanging-protocol series has them.
void FrameHangingProtocols::UpdateStep(CCmdUI* pCmdUI) {
  CVARNViewerView* view = ActiveView();
  UpdateControl(pCmdUI, view && view->IsHangingProtocolSerie(), false);
}
