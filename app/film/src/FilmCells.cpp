// Film cells made from the viewer's cells and images.
#include <film/FilmCells.h>

#include <viewer/CImagePresentation.h>
#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>
#include <presentation/CardioParams.h>
#include <presentation/CardioResultHost.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_Points.h>
#include <heartkit/Car_GE_WallMotion.h>
#include <foundation/GColor.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <heartkit/CAR_GE_Manager.h>
#include <imagebank/CGDicomLut.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>

#include <cmath>
#include <map>

namespace film {
namespace {

// The element stage draws clones of the image's managers in the viewer's order (its
// presentation's, its own, calibration, reference lines, then the cardiac elements when it
// has results); later edits in the viewer do not reach the film.
void UseClonedManagers(CImageBox* box, CViewerImage* image) {
  RPL_Pipeline* pipeline = box->GetPipeline();
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  if (!ge) return;
  std::map<const GE_Manager*, std::shared_ptr<GE_Manager>> named;
  if (boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation()) {
    named[presentation->GetInfoManager().get()] = box->GetInfoManager();
    named[presentation->GetMeasureManager().get()] = box->GetPresentationElements();
    named[presentation->GetAnnotationManager().get()] = box->GetAnnotations();
  }
  named[image->GetImageGEManager().get()] = box->GetImageElements();
  GE_ManagerArray viewerManagers = image->GetAllGEManagers();
  GE_ManagerArray managers;
  for (unsigned i = 0; i < viewerManagers.Size(); ++i) {
    std::shared_ptr<GE_Manager> manager = viewerManagers[i];
    if (!manager) continue;
    auto found = named.find(manager.get());
    managers.AddManager(found != named.end() && found->second ? found->second
                                                              : CImageBox::CloneManager(manager.get()));
  }
  if ((image->GetQCAParam().state > 0 || image->HasVGPoints()) && box->GetCardiacElements())
    managers.AddManager(box->GetCardiacElements());
  ge->SetGEMs(managers);
}

// The manager an element stage of a result pipeline draws: a clone of the viewer's, so that
// later analyses in the viewer do not change the film.
void SetResultManager(RPL_Pipeline* pipeline, const boost::shared_ptr<GE_Manager>& viewerManager) {
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  if (!ge || !viewerManager) return;
  GE_ManagerArray managers;
  managers.AddManager(CImageBox::CloneManager(viewerManager.get()));
  ge->SetGEMs(managers);
}

void SetStageLut(RPL_Pipeline* pipeline, const char* label, CGDicomLut* lut, bool* set = nullptr) {
  auto* stage = dynamic_cast<RPL_LUT*>(pipeline->GetStageByLabel(label));
  const bool has = stage && lut && lut->HasLut();
  if (has)
    stage->SetLUT(const_cast<unsigned char*>(lut->GetLut()), lut->GetFirstEntry(), lut->GetNumberOfEntry(),
                  lut->GetInputDepth(), lut->IsInputSigned(), lut->GetOutputDepth(), lut->IsOutputSigned());
  if (stage) stage->SetInvisible(!has);
  if (set) *set = has;
}

}  // namespace

namespace {

// The cell's own chain of the viewer's stages, fed from the image's current frame with the
// cell's display state: source, stretch, the modality and VOI tables, windowing, elements;
// the zoom stage starts from the state's zoom and pan (each drawing fits it to its output).
bool BuildCellPipeline(CImageBox* box, CViewerImage* image) {
  // The cell's own copy of the image (TakeImageCopy), never the viewer's object.
  auto* object = dynamic_cast<CVARNImage*>(box->GetDicomImage());
  if (!object) return false;
  CParametresImage& state = box->GetDisplayState();
  box->BuildPipeline();
  RPL_Pipeline* pipeline = box->GetPipeline();
  if (!pipeline) return false;
  TI_Raster raster;
  if (auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
      source && object->GetRaster(&raster, static_cast<unsigned>(box->GetFrame()))) {
    raster.ownsData = false;
    source->SetOutRaster(0, &raster);
  }
  if (auto* stretch = dynamic_cast<RPL_Stretch*>(pipeline->GetStageByType(RPL_TYPE_STRETCH))) {
    stretch->SetInvisible(std::fabs(object->GetPixelRatio() - 1.0f) < 0.0001f);
    stretch->SetRasterSize(object->GetUnstrechedImageWidth(), object->GetUnstrechedImageHeight(),
                           static_cast<int>(object->GetWidth()), static_cast<int>(object->GetHeight()));
  }
  SetStageLut(pipeline, "ModalityLUT", state.GetModalityLut());
  bool voi = false;
  CGDicomLut* voiLut = state.GetCurrentVOILutIndex() >= 0 ? state.GetCurrentDicomLut() : nullptr;
  SetStageLut(pipeline, "VOILUT", voiLut, &voi);
  if (voi) {
    state.SetWindowCenter(voiLut->GetCenter());
    state.SetWindowWidth(voiLut->GetWitdh());
  }
  if (auto* windowing = dynamic_cast<RPL_BaseWindowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING))) {
    const double centre = state.GetWindowCenter(), width = state.GetWindowWidth();
    if (object->HasPixelPaddingValue())
      windowing->SetBlackRange(object->GetMinPixelPaddingValueRange(), object->GetMaxPixelPaddingValueRange());
    windowing->SetFrom(static_cast<int>(centre - width * 0.5));
    windowing->SetTo(static_cast<int>(width * 0.5 + centre));
    windowing->SetInversion(object->IsMonochrome1() != (state.GetInversion() != 0));
    windowing->SetSigmoid(object->IsVOILUTSigmoid() && !voi);
    windowing->Invalidate();
  }
  box->CopyFromViewerImage(image);
  UseClonedManagers(box, image);
  TakeCardiacResults(box, image);
  if (auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM))) {
    TI_ZoomParams params(state);
    zoom->SetZoomParams(&params);
  }
  return true;
}

