/*
 * Draws the graphic elements over the rendered image and delivers the result to the pipeline's
 * output. RPL_BaseGE holds the element managers; RPL_GE keeps one drawing surface, a CGBitmap or a
 * raster of its own, and its output raster 0 is a view of it. Earlier stages may write the image
 * straight into that surface, otherwise the work copies it in before the managers draw. RPL_Blt
 * then sends the finished picture to a device strategy, a device context or the output raster. The
 * allocation check runs only while m_allocPending is set, which preparing, drawing and the end of
 * a render all do.
 */
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <foundation/GDevice.h>
#include <mfc/CDC.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <win32/diagnostics.h>

#include <algorithm>
#include <cstring>

namespace {

// Copies rows of src into dst (each the shorter line, the smaller height), in order or
// reversed.
void CopyRows(const TI_Raster& src, TI_Raster& dst, bool reverse) {
  const int Ls = src.GetLineBytes(), Ld = dst.GetLineBytes();
  if (!src.data || !dst.data || Ls <= 0 || Ld <= 0) return;
  // Only the bytes both lines have are copied, so rasters with different padding or width stay
  // within their bounds.
  const size_t n = static_cast<size_t>(std::min(Ls, Ld));
  const int H = std::min(src.height, dst.height);
  const auto* s = static_cast<const unsigned char*>(src.data);
  auto* d = static_cast<unsigned char*>(dst.data);
  for (int y = 0; y < H; ++y) {
    // Reversed rows count from the bottom of dst: with 80 source rows and a dst height of 100, row
    // 0 lands on 99 and row 79 on 20, and rows 0 to 19 keep their content.
    const int dy = reverse ? dst.height - 1 - y : y;
    std::memcpy(d + static_cast<size_t>(dy) * Ld, s + static_cast<size_t>(y) * Ls, n);
  }
}

}  // namespace

bool RPL_GMFCProperties::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_GMFCProperties") || FWK::GObject::IsKindOf(name);
}
const char* RPL_GMFCProperties::GClassName() const { return "RPL_GMFCProperties"; }

// ---- RPL_BaseGE -------------------------------------------------------------------------

RPL_BaseGE::RPL_BaseGE(RPL_Stage* input) : RPL_Stage(input), m_mmPerPixel(-1.0f) { m_type = RPL_TYPE_GE; }

RPL_BaseGE::RPL_BaseGE(const RPL_BaseGE& other) : RPL_Stage(other), m_mmPerPixel(other.m_mmPerPixel) {}

bool RPL_BaseGE::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_BaseGE") || RPL_Stage::IsKindOf(name);
}
const char* RPL_BaseGE::GClassName() const { return "RPL_BaseGE"; }

void RPL_BaseGE::SetGEMs(GE_ManagerArray& managers) {
  const unsigned n = std::min(m_gems.Size(), managers.Size());
  for (unsigned i = 0; i < n; ++i) {
    std::shared_ptr<GE_Manager> old = m_gems[i];
    // A manager that stays in its slot keeps its state; one that is replaced there is tidied up
    // before the array lets go of it.
    if (old && old != managers[i]) old->TidyUp();
  }
  m_gems = managers;
}

void RPL_BaseGE::SetGEMs(std::shared_ptr<GE_Manager> m1, std::shared_ptr<GE_Manager> m2,
                         std::shared_ptr<GE_Manager> m3, std::shared_ptr<GE_Manager> m4) {
  GE_ManagerArray a;
  a.AddManager(std::move(m1));
  a.AddManager(std::move(m2));
  a.AddManager(std::move(m3));
  a.AddManager(std::move(m4));
  SetGEMs(a);
}

void RPL_BaseGE::SetGEMs(std::shared_ptr<GE_Manager>* list, int n) {
  GE_ManagerArray a;
  // A null list gives an empty array, whatever n says.
  for (int i = 0; list && i < n; ++i) a.AddManager(list[i]);
  SetGEMs(a);
}

std::shared_ptr<GE_Manager> RPL_BaseGE::GetGEM(int i) const {
  if (i < 0 || static_cast<unsigned>(i) >= m_gems.Size()) return nullptr;
  return m_gems[static_cast<unsigned>(i)];
}

