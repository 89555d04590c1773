// Drawing of the film: a cell into a bitmap (preview, paper, JPEG) or a raster (DICOM cell
// files), a whole page, and the texts the composer writes into the cells' elements.
#include <film/CFilmComposeurDlg.h>

#include <viewer/DeviceManager.h>

#include <foundation/GColor.h>
#include <foundation/InstanceSelector.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <mfc/CDC.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_TextBox.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <win32/cnumbers.h>

#include <cmath>

namespace {

// The film is drawn through the GDI device, whatever device the screen uses.
struct GdiDeviceSelector : FWK::InstanceSelector<std::string> {
  void Init(int, ...) override {}
  std::string Select() override { return kGdiScreenDeviceName; }
};

// Switches the two global element options on while alive (sizes follow the zoom, what
// you see is what you get), and puts the previous values back.
class ElementOptions {
 public:
  ElementOptions() : m_follow(GE_Base::GetSizeFollowZoomOption()), m_wysiwyg(GE_Base::GetWysiwygOption()) {
    GE_Base::SetSizeFollowZoomOption(true);
    GE_Base::SetWysiwygOption(true);
  }
  ~ElementOptions() {
    GE_Base::SetSizeFollowZoomOption(m_follow);
    GE_Base::SetWysiwygOption(m_wysiwyg);
  }
  ElementOptions(const ElementOptions&) = delete;
  ElementOptions& operator=(const ElementOptions&) = delete;

 private:
  bool m_follow, m_wysiwyg;
};

// The frame's pixels, held while a drawing runs.
class FrameHold {
 public:
  FrameHold(CDICOMImage* image, int frame) : m_image(image), m_frame(frame) {
    m_data = image ? image->o_pucGetFrame(frame) : nullptr;
  }
  ~FrameHold() {
    if (m_data) m_image->ReleaseFrame(m_frame);
  }
  FrameHold(const FrameHold&) = delete;
  FrameHold& operator=(const FrameHold&) = delete;
  unsigned char* Data() const { return m_data; }

 private:
  CDICOMImage* m_image;
  int m_frame;
  unsigned char* m_data;
};

// The blit stage's mode that turns a bottom-up blue-green-red bitmap into a top-down
// red-green-blue raster.
constexpr int kRasterFromBitmapMode = 4;

int DisplayedLayers(int information) {
  switch (information) {
    case 0: return 1;
    case 1: return 97;
    default: return 0x3FFFFFDF;
  }
}

// Points the source stage at the frame held for the drawing; false without a source.
bool FeedSource(RPL_Pipeline* pipeline, unsigned char* data, TI_Raster& source) {
  auto* stage = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
  TI_Raster* raster = stage ? stage->GetOutRaster(0) : nullptr;
  if (!raster || !data) return false;
  source = *raster;
  source.ownsData = false;
  if (source.data != data) {
    source.data = data;
    stage->SetOutRaster(0, &source);
    stage->Invalidate();
  }
  return true;
}

// Every pixel of the raster at its background value (8, 16, 24 or 32 bits).
void FillBackground(TI_Raster& raster) {
  const int lineBytes = raster.GetLineBytes();
  for (int y = 0; y < raster.height; ++y) {
    auto* row = static_cast<unsigned char*>(raster.data) + static_cast<size_t>(y) * static_cast<size_t>(lineBytes);
    for (int x = 0; x < raster.width; ++x) {
      if (raster.bitsPerPixel <= 8) {
        row[x] = static_cast<unsigned char>(raster.bgValue);
      } else if (raster.bitsPerPixel <= 16) {
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(raster.bgValue);
      } else if (raster.bitsPerPixel == 24) {
        row[3 * x] = static_cast<unsigned char>(raster.bgValue);
        row[3 * x + 1] = static_cast<unsigned char>(raster.bgValue >> 8);
        row[3 * x + 2] = static_cast<unsigned char>(raster.bgValue >> 16);
      } else {
        reinterpret_cast<uint32_t*>(row)[x] = raster.bgValue;
      }
    }
  }
}

// The zoom stage set so that the region the viewer cell showed fills the output, with the
// cell's zoom, pan and orientation: the page, the print cells and the cell files frame the
// cell alike.
void FitZoom(RPL_Pipeline* pipeline, const CImageBox& cell, const TI_Raster& source, const TI_Raster& out) {
  auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM));
  if (!zoom) return;
  CParametresImage state(cell.GetDisplayState());
  TI_ZoomParams params(*zoom->GetZoomParams());
  // The zoom and pan frame the cell, never the visible area of an earlier drawing (a copied
  // chain keeps that area, which a cell the page view never drew does not have).
  params.keepVisibleArea = false;
  params.CopyOrientation(state);
  params.zoomFactor = state.GetZoomFactor();
  params.panX = state.GetPanX();
  params.panY = state.GetEffectivePanY();
  state.ComputeCellZoomParams(cell.GetWindowRect(), source, out, params);
  zoom->SetZoomParams(&params);
  zoom->Invalidate();
}

