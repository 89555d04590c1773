#include <viewer/CUneImage.h>

#include <viewer/CGWnd.h>

#include <stagechain/RPL_Pipeline.h>
#include <shapekit/GE_Manager.h>

CUneImage::CUneImage() : m_geManager(std::make_shared<GE_Manager>()) {}
CUneImage::~CUneImage() {
  delete m_pPipeline;
  delete m_pWnd;
}
bool CUneImage::Create(CWnd* parentView) { return parentView != nullptr && false; }
void CUneImage::BuildPipeline() {}
void CUneImage::SetPipeline(RPL_Pipeline* pipeline) {
  delete m_pPipeline;
  m_pPipeline = pipeline;
}
bool CUneImage::GetCaseInfo(CaseImageInfo* record, bool loadedOnly) {
  return m_host && record && m_host->GetCaseInfo(this, record, loadedOnly);
}
CViewerImage* CUneImage::GetImage(bool loadedOnly) {
  CaseImageInfo info;
  return GetCaseInfo(&info, loadedOnly) ? info.image : nullptr;
}
bool CUneImage::ApplyImage(CaseImageInfo&) { return false; }
void CUneImage::UpdateWindow(bool) {}
int CUneImage::Refresh(bool, bool) { return 0; }
int CUneImage::InvalidateDisplay(bool) { return 0; }
bool CUneImage::SetHighlight(bool active, bool selected) {
  const bool changed = selected != m_bSelected;
  m_bActive = active;
  m_bSelected = selected;
  return changed;
}
COLORREF CUneImage::GetFrameColor() const { return RGB(33, 33, 33); }
COLORREF CUneImage::GetTextColor() const { return RGB(255, 255, 255); }
void CUneImage::SetIconAnchor(GE_Dir) {}
void CUneImage::MoveWindow(int, int, int, int) {}
bool CUneImage::GetWindowRect(RECT*) const { return false; }
CRect CUneImage::GetImageRect() const { return CRect(0, 0, 0, 0); }
CPoint CUneImage::ImageToScreen(CPoint point) const { return point; }
void CUneImage::DrawProgress(bool, bool) {}
bool CUneImage::IsInCineBar(CViewerImage*, int, int) { return false; }
bool CUneImage::OnCineBarClick(CViewerImage*, int, int) { return true; }
CFont* CUneImage::CreateScaledFont(CDC*, double, CFont*) { return nullptr; }
CString CUneImage::GetResultTextSample() { return CString("              "); }
void CUneImage::UpdateCardiacContours(CViewerImage*) {}
GE_Icon* CUneImage::GetIcon(int index) const {
  return index >= 0 && index < kIconCount ? m_pIcons[index] : nullptr;
}
TI_Raster* CUneImage::GetBlankRaster() { return nullptr; }
void CUneImage::CreateIcons() {}
void CUneImage::CreateProgressBar() {}

CParametresCase::CParametresCase() : m_pUneImage(new CUneImage()) {}
CParametresCase::~CParametresCase() { delete m_pUneImage; }
