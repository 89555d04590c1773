/*
 * Draws the current vessel's measurements as window overlays: curves of diameter and area down the
 * window's height, rulers for them, and a table of section values with the stenosis percentage.
 * The three elements hold the analysis parameters by shared pointer and read them again on each
 * Draw, so new results need not be pushed to them. Their GetID sums add stamps of the measured
 * data to the element's own stamp, so a new measurement changes the ID although the element itself
 * was not touched. The curves and rulers take their scales from the same maxima, found by one
 * helper.
 */
#include <lumentrack/VA_GE_Graph.h>

#include <lumentrack/VA_GE_CrossReference.h>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <win32/cnumbers.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Coordinates are rounded by adding 0.5 and truncating.
int Px(double v) { return static_cast<int>(v + 0.5); }

FWK::GPen SolidPen(unsigned width, unsigned colour) {
  FWK::GPen pen(FWK::GPen::SOLID, width, colour);
  // The grey value comes from the same colour argument, so the pen's two renderings cannot drift
  // apart.
  pen.SetGrayscale(GE_Color(colour).GetGrayscale());
  return pen;
}

// The current vessel of the parameters, or null.
VA_Vessel* CurrentVessel(VA_BaseParams* params) {
  if (!params) return nullptr;
  // The raw pointer is borrowed: a shared owner has to keep the vessel alive while the caller uses
  // it, so it should not be stored past a draw.
  return params->GetCurrentVessel().get();
}

// The largest of the first n samples, starting at -1.
float Largest(const std::vector<float>& v, size_t n) {
  float m = -1.0f;
  // The argument order matters: std::max returns m when the sample is NaN, because m < NaN is
  // false, so failed samples are passed over. {2, NaN, 5} gives 5, while an empty vector gives -1,
  // which Draw treats as having no scale.
  for (size_t i = 0; i < n && i < v.size(); ++i) m = std::max(m, v[i]);
  return m;
}

// The value at fractional sample position q (linear between neighbours).
float At(const std::vector<float>& v, double q) {
  // Expects a non-empty vector and q >= 0. For q = 2.25, k is 2 and f is 0.25, so the result is
  // 0.75 * v[2] + 0.25 * v[3]. From the last sample on there is no right neighbour and the last
  // value is returned.
  const size_t k = static_cast<size_t>(q);
  if (k + 1 >= v.size()) return v.back();
  const double f = q - static_cast<double>(k);
  return static_cast<float>(v[k] * (1.0 - f) + v[k + 1] * f);
}

// Own stamp plus the parameters' and the vessels' segmentation stamps.
unsigned ParamsID(VA_BaseParams* params) {
  if (!params) return 0;
  unsigned id = params->m_changeID.GetID();
  // The count is capped at two before it indexes m_vessels, and empty slots add nothing.
  for (int i = 0; i < params->m_vesselCount && i < 2; ++i)
    if (params->m_vessels[i]) id += params->m_vessels[i]->GetSegmentationID();
  return id;
}

}  // namespace

// ---- VA_GE_Graph --------------------------------------------------------------------

VA_GE_Graph::VA_GE_Graph(GE_Container* container, GE_Mode mode) : GE_Base(container, mode) {
  m_priority = -87;
  // Bit 64 is among those that kGraphHidden in VA_GraphWndManager.cpp leaves out, so the overlay
  // toggle can hide the graph.
  m_layers = 64;
}

// A copy shares the parameters with its source and keeps following the same analysis. Clone below
// gives the new element parameters of its own instead.
VA_GE_Graph::VA_GE_Graph(const VA_GE_Graph& other) : GE_Base(other), m_params(other.m_params) {}

VA_GE_Graph& VA_GE_Graph::operator=(const VA_GE_Graph& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_params = other.m_params;
  return *this;
}

VA_GE_Graph::~VA_GE_Graph() = default;