// The 24-bit picture a pipeline draws a cell or a result strip into, on the page's background.
void MakeScreenRaster(TI_Raster& out, int width, int height, bool whiteBackground) {
  out.width = width;
  out.height = height;
  out.bitsPerPixel = 24;
  out.interleaved = true;
  out.isSigned = false;
  out.lineBytes = 0;
  out.bgValue = whiteBackground ? 0xFFFFFF : 0;
  out.RoundWidth();
}

}  // namespace

void CFilmComposeurDlg::RenderCellToBitmap(int purpose, CImageBox* cell, CGBitmap& bitmap, int x, int y, int width,
                                           int height) {
  if (!cell || !cell->HasDrawableImage() || !cell->GetPipeline()) return;
  ElementOptions options;
  const int w = width < 1 ? bitmap.GetWidth() : width;
  const int h = height > 0 ? height : bitmap.GetHeight();
  if (w < 1 || h < 1) return;
  cell->SetArea(w * h);
  const int imageHeight = cell->HasCardiacResults() ? h / 2 : h;
  const float mmPerPixel = width >= 1 && height > 0 ? static_cast<float>(CellMillimetresPerPixel(cell, w, h, purpose)) : 0.0f;

  RPL_Pipeline* pipeline = cell->GetPipeline();
  FrameHold frame(cell->GetDicomImage(), cell->GetFrame());
  TI_Raster source;
  if (!FeedSource(pipeline, frame.Data(), source)) return;

  TI_Raster out;
  MakeScreenRaster(out, w, imageHeight, m_whiteBackground);
  pipeline->SetOutputRaster(&out, x, y);

  auto* ge = dynamic_cast<RPL_GE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  if (ge) {
    ge->SetMinFontSize(8);
    ge->SetVariableLineWidth(true);
    ge->SetOutRasterMMPerPixel(mmPerPixel);
    for (int i = 0; i < ge->GetNumberOfGeManager(); ++i)
      if (std::shared_ptr<GE_Manager> manager = ge->GetGEM(i)) ApplyInformation(*manager);
  }

  FitZoom(pipeline, *cell, source, out);

  GdiDeviceSelector gdi;
  ZRMFC_GAFactory factory;
  if (ge) ge->SetGraphics(&factory);
  // An anonymised cell draws nothing over its pixels (overlays, corner texts, annotations):
  // the cell's element stage is left out of this drawing.
  const bool hideElements = ge && m_anonymisedRendering && !ge->IsInvisible();
  if (hideElements) ge->SetInvisible(true);
  CDC* dc = CDC::FromHandle(bitmap.GetDC());
  pipeline->SetDeviceSelector(&gdi);
  pipeline->SetOutputDC(dc);
  pipeline->Render(false);
  pipeline->SetOutputDC(nullptr);
  pipeline->SetDeviceSelector(nullptr);
  if (hideElements) ge->SetInvisible(false);
  if (ge) ge->SetGraphics(nullptr);

  // The cardiac results fill the lower half: the graph, then the result text, a quarter of
  // the cell each, with the image's image-to-screen matrix.
  if (cell->HasCardiacResults()) {
    std::shared_ptr<GE_Manager> first = ge && ge->GetNumberOfGeManager() > 0 ? ge->GetGEM(0) : nullptr;
    const TI_Mat i2s = first && first->GetContainer() ? first->GetContainer()->GetI2SMat() : TI_Mat();
    const int half = h / 2, quarter = h / 4;
    RenderResultStrip(cell->GetGraphPipeline(), dc, x, y + half, w, quarter, mmPerPixel, i2s);
    RenderResultStrip(cell->GetTextResultPipeline(), dc, x, y + half + half / 2, w, quarter, mmPerPixel, i2s);
  }
}

