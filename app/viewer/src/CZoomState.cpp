/*
 * Zoom policies that work out the zoom factor and pan of a displayed image and write them into its
 * CParametresImage owner. Apply does so from the image and output sizes, ApplyZoomFactor from the
 * owner's scales alone, and the base class supplies neutral defaults for what a policy does not
 * need. The breast and partial view policies share the base's breast rectangle, which can cover
 * several images of a series. Partial views also hold a section index: OnCommand moves it, and the
 * next Apply turns it into a pan. A policy belongs to one owner, so it is cloned for another, and
 * switching the owner's policy may destroy the one that is running.
 */
#include <viewer/CZoomState.h>

#include <viewer/CParametresImage.h>
#include <viewer/ViewerDisplayContext.h>

#include <foundation/GParameterSet.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_ZoomParams.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Looks the text up in a text domain of its own instead of the program's current one. Without a
// translation the English text itself comes back.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Carries dimensions only, no pixels: enough for the transform functions, which can then treat
// part of an image as if it were a whole one.
TI_Raster SizedRaster(int width, int height) {
  TI_Raster r;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = 8;
  return r;
}

}  // namespace

// ---- base -------------------------------------------------------------------------------

CZoomState::~CZoomState() = default;

// Doing nothing is a valid policy: the owner keeps the zoom and pan it already has.
void CZoomState::Apply(IZoomPolicyImage*, const TI_Raster&, const TI_Raster&) {}
void CZoomState::ApplyZoomFactor() {}
std::string CZoomState::GetLabel() const { return std::string(); }
bool CZoomState::AllowsPanConstraint() const { return true; }
void CZoomState::OnCommand(const char*) {}
void CZoomState::RefitInView(IZoomPolicyView*) {}
bool CZoomState::IsMirrored(IZoomPolicyImage*) const { return false; }

void CZoomState::ZoomToROI(IZoomPolicyImage* image) {
  CParametresImage* owner = m_owner;
  // This policy is replaced (and may be gone) after the next line: only locals from here.
  owner->SetZoomState(3, nullptr);
  if (image == nullptr) return;
  const int frame = image->GetAnalysisFrame();
  // An analysis frame outside 0 to count - 1 leaves the current frame alone.
  if (frame >= 0 && frame < image->GetFrameCount()) image->SetCurrentFrame(frame);
}

std::string CZoomState::GetZoomText() const {
  char text[1024];
  KxSnprintfC(text, sizeof text, " 1 : %4.2f ", static_cast<double>(m_owner->GetMagnification()));
  return text;
}

// Scope 0 takes the image's own breast rectangle, scope 2 the union over the series images with
// the same view, and any other scope the union over the whole series. The result is an empty
// rectangle when no breast is found, which callers must expect.
void CZoomState::GetBreastRect(TI_Rect& out, int scope, IZoomPolicyImage* image) {
  out = TI_Rect(0, 0, 0, 0);
  if (image == nullptr) return;
  auto mirrored = [this](IZoomPolicyImage* img, TI_Rect r) {
    // Reflects the rectangle within its own image, so that mirrored and unmirrored breasts can be
    // joined in one orientation. In an image 1000 wide, x 100 with width 300 becomes x 600.
    if (IsMirrored(img)) r.x = img->GetImageWidth() - r.width - r.x;
    return r;
  };
  if (scope == 0) {
    TI_Rect r;
    if (image->GetBreastRect(r)) out = mirrored(image, r);
  } else {
    const CParametresImage* mine = image->GetDisplayState();
    bool first = true;
    for (int i = 0;; ++i) {
      IZoomPolicyImage* other = image->GetSeriesImage(i);
      // A null image marks the end of the series; an image without a breast rectangle is merely
      // passed over.
      if (other == nullptr) break;
      TI_Rect r;
      if (!other->GetBreastRect(r)) continue;
      if (scope == 2) {
        const CParametresImage* theirs = other->GetDisplayState();
        if (mine == nullptr || theirs == nullptr || !CParametresImage::IsSameView(*theirs, *mine)) continue;
      }
      r = mirrored(other, r);
      // The first rectangle replaces the zero one instead of being joined to it, so the origin
      // can't become part of the union.
      if (first) {
        out = r;
        first = false;
      } else {
        out |= r;
      }
    }
  }
  if (out.x < 0) out.x = 0;
  if (out.y < 0) out.y = 0;
}

