#include <viewer/CGWnd.h>

#include <viewer/CUneImage.h>
#include <viewer/DeviceManager.h>

CGWnd::CGWnd(CUneImage* cell) : m_pCell(cell), m_pSelector(new CViewerDeviceSelector()) {}
CGWnd::~CGWnd() { delete m_pSelector; }

BEGIN_MESSAGE_MAP(CGWnd, CWnd)
END_MESSAGE_MAP()

BOOL CGWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   CCreateContext* context) {
  m_pParent = parent;
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}
BOOL CGWnd::PreCreateWindow(CREATESTRUCTA& cs) { return CWnd::PreCreateWindow(cs); }
BOOL CGWnd::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }
void CGWnd::InvalidateImage(bool) { Invalidate(FALSE); }
void CGWnd::UpdatePipeline(CViewerImage*, bool, CParametresImage*) {}
void CGWnd::ShowBlank() {}
CViewerImage* CGWnd::GetImage(bool loadedOnly) { return m_pCell ? m_pCell->GetImage(loadedOnly) : nullptr; }
CVARNSerie* CGWnd::GetCurrentSerie() const { return nullptr; }
bool CGWnd::UpdateFrameWidth() { return false; }
void CGWnd::DrawFrame(COLORREF) {}
bool CGWnd::ClientToImageRect(CPoint client, CPoint& out) const {
  out = client;
  return false;
}
CPoint CGWnd::ImageRectToClient(CPoint point) const { return point; }
CPoint CGWnd::ImageRectToScreen(CPoint point) const { return point; }
bool CGWnd::ScreenToImage(CPoint, CPoint&) const { return false; }
bool CGWnd::ClientToImage(CPoint, CPoint&) const { return false; }
bool CGWnd::ClientRectToImage(CPoint, CPoint, CRect&) const { return false; }
bool CGWnd::SetCine(int, bool) { return false; }
bool CGWnd::StopCine() { return true; }
int CGWnd::GetCineDirection() const { return 0; }
int CGWnd::GetCineDelay() { return 83; }
void CGWnd::SetCineDelay(int) {}
void CGWnd::RequestRedraw(bool) {}
void CGWnd::ClearGEManagers() {}
bool CGWnd::ShowMagnifier(int, int, int, int) { return false; }
void CGWnd::MoveMagnifier(int, int) {}
void CGWnd::HideMagnifier(int, int) {}
ICardioResultImage* CGWnd::GetCardioResultImage() { return nullptr; }
COLORREF CGWnd::GetFrameColor() const { return RGB(33, 33, 33); }
bool CGWnd::SelectScaledFont(CDC*, float, int) { return false; }
std::string CGWnd::GetResultTextSample() const { return "              "; }
void CGWnd::UpdateCellWindow() {}
void CGWnd::OnSize(UINT, int, int) {}
void CGWnd::OnPaint() {}
BOOL CGWnd::OnEraseBkgnd(CDC*) { return TRUE; }
void CGWnd::OnDestroy() {}
LRESULT CGWnd::OnCineTick(WPARAM, LPARAM) { return 0; }
LRESULT CGWnd::OnUpdateRequest(WPARAM, LPARAM) { return 0; }
LRESULT CGWnd::OnProgressRequest(WPARAM, LPARAM) { return 0; }
void CGWnd::Layout(int, int) {}
void CGWnd::PrepareBlankDisplay() {}