bool VA_GE_Graph::Draw(FWK::IGraphics* graphics) {
  VA_Vessel* vessel = CurrentVessel(m_params.get());
  if (!vessel || !vessel->GetCenterLine()) return false;
  const std::vector<float>& A = *vessel->GetMaxDiameters();
  const std::vector<float>& B = *vessel->GetMinDiameters();
  const std::vector<float>& C = *vessel->GetAreas();
  const size_t N = A.size();
  // Two samples are the least that span an interval, since the area step divides by N - 1. The
  // other two vectors are read at positions derived from A's length, so they must be at least as
  // long.
  if (N < 2 || B.size() < N || C.size() < N) return false;
  const float a = Largest(A, N), c = Largest(C, N);
  GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  if (!manager) return false;
  const TI_Raster* out = manager->GetOutRaster();
  const int W = out->width, H = out->height;
  const float L = std::max(vessel->GetCenterLine()->GetLength(), 0.1f);
  // One pixel across stands for a / W of diameter and one pixel down for L / H of centre-line
  // length: a largest diameter of 8 on 400 columns gives 0.02. The lower bounds keep both sizes
  // finite and positive. This runs before the check for drawable curves, so the manager has a
  // valid scale even when nothing is drawn.
  manager->SetPixelSize(std::max(a, 0.1f) / static_cast<float>(std::max(W, 1)), L / static_cast<float>(std::max(H, 1)));
  TI_Mat identity;
  // With the identity matrix, image coordinates in this window are already screen pixels.
  manager->SetI2SMat(identity);
  // All curves at 0 leave the scales undefined: nothing to draw.
  if (!(a > 0.0f) || !(c > 0.0f) || W < 1 || H < 2 || !graphics) return false;

  // The 1.01 keeps the last row just short of the last sample. With N = 101 and H = 500 the step
  // is 99.99 / 499, so row 499 reads position 99.99, between samples 99 and 100. H is at least 2
  // here, so the divisor is not zero.
  const double rowStep = (static_cast<double>(N) - 1.01) / (H - 1);
  const double w = static_cast<double>(W);
  FWK::GPen outer = SolidPen(1, kVAMaxDiameterColour);
  // Horizontal lines from the left edge fill the area under the curve. The larger diameter goes
  // first, as the smaller one is painted over it and leaves the difference visible as a band. Both
  // are divided by a, so their widths compare directly.
  for (int r = 0; r < H; ++r) graphics->DrawLine(0, r, Px(At(A, r * rowStep) * w / a), r, &outer);
  FWK::GPen inner = SolidPen(1, kVAShortAxisColour);
  for (int r = 0; r < H; ++r) graphics->DrawLine(0, r, Px(At(B, r * rowStep) * w / a), r, &inner);
  FWK::GPen area = SolidPen(3, kVAAreaColour);
  // The area curve has its own horizontal scale c: an area of 12 with a largest of 48 lies at
  // column 100 of 400. It is drawn last, over the filled diameters, as a line joining successive
  // samples.
  const double yStep = (H - 0.01) / (static_cast<double>(N) - 1.0);
  for (size_t i = 0; i + 1 < N; ++i)
    graphics->DrawLine(Px(C[i] * w / c), Px(static_cast<double>(i) * yStep), Px(C[i + 1] * w / c),
                       Px(static_cast<double>(i + 1) * yStep), &area);
  return true;
}

GE_Base* VA_GE_Graph::Clone() const {
  // The mode has to stay equal to kGraphMode in VA_GraphWndManager.cpp.
  auto* clone = new VA_GE_Graph(m_container, static_cast<GE_Mode>(202));
  // The base assignment comes after construction, so the source's base state replaces what the
  // constructor set.
  clone->GE_Base::operator=(*this);
  if (m_params) clone->m_params.reset(m_params->Clone());
  return clone;
}

unsigned VA_GE_Graph::GetID() { return TI_ID::GetID() + ParamsID(m_params.get()); }

// ---- VA_GE_Ruler --------------------------------------------------------------------

VA_GE_Ruler::VA_GE_Ruler(GE_Container* container) : GE_Ruler(container) { m_layers = 64; }

VA_GE_Ruler::VA_GE_Ruler(const VA_GE_Ruler& other)
    : GE_Ruler(other), m_params(other.m_params), m_rulerType(other.m_rulerType) {}

VA_GE_Ruler& VA_GE_Ruler::operator=(const VA_GE_Ruler& other) {
  if (this == &other) return *this;
  GE_Ruler::operator=(other);
  m_params = other.m_params;
  m_rulerType = other.m_rulerType;
  return *this;
}