// The file a viewer image came from, as the composer names it to the user: its local file,
// else its file on the image server (host and name, no query), else its instance UID.
std::string SourceNameOf(CViewerImage* image) {
  if (!image->GetLocalPath().empty()) return image->GetLocalPath();
  std::string name;
  long long size = 0;
  if (image->GetRemoteName(0, name, size) && !name.empty())
    return image->GetRecord().server.empty() ? name : image->GetRecord().server + name;
  return image->GetSOPInstanceUID();
}

// The cell's own copy of the image carries what the viewer knows of it: its file, and
// whether it is the error picture that stands for an image that could not be read (an
// image object's copy does not take that mark).
void TakeSource(CImageBox* box, CViewerImage* image, const CVARNImage& object) {
  box->SetSourceName(SourceNameOf(image));
  if ((image->IsErrorImage() || object.IsSpecialErrorImage()) && box->GetDicomImage())
    box->GetDicomImage()->SetSpecialErrorImage(true);
}

}  // namespace

bool TakeCardiacResults(CImageBox* box, CViewerImage* image) {
  if (!box || !image) return false;
  const bool stenosis = image->GetQCAParam().state > 1;
  if (!stenosis && !image->HasVGPoints()) return false;
  ICardioResultImage* results = image->GetCardioResult();
  // The result text the viewer's text window built; without lines there is nothing to show.
  if (!results || results->GetTextResult().lines.GetSize() == 0) return false;
  const CGraph& graph = stenosis ? static_cast<const CGraph&>(results->GetQCAGraph())
                                 : static_cast<const CGraph&>(results->GetVGGraph());
  box->SetGraphKind(std::unique_ptr<CGraph>(graph.Clone()));
  box->SetTextResult(&results->GetTextResult());
  SetResultManager(box->GetGraphPipeline(), image->GetCardioGraphManager());
  SetResultManager(box->GetTextResultPipeline(), image->GetTextResultManager());
  return box->HasCardiacResults();
}

CImageBox* NewCellFromViewerCell(CUneImage* viewerCell, CViewerImage* image, const CRect& windowRect) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (!viewerCell || !object || !state) return nullptr;
  auto box = std::make_unique<CImageBox>();
  if (!box->TakeImageCopy(*object, image->GetCurrentFrame())) return nullptr;
  TakeSource(box.get(), image, *object);
  box->GetDisplayState().Copy(*state);
  box->SetWindowRect(windowRect);
  if (!BuildCellPipeline(box.get(), image)) return nullptr;
  // The viewer's interpolation.
  auto* viewerZoom = viewerCell->GetPipeline()
                         ? dynamic_cast<RPL_ZoomPan*>(viewerCell->GetPipeline()->GetStageByType(RPL_TYPE_ZOOM))
                         : nullptr;
  auto* zoom = dynamic_cast<RPL_ZoomPan*>(box->GetPipeline()->GetStageByType(RPL_TYPE_ZOOM));
  if (viewerZoom && zoom) zoom->SetOrder(viewerZoom->GetOrder());
  return box.release();
}

CImageBox* NewCellAtFullSize(CViewerImage* image) {
  CVARNImage* object = image && image->IsLoaded() ? image->GetImageObject() : nullptr;
  CParametresImage* shown = image ? image->GetDisplayState() : nullptr;
  if (!object || !shown) return nullptr;
  auto box = std::make_unique<CImageBox>();
  if (!box->TakeImageCopy(*object, image->GetCurrentFrame())) return nullptr;
  TakeSource(box.get(), image, *object);
  CParametresImage& state = box->GetDisplayState();
  state.Copy(*shown);
  state.SetZoomFactor(1.0f);
  state.panX = 0.0f;
  state.panY = 0.0f;
  box->SetWindowRect(CRect(0, 0, static_cast<int>(object->GetWidth()), static_cast<int>(object->GetHeight())));
  if (!BuildCellPipeline(box.get(), image)) return nullptr;
  return box.release();
}