void RPL_BaseGE::Reset() {
  SetGEMs(nullptr, nullptr, nullptr, nullptr);
  RPL_Stage::Reset();
}

// ---- RPL_GE -----------------------------------------------------------------------------

RPL_GE::RPL_GE(RPL_Stage* input)
    : RPL_BaseGE(input),
      m_bitmap(std::make_unique<CGBitmap>()),
      m_useCanvas(false),
      m_allocPending(true),
      m_variableLineWidth(false),
      m_minFontSize(12) {
  m_mfcDependent = true;
  // Until a factory is given, the managers are drawn with a null IGraphics.
  m_graphics = nullptr;
}

RPL_GE::~RPL_GE() {
  m_canvas.Free();
}

bool RPL_GE::IsKindOf(const char* name) const { return SameClassName(name, "RPL_GE") || RPL_BaseGE::IsKindOf(name); }
const char* RPL_GE::GClassName() const { return "RPL_GE"; }

unsigned char* RPL_GE::CanvasBits() const {
  // Every reader of the surface goes through this method and CanvasLineBytes, so pixels and line
  // length come from the same surface. The result can be null before the first allocation.
  return m_useCanvas ? static_cast<unsigned char*>(m_canvas.data) : m_bitmap->GetData();
}
int RPL_GE::CanvasLineBytes() const { return m_useCanvas ? m_canvas.GetLineBytes() : m_bitmap->GetNBytesPerLine(); }

void RPL_GE::SetMinFontSize(unsigned size) {
  // An unchanged size must not invalidate, or the elements would be drawn again for nothing.
  if (size == m_minFontSize) return;
  m_minFontSize = size;
  Invalidate();
}

void RPL_GE::Render(bool sizeOnly) {
  // The managers need the row order before the base class runs the work, because drawing into a
  // raster passes their IsYInverted on to the graphics.
  const bool y = m_pipeline && m_pipeline->IsYInverted();
  for (unsigned k = 0; k < m_gems.Size(); ++k) {
    std::shared_ptr<GE_Manager> m = m_gems[k];
    if (!m) break;
    m->SetYInverted(y);
  }
  RPL_Stage::Render(sizeOnly);
  m_allocPending = true;
}

void RPL_GE::CalcOutRasterProps([[maybe_unused]] int i, TI_Raster* r) {
  if (const TI_Raster* pipe = GetPipelineOutRaster()) TakeDescription(*r, *pipe);
  // AllocateOutputRasters compares this rounded width with that of the surface it already has.
  r->RoundWidth();
}

bool RPL_GE::GetParam(RPL_ParamType kind, void* p) {
  // The stage still owns the bitmap. ReleasePixels may replace it, so the pointer should be asked
  // for again rather than kept.
  if (kind == RPL_PARAM_GE_BITMAP) {
    *static_cast<CGBitmap**>(p) = m_bitmap.get();
    return true;
  }
  return RPL_Stage::GetParam(kind, p);
}

int RPL_GE::CurrentParamsID() {
  // The sum replaces the id set with SetParamsID, so a changed manager id makes the stage out of
  // date. It is unsigned because the ids may wrap around, which signed arithmetic does not allow.
  unsigned sum = 0;
  for (unsigned k = 0; k < m_gems.Size(); ++k) {
    std::shared_ptr<GE_Manager> m = m_gems[k];
    if (!m) break;
    sum += m->GetID();
  }
  return static_cast<int>(sum);
}

RPL_Stage* RPL_GE::Clone() {
  // The clone starts as a new stage with no input and a bitmap of its own, then takes the flags
  // and label through Copy.
  auto* s = new RPL_GE(nullptr);
  s->Copy(*this);
  s->m_mmPerPixel = m_mmPerPixel;
  GE_ManagerArray a;
  for (unsigned k = 0; k < m_gems.Size(); ++k) {
    std::shared_ptr<GE_Manager> m = m_gems[k];
    if (!m) break;
    // Drawing sets the sizes, matrix and target raster on the managers, so the clone gets managers
    // of its own and leaves these untouched.
    a.AddManager(std::shared_ptr<GE_Manager>(m->Clone()));
  }
  s->m_gems = a;
  // These two are fixed for a clone and do not follow the stage it came from.
  s->m_variableLineWidth = true;
  s->m_minFontSize = 8;
  return s;
}