VA_GE_Ruler::~VA_GE_Ruler() = default;

void VA_GE_Ruler::SetVARulerType(VA_Ruler_Type type) {
  // The type fixes the edge and the unit here and picks the measured total in Draw. The byte B2 is
  // the Latin-1 superscript two, not a UTF-8 sequence.
  m_rulerType = type;
  if (type == VA_RULER_DIAMETER) {
    SetOriginalPosition(GE_DIR_BOTTOM);
    SetUnits("mm");
  } else if (type == VA_RULER_AREA) {
    SetOriginalPosition(GE_DIR_TOP);
    SetUnits("mm\xb2");
  }
}

bool VA_GE_Ruler::Draw(FWK::IGraphics* graphics) {
  VA_Vessel* vessel = CurrentVessel(m_params.get());
  if (!vessel) return false;
  const std::vector<float>& A = *vessel->GetMaxDiameters();
  const std::vector<float>& C = *vessel->GetAreas();
  if (A.size() < 2) return false;
  // The total is refreshed before the base class draws, because the current vessel may have
  // changed since the last picture. With as many areas as diameters, it equals the maximum that
  // scales the matching curve.
  if (m_rulerType == VA_RULER_DIAMETER) SetTotalSize(Largest(A, A.size()));
  if (m_rulerType == VA_RULER_AREA) SetTotalSize(Largest(C, C.size()));
  return GE_Ruler::Draw(graphics);
}

GE_Base* VA_GE_Ruler::Clone() const { return new VA_GE_Ruler(*this); }

unsigned VA_GE_Ruler::GetID() { return TI_ID::GetID() + ParamsID(m_params.get()); }

// ---- VA_GE_Table --------------------------------------------------------------------

namespace {

FWK::GFont ColouredFont(unsigned colour) {
  FWK::GFont font;
  font.SetColor(colour);
  return font;
}

// "%5.2f mm" and the like, under the C rules; a value that failed (NaN) says so instead
// of showing a number.
std::string Measure(const char* format, float v) {
  // Infinity is caught as well as NaN. The format must hold exactly one floating-point conversion:
  // 3.456 with "%5.2f mm" gives " 3.46 mm", padded to five characters.
  if (!std::isfinite(v)) return Tr("failed");
  char buffer[80];
  KxSnprintfC(buffer, sizeof buffer, format, static_cast<double>(v));
  return buffer;
}

}  // namespace

// Builds a fixed grid of five by five: row 0 holds the heads, rows 1 to 3 the stenosis beginning,
// key point and stenosis end, row 4 the percentages. FillRow and UpdateCells address cells by
// these numbers, so the order here must match theirs. N_ marks the texts for translation and Tr
// looks them up.
VA_GE_Table::VA_GE_Table(GE_Container* container) : GE_Table(container) {
  m_layers = 64;
  const char* titles[5] = {"", N_("Stenosis\nbeginning"), N_("Key\npoint"), N_("Stenosis\nend"),
                           N_("Percentage\nof stenosis")};
  for (int r = 0; r < 5; ++r) {
    GE_TableRow row;
    row.m_cells.resize(5);
    row.m_cells[0].m_text = r == 0 ? std::string() : Tr(titles[r]);
    if (r == 0) {
      const char* heads[4] = {N_("Short\naxis"), N_("Maximum\ndiameter"), N_("Area"), N_("Distance")};
      const unsigned colours[3] = {kVAShortAxisColour, kVAMaxDiameterColour, kVAAreaColour};
      for (int c = 1; c < 5; ++c) {
        row.m_cells[c].m_text = Tr(heads[c - 1]);
        // The colours are those of the graph's curves, which makes the heads its legend. Distance
        // has no curve and keeps the table's font.
        if (c < 4) {
          FWK::GFont font = ColouredFont(colours[c - 1]);
          row.m_cells[c].SetFont(&font, true);
        }
      }
    } else if (r == 1 || r == 3) {
      // Both ends of the stenosis share the colour of its beginning.
      FWK::GFont font = ColouredFont(VA_GetPointColor(VA_STENOSIS_BEGIN));
      row.SetFont(&font, true);
    } else if (r == 2) {
      FWK::GFont font = ColouredFont(VA_GetPointColor(VA_KEY_POINT));
      row.SetFont(&font, true);
    }
    // Centred both ways: the two-line labels would otherwise hang from the row's middle
    // onto the line below.
    for (GE_TableEntry& cell : row.m_cells) cell.m_alignment = FWK::TEXT_HCENTER | FWK::TEXT_VCENTER;
    AddRow(&row);
  }
}