// The image-information texts of a file that came without elements: the viewer's own texts
// of the file, built for a one-image series of it; null when the file cannot be read so.
// The series and its image go when this returns: the clone's texts took their values
// (CImageBox::CloneManager) and no longer call back into that image.
std::shared_ptr<GE_Manager> ViewerTextsOf(const std::string& path) {
  CVARNDefaultSerie series(0);
  if (!series.AddImagesFromFile(path)) return nullptr;
  CViewerImage* image = series.GetImage(0);
  if (!image || !image->LoadLocalFile()) return nullptr;
  image->OnImageLoaded();
  boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
  if (!presentation || !presentation->GetInfoManager()) return nullptr;
  std::shared_ptr<GE_Manager> texts = CImageBox::CloneManager(presentation->GetInfoManager().get());
  if (!texts) return nullptr;
  texts->SetDisplayedLayers(kWorkspaceFileTextLayers);
  CVARNImage* object = image->GetImageObject();
  if (object && object->HasPixelSize() && object->GetXPixelSize() > 0 && object->GetYPixelSize() > 0)
    texts->SetPixelSize(static_cast<float>(object->GetXPixelSize()), static_cast<float>(object->GetYPixelSize()));
  return texts;
}

namespace {
// A workspace's own elements over its image: a scale at the right-hand edge, the
// application's colours of interactive (0) and static (3) elements, and the container's
// horizontal pixel spacing times the modality's zoom-following coefficient (1 without a
// preset) as the properties' extra zoom-following coefficient.
void PrepareWorkspaceElements(GE_Manager& elements, const CDICOMImage& image) {
  GE_Container* container = elements.GetContainer();
  if (!container) return;
  auto* scale = new GE_Scale(container);
  scale->SetOriginalPosition(GE_DIR_RIGHT);
  elements.AddElement(scale);
  GE_Properties* properties = container->GetProperties();
  if (!properties) return;
  properties->SetColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cInteractiveElement")), GE_COLOR_INTERACTIVE);
  properties->SetColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cStaticElement")), GE_COLOR_STATIC);
  float coefficient = 1.0f;
  if (!DbGetZoomFollowingCoefficient(static_cast<nsModality::E_MODALITIES>(image.GetModalityType()), coefficient))
    coefficient = 1.0f;
  float x = 0.0f, y = 0.0f;
  container->GetPixelSize(x, y);
  properties->SetFollowingZoomExtraCoeff(x * coefficient);
}
}  // namespace

CImageBox* NewCellFromFile(const std::string& path, std::shared_ptr<GE_Manager> elements, int& result) {
  // Without elements the cell shows the viewer's information texts of the file.
  const bool workspaceElements = elements != nullptr;
  if (!elements) elements = ViewerTextsOf(path);
  auto box = std::make_unique<CImageBox>();
  result = box->LoadDicomFile(path);
  if (result != 1) return nullptr;
  CDICOMImage* object = box->GetDicomImage();
  box->BuildPipeline();
  RPL_Pipeline* pipeline = box->GetPipeline();
  if (!pipeline) {
    result = 0;
    return nullptr;
  }
  TI_Raster raster;
  if (auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
      source && object->GetRaster(&raster, 0)) {
    raster.ownsData = false;
    source->SetOutRaster(0, &raster);
  }
  if (auto* stretch = dynamic_cast<RPL_Stretch*>(pipeline->GetStageByType(RPL_TYPE_STRETCH)))
    stretch->SetInvisible(true);
  for (const char* label : {"ModalityLUT", "VOILUT", "PresentationLUT"}) SetStageLut(pipeline, label, nullptr);
  if (auto* windowing = dynamic_cast<RPL_BaseWindowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING))) {
    const double centre = box->GetDisplayState().GetWindowCenter(), width = box->GetDisplayState().GetWindowWidth();
    windowing->SetFrom(static_cast<int>(centre - width / 2));
    windowing->SetTo(static_cast<int>(centre + width / 2));
    windowing->SetSlope(static_cast<float>(object->o_dGetRescaleSlope()));
    windowing->SetIntercept(static_cast<float>(object->o_dGetRescaleIntercept()));
    windowing->SetInversion(box->GetDisplayState().GetInversion() == 1);
    windowing->Invalidate();
  }
  if (workspaceElements) PrepareWorkspaceElements(*elements, *object);
  if (auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE))) {
    GE_ManagerArray managers;
    if (elements) managers.AddManager(elements);
    ge->SetGEMs(managers);
  }
  if (elements) box->SetInfoManager(elements);
  if (auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM))) {
    TI_ZoomParams params(box->GetDisplayState());
    zoom->SetZoomParams(&params);
  }
  return box.release();
}

}  // namespace film