void RPL_GE::ReleasePixels() {
  m_canvas.Free();
  m_useCanvas = false;
  if (m_bitmap->GetData()) m_bitmap = std::make_unique<CGBitmap>();
  ReleaseOutRasters();
  // With its pixels gone the stage has to allocate and draw again, so both the allocation check
  // and the own count are set for the next render.
  m_allocPending = true;
  Invalidate();
}

void RPL_GE::PrepareStage() {
  m_allocPending = true;
}

TI_Raster RPL_GE::GetFinalRaster(int i) {
  TI_Raster r = RPL_Stage::GetFinalRaster(i);
  // The base class supplies the description; pixels and line length are those of the surface in
  // use, if there is one.
  if (CanvasBits()) {
    r.data = CanvasBits();
    r.lineBytes = CanvasLineBytes();
  }
  return r;
}

bool RPL_GE::AllocateOutputRasters([[maybe_unused]] unsigned n, [[maybe_unused]] bool sizeOnly) {
  // One check per pass: further calls return at once until the flag is set again.
  if (!m_allocPending) return false;
  m_allocPending = false;
  TI_Raster wanted;
  CalcOutRasterProps(0, &wanted);
  // The depth is rounded up to whole bytes: 12 bits give (12 + 7) / 8 * 8 = 16, while 8 and 24
  // stay as they are.
  const int depth = (wanted.bitsPerPixel + 7) / 8 * 8;
  const bool canvas = depth != 8 && depth != 24;
  // A canvas that stands in for a bitmap that could not be made does not match here, since its
  // depth asks for a bitmap; the bitmap is therefore tried again.
  const bool same = CanvasBits() && canvas == m_useCanvas &&
                    (canvas ? (m_canvas.width == wanted.width && m_canvas.height == wanted.height &&
                               m_canvas.bitsPerPixel == depth)
                            : (m_bitmap->GetWidth() == wanted.width && m_bitmap->GetHeight() == wanted.height &&
                               m_bitmap->GetDstDepth() == depth));
  // A reset releases the output raster while the bitmap stays: the raster kept for the same
  // bitmap must still describe it, or it is described again below.
  const bool described = !m_outRasters.empty() && m_outRasters[0] && m_outRasters[0]->width == wanted.width &&
                         m_outRasters[0]->height == wanted.height && m_outRasters[0]->bitsPerPixel == depth;
  if (same && described) {
    EnsureOutRasters(1);
    m_outRasters[0]->data = CanvasBits();
    // No clean copy of the image is kept beside the bitmap (a second picture of the cell's
    // size): when the elements alone changed, the stages that wrote the image straight into
    // the bitmap, which now also holds the elements drawn before, write it again from their
    // inputs. An input raster of its own is copied in by the work, so nothing is asked then.
    if (!m_pipeline || !m_pipeline->IsUpToDateUpToStage(this, true)) return false;
    const TI_Raster* in = InputRaster(0);
    return in && in->data && in->data == CanvasBits() && !IsUpToDate();
  }
  if (wanted.width <= 0 || wanted.height <= 0) return false;
  EnsureOutRasters(1);
  TI_Raster* out = m_outRasters[0];
  out->Free();
  // SetSize is not called for a canvas depth; for the others its failure leads to the canvas
  // branch.
  if (!canvas && m_bitmap->SetSize(wanted.width, wanted.height, depth, false, 0, 0)) {
    m_useCanvas = false;
    m_canvas.Free();
  } else {
    // 16-bit outputs (and bitmaps that cannot be made) are drawn into a raster of ours.
    m_useCanvas = true;
    m_canvas.Free();
    TakeDescription(m_canvas, wanted);
    // Depth and rounded width have to be final before Allocate, which sizes the memory from them.
    m_canvas.bitsPerPixel = depth;
    m_canvas.RoundWidth();
    m_canvas.Allocate();
    std::memset(m_canvas.data, 0, static_cast<size_t>(m_canvas.GetSize()));
  }
  out->data = CanvasBits();
  // The bitmap or the canvas owns the pixels; the output raster only views them and must not free
  // them.
  out->ownsData = false;
  out->width = wanted.width;
  out->height = wanted.height;
  out->bitsPerPixel = depth;
  out->isSigned = wanted.isSigned;
  // The line length is that of the surface actually made, whose padding may differ from the wanted
  // raster's.
  out->lineBytes = CanvasLineBytes();
  out->interleaved = true;
  out->bgValue = wanted.bgValue;
  return true;
}