VA_GE_Table::VA_GE_Table(const VA_GE_Table& other) : GE_Table(other), m_params(other.m_params) {}

VA_GE_Table& VA_GE_Table::operator=(const VA_GE_Table& other) {
  if (this == &other) return *this;
  GE_Table::operator=(other);
  m_params = other.m_params;
  return *this;
}

VA_GE_Table::~VA_GE_Table() = default;

void VA_GE_Table::SetCell(int row, int column, const std::string& text) {
  GE_TableRow* r = GetRow(row);
  // A null row or a column outside the row is ignored, so callers need no range check.
  if (r && column >= 0 && column < static_cast<int>(r->m_cells.size())) r->m_cells[column].m_text = text;
}

std::string VA_GE_Table::GetCellText(int row, int column) {
  GE_TableRow* r = GetRow(row);
  if (!r || column < 0 || column >= static_cast<int>(r->m_cells.size())) return std::string();
  return r->m_cells[column].m_text;
}

void VA_GE_Table::FillRow(int row, VA_Point_Type type) {
  // Dereferences m_params unchecked: UpdateCells has tested it before calling.
  std::shared_ptr<VA_CrossSection> s = m_params->GetSection(type);
  if (!s || !m_params->GetCurrentVessel()) {
    // The cells are blanked, not left alone, so that numbers of an earlier section do not linger.
    for (int c = 1; c < 5; ++c) SetCell(row, c, std::string());
    return;
  }
  SetCell(row, 1, Measure("%5.2f mm", s->GetValue(VA_SHORT_AXIS)));
  SetCell(row, 2, Measure("%5.2f mm", s->GetValue(VA_MAX_DIAMETER)));
  SetCell(row, 3, Measure("%5.0f mm\xb2", s->GetValue(VA_AREA)));
  std::string distance;
  std::shared_ptr<VA_CrossSection> begin = m_params->GetSection(VA_STENOSIS_BEGIN);
  TI_BSpline* line = m_params->GetCurrentVessel()->GetCenterLine();
  if (m_params->m_stenosisMode && begin && line) {
    // The distance runs along the centre line, not straight through space. Fractions 0.35 and 0.25
    // on a line of 200 mm give 20.00 mm; the beginning's own row reads 0.00.
    const float d = std::fabs(static_cast<float>(*s->GetFracPos()) - static_cast<float>(*begin->GetFracPos()));
    char buffer[80];
    KxSnprintfC(buffer, sizeof buffer, "%5.2f mm", static_cast<double>(d * line->GetLength()));
    distance = buffer;
  }
  SetCell(row, 4, distance);
}

void VA_GE_Table::UpdateCells() {
  if (!m_params) return;
  // The key point is shown with or without the stenosis mode, so its row is filled before the mode
  // is tested.
  FillRow(2, VA_KEY_POINT);
  if (!m_params->m_stenosisMode) {
    for (int r : {1, 3, 4})
      for (int c = 1; c < 5; ++c) SetCell(r, c, std::string());
    return;
  }
  FillRow(1, VA_STENOSIS_BEGIN);
  FillRow(3, VA_STENOSIS_END);
  std::shared_ptr<VA_CrossSection> k = m_params->GetSection(VA_KEY_POINT);
  std::shared_ptr<VA_CrossSection> b = m_params->GetSection(VA_STENOSIS_BEGIN);
  std::shared_ptr<VA_CrossSection> e = m_params->GetSection(VA_STENOSIS_END);
  const VA_Value_Type kinds[3] = {VA_SHORT_AXIS, VA_MAX_DIAMETER, VA_AREA};
  for (int c = 1; c < 4; ++c) {
    std::string text;
    if (k && b && e && m_params->GetCurrentVessel()) {
      const float reference = b->GetValue(kinds[c - 1]) + e->GetValue(kinds[c - 1]);
      // The reference is the mean of both ends, hence the factor 2 over their sum. Ends of 4 and 6
      // with 2 at the key point give 1 - 4 / 10, shown as "60 %".
      const float p = 1.0f - 2.0f * k->GetValue(kinds[c - 1]) / reference;
      if (!std::isfinite(p)) {
        // A failed section, or both ends at 0: no percentage can be given.
        text = Tr("failed");
      } else {
        char buffer[80];
        // Rounded by adding a half and truncating toward zero: a widening of 77.7 %
        // reads "-77 %".
        KxSnprintfC(buffer, sizeof buffer, "%d %%", static_cast<int>(p * 100.0f + 0.5f));
        text = buffer;
      }
    }
    SetCell(4, c, text);
  }
  SetCell(4, 4, std::string());
}

