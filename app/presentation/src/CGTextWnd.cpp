// The cardiac result text window: labels, the result lines of a ventriculography and of
// a QCA, the drawing into the window's bitmap and the pipeline that shows the
// text-result element.
#include <presentation/CGTextWnd.h>

#include <presentation/CTextResult.h>
#include <presentation/CardioParams.h>

#include <mfcui/WindowDC.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Zone.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>

namespace {

// COLORREF keeps red in the low byte and blue in the high one, so 255 is pure red and 0x4080FF is
// red 255, green 128, blue 64.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 255;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kOrange = 0x4080FF;
// A quarter of pi turns a squared diameter into the area of its circle: diameter 2 gives 0.785 * 4
// = 3.14.
constexpr double kQuarterPi = 0.7853981633975;

// dgettext returns the id itself when the domain has no translation, so a label falls back to its
// English text.
std::string Tr(const char* id) { return dgettext("KoltOXU", id); }

// A translated message id that goes through printf-style formatting: "%%" gives "%".
std::string TrPercent(const char* id) {
  const std::string text = Tr(id);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Steps over the second sign of a pair: "%% Stenosis Diameter" becomes "% Stenosis Diameter",
    // while a single "%" is kept as it is.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// One of the three sources is enough: seeds, a spline or a finished contour make the phase count
// as drawn.
bool PhaseHasPoints(const TI_List& seeds, const TI_Spline& spline, const TI_List& contour) {
  return seeds.GetLen() > 0 || spline.GetNVertices() > 0 || contour.GetLen() > 0;
}

// A rounded whole number ("%.0f" rounds to nearest).
std::string Whole(double v) { return KxFormatC("%.0f", v); }

}  // namespace

BEGIN_MESSAGE_MAP(CGTextWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_MESSAGE(CGTextWnd::kRedrawMessage, OnRedraw)
END_MESSAGE_MAP()

CGTextWnd::CGTextWnd() {
  m_bitmap.SetBackgroundColor(50);
  m_labels.globalContraction = Tr("GLOBAL CONTRACTION:");
  m_labels.endSystolicVolume = Tr("End-Systolic Volume ESV");
  m_labels.endDiastolicVolume = Tr("End-Diastolic Volume EDV");
  m_labels.indexedEndSystolicVolume = Tr("Indexed ESV");
  m_labels.indexedEndDiastolicVolume = Tr("Indexed EDV");
  m_labels.ejectionFraction = Tr("Ejection Fraction EF");
  m_labels.information = Tr("INFORMATION:");
  m_labels.size = Tr("Size");
  m_labels.weight = Tr("Weight");
  m_labels.bodySurface = Tr("Body Surface");
  m_labels.minimalDiameter = Tr("MLD");
  m_labels.densitometricAreaStenosis = TrPercent("%% Densitometric Stenosis Area");
  m_labels.circularAreaStenosis = TrPercent("%% Circular Stenosis Area");
  m_labels.referenceDiameter = Tr("Reference Diameter");
  m_labels.diameterStenosis = TrPercent("%% Stenosis Diameter");
  m_labels.sectionLength = Tr("Stenosis Section Length");
  m_labels.densitometricMinimalArea = Tr("Densitometric MLA");
  m_labels.circularMinimalArea = Tr("Circular MLA");
  m_labels.densitometricReferenceArea = Tr("Densitometric Reference Area");
  m_labels.circularReferenceArea = Tr("Circular Reference Area");
}

CGTextWnd::~CGTextWnd() {
  // The handle comes from m_bitmap. It is let go here so that the destructor of m_bitmapDC does
  // not delete a DC it merely borrowed.
  m_bitmapDC.Detach();
  DestroyWindow();
}

BOOL CGTextWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
  m_owner = parent;
  // A host set earlier is kept. Otherwise the parent serves as host if it implements the
  // interface; if it does not, m_host stays null and Image() returns null, which leaves the window
  // without results. This has to come before CWnd::Create, because creating the window can already
  // send WM_SIZE, which reaches UpdateContents.
  if (!m_host) m_host = dynamic_cast<ICardioResultHost*>(parent);
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

ICardioResultImage* CGTextWnd::Image() const { return m_host ? m_host->GetCardioResultImage() : nullptr; }

// Paints the border lines and nothing else. Returning TRUE tells Windows that the background is
// dealt with, so the old picture stays until OnPaint covers it and the window does not flicker.
BOOL CGTextWnd::OnEraseBkgnd(CDC* dc) {
  CRect rc;
  GetClientRect(&rc);
  const int w = rc.Width(), h = rc.Height();
  CPen pen(PS_SOLID, 1, m_host ? m_host->GetFrameColor() : 0);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  // Style 20 has a top and a right line, 6 the right line alone, and 16 a top line in the frame
  // colour with a black right line. In style 16 the right line starts at y = 1, so the corner
  // pixel keeps the frame colour. LineTo leaves out its end point, hence w and h as ends.
  switch (m_borderStyle) {
    case 20:
      dc->MoveTo(0, 0);
      dc->LineTo(w, 0);
      dc->MoveTo(w - 1, 0);
      dc->LineTo(w - 1, h);
      break;
    case 6:
      dc->MoveTo(w - 1, 0);
      dc->LineTo(w - 1, h);
      break;
    case 16:
      dc->MoveTo(0, 0);
      dc->LineTo(w, 0);
      dc->SelectObject(&black);
      dc->MoveTo(w - 1, 1);
      dc->LineTo(w - 1, h);
      break;
    default:
      break;
  }
  // The pens are destroyed at the end of this method, and GDI does not delete a pen that is still
  // selected into a DC.
  dc->SelectObject(old);
  return TRUE;
}

// Chains three stages, each built on the one before: a black background, the graphic elements over
// it, and the copy to the screen. Without an image or manager the element stage starts empty, and
// UpdateContents supplies the manager later.
void CGTextWnd::BuildPipeline() {
  auto pipeline = std::make_unique<RPL_Pipeline>();
  auto* black = new RPL_Black(nullptr);
  auto* ge = new RPL_GE(black);
  auto* blt = new RPL_Blt(ge);
  pipeline->AddAllPreviousStages(blt, nullptr);
  if (ICardioResultImage* image = Image())
    if (std::shared_ptr<GE_Manager> manager = image->GetTextResultManager())
      ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  m_pipeline = std::move(pipeline);
}

void CGTextWnd::OnPaint() {
  // CPaintDC is constructed before any return. It validates the update region; without it Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pipeline) BuildPipeline();
  m_pipeline->Invalidate(RPL_TYPE_BLT);
  CRect rc;
  GetClientRect(&rc);
  // The raster below is one pixel smaller than the client area each way, so a size of 1 would
  // leave nothing to render.
  if (rc.Width() <= 1 || rc.Height() <= 1) return;
  TI_Raster out;
  // One column and one row are left to the lines that OnEraseBkgnd draws at x = w - 1 and y = 0: a
  // client area of 201 x 101 asks for 200 x 100, before the width is rounded.
  out.width = rc.right - rc.left - 1;
  out.height = rc.bottom - rc.top - 1;
  out.bitsPerPixel = 24;
  out.RoundWidth();
  m_pipeline->SetOutputRaster(&out, 0, 1);  // the border lines stay visible
  m_pipeline->SetOutputDC(&dc);
  if (RPL_Stage* ge = m_pipeline->GetStageByType(RPL_TYPE_GE)) ge->SetGraphics(&m_factory);
  m_pipeline->Render(false);
  // The pipeline outlives this call but dc does not, so the pointer must not stay behind in it.
  m_pipeline->SetOutputDC(nullptr);
}

void CGTextWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimised window reports 0 x 0. The bitmap then keeps its last size and contents.
  if (cx == 0 || cy == 0) return;
  m_bitmap.SetSize(cx, cy, 24, false, 0, 0);
  // The old handle is dropped before the bitmap's present one is attached, since resizing may have
  // changed it. If the bitmap has no DC, m_bitmapDC stays detached and UpdateContents stops at its
  // own test of GetDC.
  m_bitmapDC.Detach();
  if (m_bitmap.GetDC()) m_bitmapDC.Attach(m_bitmap.GetDC());
  UpdateContents();
}

LRESULT CGTextWnd::OnRedraw(WPARAM, LPARAM) {
  // Requests queued meanwhile are met by this one update.
  MSG msg;
  while (::PeekMessageA(&msg, GetSafeHwnd(), kRedrawMessage, kRedrawMessage, PM_REMOVE)) {
  }
  UpdateContents();
  // FALSE leaves the background unerased, and UpdateWindow paints at once instead of waiting for
  // the queue to run empty.
  Invalidate(FALSE);
  UpdateWindow();
  return 0;
}

// Measures the host's sample text in the scaled font that UpdateContents draws with. The factor
// 0.91 and the weight 400 must match there, or the width would not suit the text shown. The result
// is 0 without a host, window, DC or font.
int CGTextWnd::GetTextWidth() {
  if (!m_host || !GetSafeHwnd()) return 0;
  CClientDC dc(this);
  if (!dc.GetSafeHdc()) return 0;
  // RestoreDC takes the scaled font out of the DC again, whatever the host selected.
  const int saved = dc.SaveDC();
  int width = 0;
  if (m_host->SelectScaledFont(&dc, 0.91f, 400)) {
    const std::string sample = m_host->GetResultTextSample();
    width = dc.GetTextExtent(sample.c_str(), static_cast<int>(sample.size())).cx;
  }
  dc.RestoreDC(saved);
  return width;
}

// Rebuilds everything that is shown: it empties the bitmap and the lines, lets BuildVGLines or
// BuildQCALines add new ones according to the QCA state, draws them into the bitmap and passes the
// image's manager to the element stage. The bitmap is cleared before the first test, so a lost or
// unavailable image leaves it blank rather than stale.
void CGTextWnd::UpdateContents() {
  m_bitmap.Clear();
  ICardioResultImage* image = Image();
  if (!image || !image->IsAvailable() || !m_bitmap.GetDC()) return;
  CTextResult& result = image->GetTextResult();
  // The builders append, so without this each refresh would add a second set of lines below the
  // first.
  result.lines.Free();
  const int state = image->GetQCAParam().state;
  bool built = true;
  // Below 1 there is no QCA result and the ventriculography is shown if either phase has points.
  // Above 1 the QCA lines are built. Exactly 1 ends here, with the bitmap and the lines left
  // empty.
  if (state < 1) {
    CVGParam& vg = image->GetVGParam();
    if (PhaseHasPoints(vg.systoleSeeds, vg.systoleSpline, vg.systoleContour) ||
        PhaseHasPoints(vg.diastoleSeeds, vg.diastoleSpline, vg.diastoleContour))
      built = BuildVGLines(*image);
    else
      built = PublishLines(*image);  // no lines: the element shows none either
  } else if (state > 1) {
    built = BuildQCALines(*image);
  } else {
    return;
  }
  // False means that patient data, a usable profile or the text element was lacking. The bitmap
  // then stays blank.
  if (!built) return;
  const int saved = m_bitmapDC.SaveDC();
  if (m_host) m_host->SelectScaledFont(&m_bitmapDC, 0.91f, 400);
  result.Draw(&m_bitmapDC, RECT{0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()});
  m_bitmapDC.RestoreDC(saved);
  if (m_pipeline)
    if (auto* ge = dynamic_cast<RPL_BaseGE*>(m_pipeline->GetStageByType(RPL_TYPE_GE))) {
      // BuildPipeline knew the manager of its own time. The stage gets the current one on each
      // update, or an empty array if there is none.
      GE_ManagerArray managers;
      if (std::shared_ptr<GE_Manager> manager = image->GetTextResultManager()) managers.AddManager(manager);
      ge->SetGEMs(managers);
      ge->Invalidate();
    }
}

// Hands the address of the image's line array to the first text-result element in the manager and
// marks that element for redrawing. No manager at all counts as success, so the bitmap is still
// drawn; a manager without such an element gives false.
bool CGTextWnd::PublishLines(ICardioResultImage& image) {
  std::shared_ptr<GE_Manager> manager = image.GetTextResultManager();
  if (!manager) return true;
  GE_Container* container = manager->GetContainer();
  for (int i = 0; container && i < container->GetElementsNumber(); ++i)
    if (auto* text = dynamic_cast<GE_TextResult*>(container->GetElement(i));
        text && text->GetType() == GE_MODE_TEXTRESULT) {
      text->SetResults(&image.GetTextResult().lines);
      text->Invalidate();
      return true;
    }
  return false;
}

// Adds the heading, the volumes, the indexed volumes and the ejection fraction, then the patient's
// data if known. A value that can't be computed is left blank while its label and unit stay, so
// the block keeps its shape.
bool CGTextWnd::BuildVGLines(ICardioResultImage& image) {
  CardioPatientData patient;
  if (!image.GetPatientData(patient)) return false;
  CVGParam& vg = image.GetVGParam();
  CGInfoTextArray& lines = image.GetTextResult().lines;
  const double h = image.GetPixelSpacing();
  const bool calibrated = h > 0.0;
  const double bs = patient.bodySurface;
  // -1 marks an unknown body surface, size or weight in the patient data.
  const bool bsKnown = bs != -1.0;
  // With a spacing of 0.2 mm one cubic pixel is 0.008 mm³, so a volume of 15 000 000 gives 120 000
  // mm³, or 120 ml.
  const double factor = h * h * h / 1000.0;  // pixel³ to ml
  const double edv =
      PhaseHasPoints(vg.diastoleSeeds, vg.diastoleSpline, vg.diastoleContour) ? vg.diastoleVolume * factor : 0.0;
  const double esv =
      PhaseHasPoints(vg.systoleSeeds, vg.systoleSpline, vg.systoleContour) ? vg.systoleVolume * factor : 0.0;
  // With an unknown body surface the indexed lines have no value, and their unit falls back from
  // red to white.
  const COLORREF indexed = bsKnown ? kRed : kWhite;
  const bool showIndexed = calibrated && bsKnown;

  lines.Add(m_labels.globalContraction.c_str(), kWhite, nullptr, kWhite, nullptr, kWhite);
  // The string made by Whole lives until the end of this statement, so its c_str() is valid during
  // Add but no longer.
  lines.Add(m_labels.endDiastolicVolume.c_str(), kWhite, calibrated ? Whole(edv).c_str() : "", kWhite, "ml", kWhite);
  lines.Add(m_labels.endSystolicVolume.c_str(), kWhite, calibrated ? Whole(esv).c_str() : "", kWhite, "ml", kWhite);
  // An EDV of 120 ml and a body surface of 2.0 m² give 60 ml/m². The byte \xb2 is the superscript
  // two in the Windows Latin code page.
  lines.Add(m_labels.indexedEndDiastolicVolume.c_str(), kWhite, showIndexed ? Whole(edv / bs).c_str() : "", indexed,
            "ml/m\xb2", indexed);
  lines.Add(m_labels.indexedEndSystolicVolume.c_str(), kWhite, showIndexed ? Whole(esv / bs).c_str() : "", indexed,
            "ml/m\xb2", indexed);
  // The fraction is a ratio, 0.62 being shown as 62, so it needs no calibration. Zero or less
  // leaves the value blank.
  lines.Add(m_labels.ejectionFraction.c_str(), kRed,
            vg.ejectionFraction > 0.0f ? Whole(vg.ejectionFraction * 100.0).c_str() : "", kRed, "%", kRed);
  // The block needs both size and weight. Size is held in metres: 1.75 is shown as 175 cm.
  if (patient.size != -1.0f && patient.weight != -1.0f) {
    lines.Add(" ", kWhite, nullptr, kWhite, nullptr, kWhite);
    lines.Add(m_labels.information.c_str(), kWhite, nullptr, kWhite, nullptr, kWhite);
    lines.Add(m_labels.size.c_str(), kWhite, KxFormatC("%2.0f", patient.size * 100.0).c_str(), kWhite, "cm", kWhite);
    lines.Add(m_labels.weight.c_str(), kWhite, KxFormatC("%2.0f", static_cast<double>(patient.weight)).c_str(), kWhite,
              "Kg", kWhite);
    if (bsKnown) lines.Add(m_labels.bodySurface.c_str(), kWhite, KxFormatC("%2.1f", bs).c_str(), kWhite, "m\xb2", kWhite);
  }
  return PublishLines(image);
}

// The profile holds two numbers per centre-line sample: first the squared diameter in pixels, then
// the densitometric counterpart, which is scaled to an area in the same way. positions[3] is the
// narrowest place, positions[2] the reference, and positions[0] and [1] are the limits of the
// section. False means that there is nothing usable to show.
bool CGTextWnd::BuildQCALines(ICardioResultImage& image) {
  CQCAParam& qca = image.GetQCAParam();
  // The profile is made on demand; if it is still empty afterwards, the sample count of 0 ends the
  // method.
  if (qca.profile.GetLen() == 0) image.ComputeVesselCenterline();
  const int samples = qca.profile.GetLen() / 2;
  if (samples <= 0) return false;
  const int p0 = qca.positions[0], p1 = qca.positions[1], p2 = qca.positions[2], p3 = qca.positions[3];
  // These two index the profile directly and must lie inside it. The limits p0 and p1 are clamped
  // further down instead.
  if (p3 < 0 || p3 >= samples || p2 < 0 || p2 >= samples) return false;
  // The samples of the centre-line points (the smoothed copy has more points than those).
  auto value = [&](int i, int k) { return static_cast<double>(qca.profile.GetFirst()[2 * i + k]); };
  double h = image.GetPixelSpacing();
  const bool calibrated = h > 0.0;
  // Percentages don't depend on the spacing, which cancels out, so 1 serves for an uncalibrated
  // image. The lengths and areas are then blanked by measure.
  if (!calibrated) h = 1.0;
  const double c = kQuarterPi * h * h;
  const double s3 = value(p3, 0), s2 = value(p2, 0), g3 = value(p3, 1), g2 = value(p2, 1);
  // A negative sample counts as 0, because the square root of a negative number would be NaN and
  // spread to the results.
  const double mld = std::sqrt(std::max(s3, 0.0)) * h;
  const double dref = std::sqrt(std::max(s2, 0.0)) * h;
  // Guards the division below. A reference diameter above zero also means that cRefArea is not
  // zero when the circular stenosis is computed.
  if (dref == 0.0) return false;
  // The cast cuts off decimals. A minimum of 1.0 mm against a reference of 4.0 mm gives 75 %; by
  // circular area it is 100 - 100 / 16 = 93.75, shown as 93.
  const int diameterStenosis = static_cast<int>(100.0 - 100.0 * mld / dref);
  // The centre line's length between the two limits, within its points.
  const int points = qca.centreLine.VertexCount();
  double sectionLength = 0.0;
  if (points > 1) {
    // The limits may come in either order and may lie beyond the last point: with 40 points, p0 =
    // 50 and p1 = 12 give a = 12 and b = 39.
    const int a = std::clamp(std::min(p0, p1), 0, points - 1), b = std::clamp(std::max(p0, p1), 0, points - 1);
    sectionLength = h * qca.centreLine.GetCumLen(a, b);
  }
  const double dMinArea = c * g3, cMinArea = c * s3, dRefArea = c * g2, cRefArea = c * s2;
  // A reference without densitometric area gives no densitometric percentage.
  const int densitometricStenosis = dRefArea > 0.0 ? static_cast<int>(100.0 - 100.0 * dMinArea / dRefArea) : -1;
  const int circularStenosis = static_cast<int>(100.0 - 100.0 * cMinArea / cRefArea);

  // A negative percentage, such as the -1 for a missing densitometric reference, becomes an empty
  // value.
  auto percent = [](int v) { return v >= 0 ? KxFormatC("%d", v) : std::string(); };
  auto measure = [&](double v) { return calibrated ? KxFormatC("%.2f", v) : std::string(); };
  // Label colours tell which place a line belongs to: the narrowest point, the reference or the
  // limits. Among the area values, grey marks the circular and orange the densitometric ones.
  const COLORREF centre = GetStenosisCenterColor(), reference = GetStenosisReferenceColor(),
                 limit = GetStenosisLimitColor();
  CGInfoTextArray& lines = image.GetTextResult().lines;
  lines.Add(m_labels.diameterStenosis.c_str(), kWhite, percent(diameterStenosis).c_str(), kWhite, "%", kWhite);
  lines.Add(m_labels.densitometricAreaStenosis.c_str(), kWhite, percent(densitometricStenosis).c_str(), kRed, "%",
            kRed);
  lines.Add(m_labels.circularAreaStenosis.c_str(), kWhite, percent(circularStenosis).c_str(), kGrey, "%", kGrey);
  lines.Add(m_labels.sectionLength.c_str(), limit, measure(sectionLength).c_str(), limit, "mm", limit);
  lines.Add(m_labels.minimalDiameter.c_str(), centre, measure(mld).c_str(), centre, "mm", centre);
  lines.Add(m_labels.referenceDiameter.c_str(), reference, measure(dref).c_str(), reference, "mm", reference);
  lines.Add(m_labels.densitometricMinimalArea.c_str(), centre, measure(dMinArea).c_str(), kOrange, "mm\xb2", kOrange);
  lines.Add(m_labels.circularMinimalArea.c_str(), centre, measure(cMinArea).c_str(), kGrey, "mm\xb2", kGrey);
  lines.Add(m_labels.densitometricReferenceArea.c_str(), reference, measure(dRefArea).c_str(), kOrange, "mm\xb2",
            kOrange);
  lines.Add(m_labels.circularReferenceArea.c_str(), reference, measure(cRefArea).c_str(), kGrey, "mm\xb2", kGrey);
  return PublishLines(image);
}
