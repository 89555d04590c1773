// Zoom policies.
#include <viewer/CZoomState.h>

#include <viewer/CParametresImage.h>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_Vec.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <cstring>

#define _(text) gettext(text)

std::string CZoomState::GetZoomText() const {
  return KxFormatC(" 1 : %4.2f ", m_owner ? m_owner->GetMagnification() : 1.0f);
}

std::shared_ptr<CZoomState> CZoomStateFitToOutput::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateFitToOutput>(owner);
}

void CZoomStateFitToOutput::Apply(CViewerImage*, const TI_Raster&, const TI_Raster& output) {
  if (m_owner) m_owner->FitToOutput(output);
}

void CZoomStateFitToOutput::ApplyZoomFactor() {
  if (m_owner) m_owner->SetZoomFactor(1.0f);
}

std::shared_ptr<CZoomState> CZoomState100Percent::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomState100Percent>(owner);
}

void CZoomState100Percent::ApplyZoomFactor() {
  if (!m_owner) return;
  float fit = m_owner->GetFitFactor();
  if (fit > 0) m_owner->SetZoomFactor(1.0001f / fit);
}

std::shared_ptr<CZoomState> CZoomStateTrueSize::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateTrueSize>(owner);
}

void CZoomStateTrueSize::ApplyZoomFactor() {
  if (!m_owner) return;
  float fit = m_owner->GetFitFactor();
  float spacing = m_owner->GetPixelSpacing();
  if (fit <= 0 || spacing == 0) return;
  float ratio = m_owner->GetScreenPixelSize() / spacing;
  float stretch = m_owner->GetHorizontalStretch() / m_owner->GetVerticalStretch();
  if (stretch > 1) ratio *= stretch;
  // Without a pixel spacing the ratio is negative: the state then takes its smallest zoom.
  m_owner->SetZoomFactor(ratio != 0 ? (1.0f / fit) / ratio : 0.0f);
}

std::string CZoomStateTrueSize::GetZoomText() const {
  return KxFormatC("%s ( 1 : %4.2f) ", _("TRUE SIZE"), m_owner ? m_owner->GetMagnification() : 1.0f);
}

std::shared_ptr<CZoomState> CZoomStateUser::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateUser>(owner);
}

unsigned CZoomStatePartialView::Sections(int length, int window) {
  if (window <= 0 || length <= 0) return 1;
  int overlap = window * 10 / 100;
  // A region no longer than the window is one section (the subtraction below would
  // otherwise wrap for a region shorter than the overlap).
  if (length <= window) return 1;
  unsigned num = static_cast<unsigned>(length - overlap), den = static_cast<unsigned>(window - overlap);
  if (den == 0) return 1;
  return (num + den - 1) / den;
}

void CZoomStatePartialView::Apply(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output) {
  if (!m_owner) return;
  TI_Rect region = GetRegion(image, imageRaster);
  int mx = region.width * 2 / 100, my = region.height * 2 / 100;
  if (mx < region.x) {
    region.x -= mx;
    region.width += mx;
  } else {
    region.x = 0;
  }
  if (my < region.y) {
    region.y -= my;
    region.height += my;
  } else {
    region.y = 0;
  }
  if (imageRaster.width >= region.width + region.x + mx) region.width += mx;
  if (imageRaster.height >= my + region.height + region.y) region.height += my;
  m_columns = Sections(region.width, output.width);
  m_rows = Sections(region.height, output.height);
  if (m_section >= m_columns * m_rows) m_section = 0;
  float cx, cy;
  if (m_columns == 0 || m_rows == 0) {
    cx = static_cast<float>(region.x + region.width / 2);
    cy = static_cast<float>(region.y + region.height / 2);
  } else {
    unsigned column = m_section / m_rows, row = m_section % m_rows;
    int stepX = m_columns > 1 ? (region.width - output.width) / static_cast<int>(m_columns - 1) : 0;
    int stepY = m_rows > 1 ? (region.height - output.height) / static_cast<int>(m_rows - 1) : 0;
    int startX = region.x + output.width / 2, startY = region.y + output.height / 2;
    if (IsMirrored(image)) {
      startX = imageRaster.width - startX;
      stepX = -stepX;
    }
    cx = static_cast<float>(startX + static_cast<int>(column) * stepX);
    cy = static_cast<float>(startY + static_cast<int>(row) * stepY);
  }
  float fit = m_owner->GetFitFactor();
  if (fit > 0) m_owner->SetZoomFactor(1.0001f / fit);
  TI_3Vec centre(cx, cy, 0.0f, 1.0f);
  TI_CalcPanFromImageCoord(m_owner, &imageRaster, &centre);
  m_owner->SetGeometryModified();
}

void CZoomStatePartialView::OnCommand(const char* name) {
  if (!name) return;
  unsigned count = m_columns * m_rows;
  if (count == 0) return;
  if (std::strcmp(name, "NextPartialView") == 0) {
    m_section = (m_section + 1) % count;
  } else if (std::strcmp(name, "PreviousPartialView") == 0) {
    if (m_section == 0) m_section = count;
    --m_section;
  }
}

void CZoomStatePartialView::CopyPosition(const CZoomStatePartialView& other) {
  m_columns = other.m_columns;
  m_rows = other.m_rows;
  m_section = other.m_section;
}

CZoomStatePartialViewForROI::CZoomStatePartialViewForROI(CParametresImage* owner, const TI_Rect& region)
    : CZoomStatePartialView(owner), m_region(region) {
  m_region.Rectify();
}

std::shared_ptr<CZoomState> CZoomStatePartialViewForROI::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStatePartialViewForROI>(owner, m_region);
}

std::string CZoomStatePartialViewForROI::GetSectionLabel() const {
  return KxFormatC("%s %d/%d", _("Section"), static_cast<int>(m_section) + 1, static_cast<int>(m_columns * m_rows));
}

TI_Rect CZoomStatePartialViewForROI::GetRegion(CViewerImage*, const TI_Raster&) const { return m_region; }