void CFilmComposeurDlg::RenderResultStrip(RPL_Pipeline* pipeline, CDC* dc, int x, int y, int w, int h,
                                          float mmPerPixel, const TI_Mat& i2s) const {
  if (!pipeline || !dc || w < 1 || h < 1) return;
  if (auto* background = dynamic_cast<RPL_Black*>(pipeline->GetStageByType(RPL_TYPE_SOURCE))) {
    if (m_whiteBackground)
      background->SetColor(0xFFFFFF);
    else
      background->SetColorBlack();
  }
  auto* ge = dynamic_cast<RPL_GE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  if (!ge) return;
  ge->SetMinFontSize(8);
  ge->SetOutRasterMMPerPixel(mmPerPixel);
  for (int i = 0; i < ge->GetNumberOfGeManager(); ++i)
    if (std::shared_ptr<GE_Manager> manager = ge->GetGEM(i)) {
      TI_Mat matrix(i2s);
      manager->SetI2SMat(matrix);
    }
  TI_Raster out;
  MakeScreenRaster(out, w, h, m_whiteBackground);
  pipeline->SetOutputRaster(&out, x, y);
  pipeline->Invalidate(RPL_TYPE_SOURCE);
  GdiDeviceSelector gdi;
  ZRMFC_GAFactory factory;
  ge->SetGraphics(&factory);
  pipeline->SetDeviceSelector(&gdi);
  pipeline->SetOutputDC(dc);
  pipeline->Render(false);
  pipeline->SetOutputDC(nullptr);
  pipeline->SetDeviceSelector(nullptr);
  ge->SetGraphics(nullptr);
}

double CFilmComposeurDlg::CellMillimetresPerPixel(CImageBox* cell, int w, int h, int purpose) const {
  if (purpose == kDicomPrint && m_printerKind == 1 && m_printDpi > 0.0) return 25.4 / m_printDpi;
  const double cellWidthMm = (m_filmWidthMm - (m_columns * 5 - 5)) / m_columns;
  const double cellHeightMm = (m_filmHeightMm - (m_rows * 5 - 5)) / m_rows;
  CDICOMImage* image = cell->GetDicomImage();
  const int iw = image ? static_cast<int>(image->GetWidth()) : w, ih = image ? static_cast<int>(image->GetHeight()) : h;
  return ih / h < iw / w ? cellWidthMm / w : cellHeightMm / h;
}

void CFilmComposeurDlg::ApplyInformation(GE_Manager& manager) const {
  GE_Container* container = manager.GetContainer();
  if (!container) return;
  container->SetDisplayedLayers(DisplayedLayers(m_information));
  manager.EnableStaticColorWhite(m_colorToGray);
  if (GE_Properties* properties = container->GetProperties()) properties->SetColor(0xFFFFFFul, GE_COLOR_INTERACTIVE);
}