// ---- fit to output ------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomStateFitToOutput::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateFitToOutput>(owner);
}

void CZoomStateFitToOutput::Apply(IZoomPolicyImage*, const TI_Raster&, const TI_Raster& outputRaster) {
  m_owner->FitToOutput(outputRaster);
}

// Zoom factors are relative to the fitted size, so 1 means that the image just fits.
void CZoomStateFitToOutput::ApplyZoomFactor() { m_owner->SetZoomFactor(1.0f); }

void CZoomStateFitToOutput::RefitInView(IZoomPolicyView* view) {
  if (view != nullptr) view->RefitActiveImage();
}

// ---- 100 % --------------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomState100Percent::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomState100Percent>(owner);
}

// Dividing by the fit factor cancels the fit: 0.25 gives 4.0004. The small excess keeps float
// rounding from ending just below one screen pixel per image pixel.
void CZoomState100Percent::ApplyZoomFactor() { m_owner->SetZoomFactor(1.0001f / m_owner->GetFitFactor()); }

std::string CZoomState100Percent::GetZoomText() const { return " 1 : 1 "; }

// ---- true size ----------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomStateTrueSize::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateTrueSize>(owner);
}

void CZoomStateTrueSize::ApplyZoomFactor() {
  // This is the number of image pixels that one screen pixel covers at true size. Screen pixels of
  // 0.25 mm and a spacing of 0.1 mm give 2.5; with a fit factor of 0.2 the zoom factor becomes (1
  // / 0.2) / 2.5 = 2.
  float ratio = m_owner->GetScreenPixelSize() / m_owner->GetPixelSpacing();
  const float stretch = m_owner->GetHorizontalStretch() / m_owner->GetVerticalStretch();
  if (stretch > 1.0f) ratio *= stretch;
  // A screen pixel size of 0 gives no scale to divide by: the zoom stays as it is.
  if (ratio == 0.0f || !std::isfinite(ratio)) return;
  m_owner->SetZoomFactor((1.0f / m_owner->GetFitFactor()) / ratio);
}

std::string CZoomStateTrueSize::GetZoomText() const {
  char text[1024];
  KxSnprintfC(text, sizeof text, "%s ( 1 : %4.2f) ", Tr("TRUE SIZE"), static_cast<double>(m_owner->GetMagnification()));
  return text;
}

// ---- fit to ROI ---------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomStateFitToROI::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateFitToROI>(owner);
}

void CZoomStateFitToROI::Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster) {
  TI_Rect r;
  // Without a bounding rectangle the owner's zoom and pan stay untouched.
  if (image == nullptr || !image->GetEdgesBoundingRect(r)) return;
  const TI_3Vec corners[2] = {TI_3Vec(static_cast<float>(r.x), static_cast<float>(r.y), 0.0f, 0.0f),
                              TI_3Vec(static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height), 0.0f, 0.0f)};
  TI_ZoomParams params;
  TI_FitCornersToScreen(&params, &imageRaster, &outputRaster, corners, TI_PAN_NO_CONSTRAINT);
  m_owner->SetPanAxis(0, params.panX, 0.5f);
  m_owner->SetPanAxis(1, params.panY, 0.5f);
  // The region gets 70 % of the fitting zoom, so a border stays visible around it: 4 becomes 2.8.
  m_owner->SetZoomFactor(params.zoomFactor * 0.7f);
}

// Unlike the base version, this one does not move to the analysis frame. The policy may be gone
// after the call, so nothing may follow it.
void CZoomStateFitToROI::ZoomToROI(IZoomPolicyImage*) { m_owner->SetZoomState(3, nullptr); }

// ---- user ---------------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomStateUser::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateUser>(owner);
}

// ---- fit breast ---------------------------------------------------------------------------

std::shared_ptr<CZoomState> CZoomStateFitBreastToWindow::Clone(CParametresImage* owner) const {
  return std::make_shared<CZoomStateFitBreastToWindow>(owner);
}