void RPL_GE::CalcSizes(float mm, int bitmapWidth, int bitmapHeight, unsigned minFontSize, int* text, int* pen,
                       int* icon) {
  const double m = static_cast<double>(mm);
  // Without a pixel size the text follows the image: 1024 x 1024 gives 1024 / 65 = 15 with a pen
  // of 1 and icons of 32, while 512 x 512 gives 7, which a minimum of 12 raises to 12, with icons
  // of 24.
  int t = m > 0 ? static_cast<int>(MAX_TEXT_SIZE_IN_MM / m) : ((bitmapWidth + bitmapHeight) / 2) / 65;
  // The pen is 0.2 mm wide, cut to whole pixels: at 0.0625 mm per pixel 0.2 / 0.0625 = 3.2 gives
  // 3.
  const int p = m > 0 ? static_cast<int>(0.2 / m) : 1;
  if (t < static_cast<int>(minFontSize)) t = static_cast<int>(minFontSize);
  // The limit in millimetres comes after the minimum and wins over it, so on large pixels the text
  // can be smaller than minFontSize.
  if (m > 0 && t * m > MAX_TEXT_SIZE_IN_MM) t = static_cast<int>(MAX_TEXT_SIZE_IN_MM / m);
  *text = t;
  *pen = p;
  *icon = t > 12 ? 32 : 24;
}

void RPL_GE::Work(int i) {
  if (m_pipeline) {
    if (FWK::GDevice* device = m_pipeline->GetOutputDevice()) {
      // A device with its own strategy takes over the whole work, the copying of the image
      // included.
      if (FWK::GDeviceStrategy* s = device->GetDeviceStrategy("RPL_GE")) {
        s->SetStage(this);
        s->DoWork(1, i);
        return;
      }
      // A device without this strategy: the stage draws as it does without a device.
    }
  }
  DrawIntoBitmap(i);
}