bool CFilmComposeurDlg::RenderCellToRaster(CImageBox* cell, int rows, int columns, int purpose, int bits,
                                           bool isSigned, TI_Raster& raster, bool monochrome1) {
  if (!cell || !cell->HasDrawableImage() || !cell->GetPipeline() || rows < 1 || columns < 1) return false;
  ElementOptions options;
  std::unique_ptr<RPL_Pipeline> pipeline(purpose == kDicomPrint ? cell->GetPipeline()->Clone()
                                                                 : new RPL_DicomPipeline(cell->GetPipeline()));
  CDICOMImage* image = cell->GetDicomImage();
  auto* ge = dynamic_cast<RPL_GE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  if (ge) {
    ge->SetVariableLineWidth(true);
    ge->SetMinFontSize(8);
    const int high = monochrome1 ? image->o_nGetMinPixelValue() : image->o_nGetMaxPixelValue();
    const int low = monochrome1 ? image->o_nGetMaxPixelValue() : image->o_nGetMinPixelValue();
    for (int i = 0; i < ge->GetNumberOfGeManager(); ++i) {
      std::shared_ptr<GE_Manager> manager = ge->GetGEM(i);
      GE_Container* container = manager ? manager->GetContainer() : nullptr;
      GE_Properties* properties = container ? container->GetProperties() : nullptr;
      if (!properties) continue;
      if (bits == 8) manager->EnableStaticColorWhite(false);
      if (bits > 23) {
        properties->SetColor(0xFFFFFFul, GE_COLOR_INTERACTIVE);
        properties->SetColor(0x000000ul, static_cast<GE_ColorMode>(2));
        properties->SetColor(0xFFFFFFul, GE_COLOR_STATIC);
      } else {
        // Grey rasters are drawn with the grey values (the colours alone left them at the
        // properties' earlier grey levels).
        properties->SetColor(static_cast<unsigned long>(high), GE_COLOR_INTERACTIVE);
        properties->SetColor(static_cast<unsigned long>(low), static_cast<GE_ColorMode>(2));
        properties->SetColor(static_cast<unsigned long>(high), GE_COLOR_STATIC);
        properties->SetGrayScale(high, GE_COLOR_INTERACTIVE);
        properties->SetGrayScale(low, static_cast<GE_ColorMode>(2));
        properties->SetGrayScale(high, GE_COLOR_STATIC);
      }
      if (purpose == kSave || purpose == kArchive) container->SetDisplayedLayers(1);
    }
    if (purpose == kDicomPrint && m_printDpi > 0.0) {
      ge->SetOutRasterMMPerPixel(static_cast<float>(25.4 / m_printDpi));
    } else {
      const double cw = (m_landscape ? m_filmHeightMm : m_filmWidthMm) / m_columns;
      const double ch = (m_landscape ? m_filmWidthMm : m_filmHeightMm) / m_rows;
      const int iw = static_cast<int>(image->GetWidth()), ih = static_cast<int>(image->GetHeight());
      ge->SetOutRasterMMPerPixel(static_cast<float>(ih / rows < iw / columns ? cw / columns : ch / rows));
    }
  }
  FrameHold frame(image, cell->GetFrame());
  TI_Raster source;
  if (!FeedSource(pipeline.get(), frame.Data(), source)) return false;
  if (source.bitsPerPixel < 24)
    if (auto* lut = dynamic_cast<RPL_LUT*>(pipeline->GetStageByLabel("VOILUT")); lut && m_rawPixels)
      lut->SetInvisible(true);
  pipeline->SetYInversion(false);

  raster.isSigned = isSigned;
  raster.bitsPerPixel = bits;
  raster.interleaved = true;
  raster.width = columns;
  raster.height = rows;
  raster.lineBytes = 0;
  if (bits < 24)
    raster.bgValue = isSigned ? (m_whiteBackground ? (1u << (bits - 1)) - 1 : static_cast<uint32_t>(-(1 << (bits - 1))))
                              : (m_whiteBackground ? (1u << bits) - 1 : 0u);
  else
    raster.bgValue = m_whiteBackground ? 0xFFFFFFu : 0u;
  raster.RoundWidth();
  // The chain's last stage writes into the caller's pixels (a raster without pixels gets
  // its own), background first.
  if (!raster.data) raster.Allocate();
  if (!raster.data) return false;
  FillBackground(raster);
  pipeline->SetOutputRaster(&raster, 0, 0);
  FitZoom(pipeline.get(), *cell, source, raster);
  pipeline->SetOutputDC(nullptr);
  // A colour cell leaves the element stage as a device bitmap, bottom-up in blue, green,
  // red order; the cell files want DICOM's rows, top-down in red, green, blue order: the
  // blit stage turns them (the chain's own mode copied them as they were, and colour cells
  // were saved, printed and archived upside down with red and blue exchanged).
  if (bits >= 24)
    if (auto* blt = dynamic_cast<RPL_Blt*>(pipeline->GetStageByType(RPL_TYPE_BLT)))
      blt->SetRenderMode(kRasterFromBitmapMode);
  // The elements are drawn into the raster itself (without a factory the stage draws none:
  // the cell files lost the texts and annotations the page shows); an anonymised cell
  // draws none, as they can carry the patient's identity (an overlay's text, corner texts):
  // the element stage of this chain of its own is left out.
  ZRMFC_GAFactory factory;
  if (ge) ge->SetGraphics(&factory);
  if (ge && m_anonymisedRendering) ge->SetInvisible(true);
  pipeline->Render(false);
  if (ge) ge->SetGraphics(nullptr);
  return true;
}