void CZoomStateFitBreastToWindow::Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster,
                                        const TI_Raster& outputRaster) {
  TI_Rect rect;
  // The application's mammography synchronisation mode is used as the scope, so it decides whether
  // the breast is fitted alone or together with others of the series.
  GetBreastRect(rect, IViewerApplication::CurrentMammoSyncMode(), image);
  if (rect.width <= 0 || rect.height <= 0) {
    m_owner->FitToOutput(outputRaster);
    return;
  }
  // A margin of 2 pixels is added on each side and cut at the image's edges.
  const int left = rect.x - 2 > 0 ? rect.x - 2 : 0;
  const int top = rect.y - 2 > 0 ? rect.y - 2 : 0;
  const int right = std::min(rect.x + rect.width + 2, imageRaster.width);
  const int bottom = std::min(rect.y + rect.height + 2, imageRaster.height);
  // A rectangle lying outside the raster leaves nothing after the cut: x 1200 in an image 1000
  // wide gives left 1198 and right 1000. The whole image is fitted instead.
  if (right <= left || bottom <= top) {
    m_owner->FitToOutput(outputRaster);
    return;
  }
  TI_ZoomParams params;
  const TI_Raster region = SizedRaster(right - left, bottom - top);
  // Each determinant is the image area that one screen pixel covers, first for the whole image,
  // then for the breast region alone. The root of their ratio is the linear zoom: 16 and 4 give 2.
  // A determinant of 0 for the region falls back to 1.
  const float whole = TI_Det(TI_Screen2ImageTrans(&imageRaster, &outputRaster, &params));
  const float part = TI_Det(TI_Screen2ImageTrans(&region, &outputRaster, &params));
  const float zoom = part != 0.0f ? std::fabs(std::sqrt(std::fabs(whole / part))) : 1.0f;
  m_owner->SetPanAxis(0, 4.0f, 0.5f);
  m_owner->SetPanAxis(1, 0.0f, 0.5f);
  m_owner->SetZoomFactor(zoom);
}

// ---- partial views --------------------------------------------------------------------------

unsigned int CZoomStatePartialView::Sections(int length, int window) {
  if (window <= 0 || length <= window) return 1;
  const int overlap = window * 10 / 100;
  const unsigned int step = static_cast<unsigned int>(window - overlap);
  const unsigned int span = static_cast<unsigned int>(length - overlap);
  return (span + step - 1) / step;
}

// Shows one section of the region at one screen pixel per image pixel. The subclass supplies the
// region; the grid is recomputed at each call because it depends on the output size.
void CZoomStatePartialView::Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster,
                                  const TI_Raster& outputRaster) {
  TI_Rect r;
  GetRegion(r, image, imageRaster);
  // The 2 % margins are computed before the rectangle grows, so both sides use the same amount.
  const int mx = r.width * 2 / 100, my = r.height * 2 / 100;
  if (mx < r.x) {
    r.x -= mx;
    r.width += mx;
  } else {
    r.x = 0;
  }
  if (my < r.y) {
    r.y -= my;
    r.height += my;
  } else {
    r.y = 0;
  }
  // The right and bottom margins are added only where they still fit in the image.
  if (imageRaster.width >= r.width + r.x + mx) r.width += mx;
  if (imageRaster.height >= my + r.height + r.y) r.height += my;

  const int outW = outputRaster.width, outH = outputRaster.height;
  m_columns = Sections(r.width, outW);
  m_rows = Sections(r.height, outH);
  // A larger output needs fewer sections, so an index from the former grid may no longer exist; it
  // restarts at the first.
  if (m_section >= m_columns * m_rows) m_section = 0;

  // Sections run down a column before moving to the next: with 3 rows, section 4 is column 1, row
  // 1.
  const int column = static_cast<int>(m_section / m_rows), row = static_cast<int>(m_section % m_rows);
  // The steps are spread so that the last window ends at the region's end. A width of 2500 in
  // windows of 1000 gives 3 columns and a step of 750, with windows starting at 0, 750 and 1500.
  int stepX = m_columns > 1 ? (r.width - outW) / static_cast<int>(m_columns - 1) : 0;
  const int stepY = m_rows > 1 ? (r.height - outH) / static_cast<int>(m_rows - 1) : 0;
  int startX = r.x + outW / 2;
  const int startY = r.y + outH / 2;
  // For a mirrored image the region is in reflected coordinates, so the centre is brought back to
  // image coordinates and the steps run the other way.
  if (IsMirrored(image)) {
    startX = imageRaster.width - startX;
    stepX = -stepX;
  }
  const TI_3Vec centre(static_cast<float>(startX + column * stepX), static_cast<float>(startY + row * stepY), 0.0f,
                       0.0f);
  // The zoom is set first, so the pan is computed on an owner that already carries the 1:1 factor.
  m_owner->SetZoomFactor(1.0001f / m_owner->GetFitFactor());
  TI_CalcPanFromImageCoord(m_owner, &imageRaster, &centre);
  m_owner->SetGeometryModified();
}