void RPL_GE::DrawIntoBitmap(int i) {
  m_allocPending = true;
  unsigned char* bits = CanvasBits();
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (!bits || !out) return;
  // An input with pixels of its own is copied over the whole picture, which also removes the
  // elements drawn last time. Equal pointers mean the image was written here directly.
  if (in && in->data && in->data != bits) {
    TI_Raster canvas(*out);
    canvas.data = bits;
    canvas.lineBytes = CanvasLineBytes();
    CopyRows(*in, canvas, false);
  }
  // A place-holder still passes the image on, but draws no elements.
  if (m_placeHolder) return;

  const TI_Raster* pipe = GetPipelineOutRaster();
  const int bw = m_useCanvas ? m_canvas.width : m_bitmap->GetWidth();
  const int bh = m_useCanvas ? m_canvas.height : m_bitmap->GetHeight();
  int text, pen, icon;
  CalcSizes(m_mmPerPixel, bw, bh, m_minFontSize, &text, &pen, &icon);

  // Measurements read modality values: the visible "ModalityLUT" stage, else the source.
  TI_Raster measured;
  if (m_pipeline) {
    RPL_Stage* lut = m_pipeline->GetStageByLabel("ModalityLUT");
    RPL_Stage* from = (lut && !lut->IsInvisible()) ? lut : m_pipeline->GetStageByType(RPL_TYPE_SOURCE);
    if (from && from->GetOutRaster(0)) measured = *from->GetOutRaster(0);
  }
  // The canvas is a plain raster without a device context, so the managers get null for it.
  CDC* bitmapDC = m_useCanvas ? nullptr : CDC::FromHandle(m_bitmap->GetDC());
  const bool toRaster = !m_pipeline || !m_pipeline->GetOutputDC();

  for (unsigned k = 0; k < m_gems.Size(); ++k) {
    std::shared_ptr<GE_Manager> m = m_gems[k];
    if (!m) continue;
    m->SetTextSize(static_cast<unsigned>(text));
    m->SetPenSize(static_cast<unsigned>(pen));
    m->SetIconSize(icon);
    m->SetDC(bitmapDC);
    m->SetDrawToOutRaster(toRaster);
    TI_Mat i2s;
    // When no stage answers the query, the manager is not given a new matrix.
    if (GetParam(RPL_PARAM_I2S_MATRIX, &i2s)) m->SetI2SMat(i2s);
    m->SetRaster(measured);
    m->SetVolData(GetVolData(0));
    TI_Raster target;
    // The description starts from the pipeline's output raster, but size, depth and pixels are
    // those of this surface, so the managers draw here and not into the final output.
    if (pipe) target = *pipe;
    target.width = out->width;
    target.height = out->height;
    target.bitsPerPixel = out->bitsPerPixel;
    target.interleaved = true;
    target.data = bits;
    target.lineBytes = CanvasLineBytes();
    m->SetOutRaster(target);

    if (!m_graphics) {
      m->Draw(nullptr);
      continue;
    }
    RPL_GMFCProperties props = (!toRaster && bitmapDC) ? RPL_GMFCProperties(bitmapDC)
                                                        : RPL_GMFCProperties(m->GetOutRaster(), m->IsYInverted());
    // The factory is handed the address of a local object, so it is set back to null before props
    // goes out of scope at the end of this round.
    m_graphics->SetProperties(&props);
    FWK::IGraphics* g = m_graphics->CreateGraphics();
    GE_Properties* gp = m->GetContainer() ? m->GetContainer()->GetProperties() : nullptr;
    static constexpr GE_ColorMode kModes[3] = {GE_COLOR_INTERACTIVE, GE_COLOR_CONTRAST, GE_COLOR_STATIC};
    int kept[3] = {0, 0, 0};
    if (gp) {
      // Element grey levels go through the LUTs of the chain, as the image does.
      for (int c = 0; c < 3; ++c) {
        // The original levels are put back after the draw. If a level of 100 mapped to 140 were
        // left in place, the next render would map 140 instead of 100.
        kept[c] = gp->GetGrayScale(kModes[c]);
        int v = kept[c];
        GetParam(RPL_PARAM_LUT_VALUE, &v);
        gp->SetGrayScale(v, kModes[c]);
      }
    }
    if (g && gp) {
      const GE_Color extra = gp->GetColor(GE_COLOR_CONTRAST);
      // The mask keeps the low 24 bits, the colour itself, and drops the top byte.
      g->SetShadowColor(static_cast<unsigned>(extra) & 0x00FFFFFFu);
      // This level is read after the loop above, so the shadow uses the mapped grey and not the
      // stored one.
      g->SetShadowGrayscale(gp->GetGrayScale(GE_COLOR_CONTRAST));
    }
    m->Draw(g);
    if (gp)
      for (int c = 0; c < 3; ++c) gp->SetGrayScale(kept[c], kModes[c]);
    delete g;
    m_graphics->SetProperties(nullptr);
  }
}

// ---- RPL_Blt ----------------------------------------------------------------------------

RPL_Blt::RPL_Blt(RPL_Stage* input) : RPL_Stage(input), m_offset(0), m_renderMode(6) {
  m_type = RPL_TYPE_BLT;
  m_mfcDependent = true;
}

// The copy drops bit 4 of the mode, so a mode of 6 becomes 2, and its offset starts at 0.
RPL_Blt::RPL_Blt(const RPL_Blt& other) : RPL_Stage(other), m_offset(0), m_renderMode(other.m_renderMode & ~4) {
  m_mfcDependent = true;
}

bool RPL_Blt::IsKindOf(const char* name) const { return SameClassName(name, "RPL_Blt") || RPL_Stage::IsKindOf(name); }
const char* RPL_Blt::GClassName() const { return "RPL_Blt"; }