void CFilmComposeurDlg::RenderPage(int purpose, CGBitmap& bitmap, int width, int height) {
  bitmap.SetSize(width, height, m_colorToGray ? 8 : 24, m_colorToGray, 0, 0);
  bitmap.SetBackgroundColor(m_whiteBackground ? 255 : 0);
  bitmap.Clear();
  const int perPage = GetPlacesPerPage(), cw = width / m_columns, ch = height / m_rows;
  for (int j = 0; j < perPage; ++j) {
    CImageBox* cell = GetCell(m_renderedPage * perPage + j);
    if (!cell || !cell->HasDrawableImage()) continue;
    RenderCellToBitmap(purpose, cell, bitmap, (j % m_columns) * cw, (j / m_columns) * ch, cw, ch);
  }
}

void CFilmComposeurDlg::GetCellExportSize(CImageBox* cell, int& width, int& height) {
  CDICOMImage* image = cell ? cell->GetDicomImage() : nullptr;
  RPL_Pipeline* pipeline = cell ? cell->GetPipeline() : nullptr;
  auto* zoom = pipeline ? dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM)) : nullptr;
  if (!image) return;
  const int w = image->GetUnstrechedImageWidth(), h = image->GetUnstrechedImageHeight();
  const float f = zoom ? zoom->GetZoomParams()->zoomFactor : 1.0f;
  if (f > 1.0f) {
    width = w;
    height = h;
    TI_ZoomParams params(*zoom->GetZoomParams());
    params.zoomFactor = 1.0f;
    zoom->SetZoomParams(&params);
    zoom->Invalidate();
  } else {
    width = static_cast<int>(std::lround(w * f));
    height = static_cast<int>(std::lround(h * f));
  }
}

// ---- the composer's texts in the cells' elements ---------------------------------------------

bool CFilmComposeurDlg::CellTextCallback(void* user, GE_Base* element) {
  auto* hook = static_cast<TextHook*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!hook || !text || !hook->cell) return false;
  const CParametresImage& state = hook->cell->GetDisplayState();
  char buffer[32] = "";
  switch (text->GetCBParam()) {
    case 4: KxSnprintfC(buffer, sizeof buffer, "W: %d", static_cast<int>(std::round(state.GetWindowWidth()))); break;
    case 5: KxSnprintfC(buffer, sizeof buffer, "L: %d", static_cast<int>(std::round(state.GetWindowCenter()))); break;
    case 6: break;
    default: text->SetText(""); return false;
  }
  text->SetText(buffer);
  return true;
}

void CFilmComposeurDlg::InstallTextCallbacks(CImageBox* cell) {
  RPL_Pipeline* pipeline = cell->GetPipeline();
  auto* ge = pipeline ? dynamic_cast<RPL_GE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  if (!ge) return;
  ge->SetMinFontSize(8);
  const COLORREF staticColour = FWK::GAppColor::Get(FWK::GAppColor::Add("cStaticElement"));
  for (int i = 0; i < ge->GetNumberOfGeManager(); ++i) {
    std::shared_ptr<GE_Manager> manager = ge->GetGEM(i);
    GE_Container* container = manager ? manager->GetContainer() : nullptr;
    if (!container) continue;
    for (int e = 0; e < container->GetElementsNumber(); ++e) {
      auto* text = dynamic_cast<GE_StaticText*>(container->GetElement(e));
      if (!text || !text->HaveCallback()) continue;
      const int kind = text->GetCBParam();
      if (kind != 4 && kind != 5 && kind != 6) continue;
      m_textHooks.push_back(std::make_unique<TextHook>(TextHook{cell, this}));
      text->SetCallback(&CFilmComposeurDlg::CellTextCallback, m_textHooks.back().get(), kind);
    }
    if (GE_Properties* properties = container->GetProperties()) properties->SetColor(staticColour, GE_COLOR_STATIC);
  }
}

void CFilmComposeurDlg::RemoveTextCallbacks(CImageBox* cell) {
  m_textHooks.remove_if([cell](const std::unique_ptr<TextHook>& hook) { return hook->cell == cell; });
}
