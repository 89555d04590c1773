// The film cell: what it keeps of the viewer cell and image it was taken from.
#include <film/CImageBox.h>

#include <viewer/CImagePresentation.h>
#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>

#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_Points.h>
#include <heartkit/Car_GE_WallMotion.h>
#include <shapekit/GE_Cross.h>
#include <heartkit/CAR_GE_Manager.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>

namespace {

template <class Pointer>
std::shared_ptr<GE_Manager> CloneOf(const Pointer& manager) {
  return CImageBox::CloneManager(manager.get());
}

// Black background, graphic elements, blit: the small chain of a cardiac result.
std::unique_ptr<RPL_Pipeline> NewResultPipeline() {
  auto pipeline = std::make_unique<RPL_Pipeline>();
  auto* black = new RPL_Black();
  auto* ge = new RPL_GE(black);
  auto* blit = new RPL_Blt(ge);
  pipeline->AddAllPreviousStages(blit, blit);
  return pipeline;
}

}  // namespace

namespace {
// Stands for an element's callback once its value is fixed: the element keeps what it
// says, and the composer still finds the texts it fills itself (kinds 4 to 6) by their
// callback.
bool KeepValue(void*, GE_Base*) { return true; }
}  // namespace

std::shared_ptr<GE_Manager> CImageBox::CloneManager(const GE_Manager* manager) {
  if (!manager) return nullptr;
  std::shared_ptr<GE_Manager> clone(manager->Clone());
  GE_Container* container = clone ? clone->GetContainer() : nullptr;
  if (!container) return clone;
  for (int i = 0; i < container->GetElementsNumber(); ++i) {
    GE_Base* element = container->GetElement(i);
    if (!element) continue;
    // The viewer's corner texts point at the viewer's image cell (for its side controls);
    // the film's copies are drawn after that cell is gone.
    if (auto* text = dynamic_cast<Vwr_GE_StaticText*>(element)) text->SetViewerImage(nullptr);
    // A callback reads its value from the viewer's image (its information texts), which is
    // deleted with the study while the cell stays on the film: the value is taken now,
    // while the image lives, and the clone never calls back into it.
    if (element->HaveCallback()) {
      element->FireCallback();
      element->SetCallback(&KeepValue, nullptr, element->GetCBParam());
    }
  }
  return clone;
}

CImageBox::CImageBox() = default;

CImageBox::~CImageBox() {
  ReleaseFrame();
  if (m_bOwnsImage) delete m_pImage;
  m_pImage = nullptr;
}

void CImageBox::SetImage(CDICOMImage* image, int frame, bool fetch) {
  ReleaseFrame();
  m_pImage = image;
  m_nFrame = frame;
  if (fetch && image) m_bFrameFetched = image->o_pucGetFrame(frame) != nullptr;
}

void CImageBox::ReleaseFrame() {
  if (m_bFrameFetched && m_pImage) m_pImage->ReleaseFrame(m_nFrame);
  m_bFrameFetched = false;
}

int CImageBox::LoadDicomFile(const std::string& path) {
  auto image = std::make_unique<CVARNImage>();
  const int result = image->o_bLoadDICOM(path.c_str(), true);
  if (result == 0) return 0;
  ReleaseFrame();
  if (m_bOwnsImage) delete m_pImage;
  m_pImage = image.release();
  m_bOwnsImage = true;
  m_nFrame = 0;
  m_sourceName = path;
  m_state.SetWindowCenter(m_pImage->o_dGetOriginalWindowLevel());
  m_state.SetWindowWidth(m_pImage->o_dGetOriginalWindowWidth());
  m_state.SetZoomFactor(1.0f);
  m_state.panX = 0.0f;
  m_state.panY = 0.0f;
  m_state.SetInversion(m_pImage->IsMonochrome1() ? 1 : 0);
  m_rcWindow = CRect(0, 0, static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()));
  return result;
}

bool CImageBox::TakeImageCopy(CDICOMImage& source, int frame) {
  auto copy = std::make_unique<CVARNImage>();
  if (!copy->Copy(source)) return false;
  ReleaseFrame();
  if (m_bOwnsImage) delete m_pImage;
  m_pImage = copy.release();
  m_bOwnsImage = true;
  m_nFrame = frame;
  m_bFrameFetched = m_pImage->o_pucGetFrame(frame) != nullptr;
  return true;
}

void CImageBox::CopyFromViewerImage(CViewerImage* image) {
  if (!image) return;
  boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
  m_infoManager = presentation ? CloneOf(presentation->GetInfoManager()) : nullptr;
  m_imageElements = CloneOf(image->GetImageGEManager());
  m_presentationElements = presentation ? CloneOf(presentation->GetMeasureManager()) : nullptr;
  m_cardiacElements = CloneOf(image->GetCardioManager());
  m_annotations = presentation ? CloneOf(presentation->GetAnnotationManager()) : nullptr;
}

void CImageBox::SetGraphKind(std::unique_ptr<CGraph> graph) { m_graph = std::move(graph); }

void CImageBox::SetTextResult(const CTextResult* text) { m_textResult.reset(CTextResult::Clone(text)); }

RPL_Pipeline* CImageBox::GetGraphPipeline() {
  if (!m_graphPipeline) m_graphPipeline = NewResultPipeline();
  return m_graphPipeline.get();
}

RPL_Pipeline* CImageBox::GetTextResultPipeline() {
  if (!m_textPipeline) m_textPipeline = NewResultPipeline();
  return m_textPipeline.get();
}

bool CImageBox::HasDrawableImage() const { return m_pImage && m_pImage->o_pGetDcmFileFormat(); }

bool CImageBox::ShowsErrorImage() const { return m_pImage && m_pImage->IsSpecialErrorImage(); }