void RPL_Blt::Render(bool sizeOnly) {
  if (Interrupted(291)) return;
  if (IsUpToDate()) return;
  if (m_callback) m_callback(m_userData, this);
  // A size-only pass ends before the ids are updated, so the stage remains due for the next full
  // render.
  if (sizeOnly) return;
  Work(0);
  if (m_pipeline) m_pipeline->SetStageWasUpdated();
  // An interrupted work does not reach UpdateIDs, so the output is written again next time.
  if (Interrupted(1)) return;
  UpdateIDs();
}

void RPL_Blt::CalcOutRasterProps([[maybe_unused]] int i, TI_Raster* r) {
  if (const TI_Raster* pipe = GetPipelineOutRaster()) TakeDescription(*r, *pipe);
  r->data = nullptr;
}

RPL_Stage* RPL_Blt::Clone() { return new RPL_Blt(*this); }

void RPL_Blt::Work([[maybe_unused]] int i) {
  if (!m_pipeline) return;
  if (FWK::GDevice* device = m_pipeline->GetOutputDevice()) {
    if (FWK::GDeviceStrategy* s = device->GetDeviceStrategy("RPL_Blt")) {
      s->SetStage(this);
      s->DoWork(0);
      return;
    }
  }
  RPL_Stage* in = GetInputStage(0);
  if (!in) return;
  // GetFinalRaster and not GetOutRaster: RPL_GE answers it with the pixels and line length of its
  // current surface.
  TI_Raster src = in->GetFinalRaster(0);
  if (CDC* dc = m_pipeline->GetOutputDC()) {
    CGBitmap* bitmap = nullptr;
    // A device context is served from the element stage's bitmap alone; src is used only for the
    // output raster below.
    if (!GetParam(RPL_PARAM_GE_BITMAP, &bitmap) || !bitmap) {
      KxDiagnosticAt(KxLevel::Error, "bug! no GE stage detected\n");
      return;
    }
    if (m_renderMode == 0) bitmap->DIB2RGB();
    bitmap->Draw(dc->GetSafeHdc(), m_pipeline->GetOutputRasterOffsetX() + m_offset,
                 m_pipeline->GetOutputRasterOffsetY() + m_offset);
    return;
  }
  TI_Raster* out = m_pipeline->GetOutputRaster();
  if (!out->data || !src.data) return;
  // Where both sides agree on the row order the rows are copied as they stand; the other branches
  // turn the picture upside down.
  if (m_pipeline->IsYInverted() == IsRenderModeYInverted()) {
    CopyRows(src, *out, false);
  } else if (out->bitsPerPixel >= 24 && !(m_renderMode & 2)) {
    // The whole-raster conversion is used only when line length, width and height all match.
    if (out->GetLineBytes() == src.GetLineBytes() && out->height == src.height && out->width == src.width) {
      out->ConvertRGBDirectY2BGRInvertedY(src);
    } else if (out->bitsPerPixel == 24 && src.bitsPerPixel == 24) {
      // Rows of other lengths: the same conversion within both rasters' bounds.
      const int W = std::min(out->width, src.width), H = std::min(out->height, src.height);
      const int Ls = src.GetLineBytes(), Ld = out->GetLineBytes();
      for (int y = 0; y < H; ++y) {
        const auto* s = static_cast<const unsigned char*>(src.data) + static_cast<size_t>(y) * Ls;
        // The destination is filled from its last row upwards: with a height of 512, source row 0
        // goes to row 511.
        auto* d = static_cast<unsigned char*>(out->data) + static_cast<size_t>(out->height - 1 - y) * Ld;
        for (int x = 0; x < W; ++x) {
          // The first and third bytes change places: 10, 20, 30 becomes 30, 20, 10.
          d[3 * x] = s[3 * x + 2];
          d[3 * x + 1] = s[3 * x + 1];
          d[3 * x + 2] = s[3 * x];
        }
      }
    } else {
      CopyRows(src, *out, true);
    }
  } else {
    // Outputs below 24 bits, or a mode with bit 2 set, have their rows reversed but keep the byte
    // order within a pixel.
    CopyRows(src, *out, true);
  }
}