namespace {
constexpr unsigned kVATableSmallestFont = 9;
}  // namespace

bool VA_GE_Table::Draw(FWK::IGraphics* graphics) {
  // The texts must be current before they are measured, since their extents decide the font size.
  UpdateCells();
  // Without this reset a table that shrank in a small window would stay small after the window
  // grew.
  m_fittingSize = 0;
  const int R = GetNRows(), C = GetNColumns();
  if (graphics && m_container && m_container->GetManager() && R > 0 && C > 0) {
    // Every text, measured in its own font at the table's size, must leave a margin in
    // its cell: the font shrinks by the worst ratio.
    const TI_Raster* out = m_container->GetManager()->GetOutRaster();
    // Rows and columns are taken as equal shares of the table: 600 pixels at a height share of
    // 0.25 give 30 per row, of which text may use 24.
    const float rowH = static_cast<float>(out->height) * m_height / static_cast<float>(R);
    const float colW = static_cast<float>(out->width) * m_width / static_cast<float>(C);
    // The qualified call gets the table's size without the limit applied by this class's override.
    FWK::GFont tableFont = GE_Table::GetTextFont(true);
    const unsigned size = tableFont.GetSize();
    float scale = 1.0f;
    for (const GE_TableRow& row : m_rows)
      for (const GE_TableEntry& cell : row.m_cells) {
        if (cell.m_text.empty()) continue;
        FWK::GFont font = cell.GetFont() ? *cell.GetFont() : tableFont;
        // Such a cell has its own font but follows the table's size, so it is measured at that
        // size.
        if (cell.GetFont() && cell.UsesTableFontSize()) font.SetSize(size);
        int w = 0, h = 0;
        graphics->GetTextExtent(&w, &h, cell.m_text.c_str(), &font);
        if (h > 0) scale = std::min(scale, 0.8f * rowH / static_cast<float>(h));
        if (w > 0) scale = std::min(scale, 0.92f * colW / static_cast<float>(w));
      }
    // Never below a readable size: a very small window rather lets a text overflow.
    const unsigned readable = std::min(size, kVATableSmallestFont);
    if (scale < 1.0f) m_fittingSize = std::max(readable, static_cast<unsigned>(static_cast<float>(size) * scale));
  }
  return GE_Table::Draw(graphics);
}

FWK::GFont VA_GE_Table::GetTextFont(bool zoom) {
  FWK::GFont font = GE_Table::GetTextFont(zoom);
  // The limit was measured from the zoomed font, so it applies to that one alone, and it can lower
  // the size but not raise it.
  if (zoom && m_fittingSize > 0 && font.GetSize() > m_fittingSize) font.SetSize(m_fittingSize);
  return font;
}

GE_Base* VA_GE_Table::Clone() const { return new VA_GE_Table(*this); }

unsigned VA_GE_Table::GetID() {
  unsigned id = TI_ID::GetID();
  if (!m_params) return id;
  // The cells are read from these three sections, so their stamps are added here in place of the
  // vessels'.
  for (VA_Point_Type t : {VA_KEY_POINT, VA_STENOSIS_BEGIN, VA_STENOSIS_END})
    if (m_params->GetSection(t)) id += m_params->GetSection(t)->GetID();
  return id;
}