void CZoomStatePartialView::OnCommand(const char* name) {
  if (name == nullptr) return;
  // Before the first Apply the grid may still be empty; the minimum of 1 keeps the modulo valid.
  // Stepping wraps both ways: with 6 sections, next after 5 is 0 and previous before 0 is 5.
  const unsigned int count = std::max(1u, m_columns * m_rows);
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

std::shared_ptr<CZoomState> CZoomStatePartialViewForMammo::Clone(CParametresImage* owner) const {
  auto copy = std::make_shared<CZoomStatePartialViewForMammo>(owner);
  // The copy stays on the same section, so the new owner continues where this one stands.
  copy->CopyPosition(*this);
  return copy;
}

void CZoomStatePartialViewForMammo::GetRegion(TI_Rect& out, IZoomPolicyImage* image, const TI_Raster&) {
  // The union over images with the same view gives them a common region, so that a section number
  // means the same area in each.
  GetBreastRect(out, 2, image);
}

// Names the section by anatomy, and only along an axis that is actually divided. With 3 rows and 2
// columns, section 3 of an MLO view is column 1, row 0: "Superior - Anterior".
std::string CZoomStatePartialViewForMammo::GetSectionLabel() const {
  // The row count is tested because the label may be asked for before Apply has set up the grid.
  const unsigned int column = m_rows > 0 ? m_section / m_rows : 0, row = m_rows > 0 ? m_section % m_rows : 0;
  std::string columnName, rowName;
  if (m_columns > 1) {
    columnName = column == 0 ? Tr("Posterior") : column == m_columns - 1 ? Tr("Anterior") : Tr("Unknown");
  }
  const std::shared_ptr<FWK::GParameterSet> parameters = m_owner->GetParameterSet();
  if (m_rows > 1 && parameters) {
    const char* value = parameters->GetStringValue("View");
    const std::string view = value ? value : "";
    const char* name = "Unknown";
    // The view decides what top and bottom mean: lateral to medial for the CC family, superior to
    // inferior for the oblique and side views.
    if (view == "CC" || view == "FB" || view == "XCC" || view == "XCCL" || view == "XCCM") {
      name = row == 0 ? "Lateral" : row == m_rows - 1 ? "Medial" : "Central";
    } else if (view == "MLO" || view == "ML" || view == "LM") {
      name = row == 0 ? "Superior" : row == m_rows - 1 ? "Inferior" : "Central";
    }
    rowName = Tr(name);
  }
  if (!rowName.empty() && !columnName.empty()) return rowName + " - " + columnName;
  return columnName + rowName;
}

CZoomStatePartialViewForROI::CZoomStatePartialViewForROI(CParametresImage* owner, const TI_Rect& region)
    : CZoomStatePartialView(owner), m_region(region) {
  m_region.Rectify();
}

std::shared_ptr<CZoomState> CZoomStatePartialViewForROI::Clone(CParametresImage* owner) const {
  // Only the region is handed over; the section index and the grid are not copied, unlike in the
  // mammography clone.
  return std::make_shared<CZoomStatePartialViewForROI>(owner, m_region);
}

std::string CZoomStatePartialViewForROI::GetSectionLabel() const {
  char text[512];
  // Sections count from 0 inside and from 1 in the label, so index 1 of 6 reads 2/6.
  KxSnprintfC(text, sizeof text, "%s %d/%d", Tr("Section"), static_cast<int>(m_section + 1),
              static_cast<int>(m_columns * m_rows));
  return text;
}

void CZoomStatePartialViewForROI::GetRegion(TI_Rect& out, IZoomPolicyImage*, const TI_Raster&) { out = m_region; }
