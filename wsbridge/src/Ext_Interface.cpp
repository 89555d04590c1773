#include <wsbridge/Ext_Interface.h>

#include <catalog/Dat_Data.h>
#include <mfc/ModuleState.h>
#include <mfcui/CDocument.h>
#include <rastercore/TI_Multithread.h>
#include <viewgrid/Dsp_RootManager.h>
#include <wsbridge/Ext_OXU_Doc.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>
#include <win32/heap.h>

#include <libintl.h>

namespace {

// The workspace's own single-document template: the frame it created is the document's
// frame (the application's main window is the main program's).
class Ext_SingleDocTemplate : public CSingleDocTemplate {
 public:
  static constexpr UINT kResource = 13001;

  Ext_SingleDocTemplate()
      : CSingleDocTemplate(kResource, RUNTIME_CLASS(Ext_OXU_Doc), RUNTIME_CLASS(Ext_OXU_Frame),
                           RUNTIME_CLASS(Ext_OXU_View)) {}

  CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override {
    CFrameWnd* frame = CSingleDocTemplate::CreateNewFrame(doc, other);
    if (!frame) AfxMessageBox(dgettext("KoltOXU", "Cannot load frame"), MB_OK | MB_ICONERROR);
    m_frame = frame;
    return frame;
  }

  CFrameWnd* m_frame = nullptr;
};

}  // namespace

Ext_Interface::Ext_Interface() = default;
Ext_Interface::Ext_Interface(const Ext_Interface& other) = default;
Ext_Interface& Ext_Interface::operator=(const Ext_Interface& other) = default;
Ext_Interface::~Ext_Interface() = default;

bool Ext_Interface::CreateFrame(E_OXU_DISPLAY_MODE mode, const std::string& languageFile, bool mprExport) {
  Ext_OXU_Frame::SetStartValues(mode, languageFile, mprExport);
  auto templ = std::make_shared<Ext_SingleDocTemplate>();
  m_template = templ;
  CDocument* doc = templ->OpenDocumentFile(nullptr, TRUE);
  m_document = dynamic_cast<Ext_OXU_Doc*>(doc);
  if (!m_document) return false;
  m_frame = m_document->GetFrame();
  if (!m_frame) {
    m_document = nullptr;
    return false;
  }
  m_alive = m_frame->GetLiveness();
  m_frame->ModifyStyle(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
  return true;
}

namespace {

// The views' full-quality passes held back while the layout is built and its first
// pictures are painted: each window's first paint stopped the pass that the layout's
// first draw had started (waiting for it to reach an interruption point) and started it
// again, and the passes took the processor from the first pictures. Once released, the
// passes start for every view at once; the background's setting is put back as found.
class FullPassesHeld {
 public:
  FullPassesHeld() : m_enabled(TI_Multithread::IsBgEnabled()) {
    if (m_enabled) TI_Multithread().SetBgEnabled(false);
  }
  ~FullPassesHeld() { Release(nullptr); }
  void Release(Dsp_RootManager* root) {
    if (!m_enabled || m_released) return;
    m_released = true;
    TI_Multithread mt;
    mt.SetBgEnabled(true);
    // The switch leaves an interruption requested, which the draw's start takes back; with
    // no draw to follow (no layout) it is taken back here, so that no later pass stops.
    if (root)
      root->Draw();
    else
      mt.SetInterruptRequest(false);
  }

 private:
  const bool m_enabled;
  bool m_released = false;
};

}  // namespace

bool Ext_Interface::Show(Dat_PatientData* patient) {
  if (!Alive() || !m_document) {
    if (patient) patient->Release();
    return false;
  }
  m_document->AddPatient(patient);
  POSITION pos = m_document->GetFirstViewPosition();
  auto* view = dynamic_cast<OXU_View*>(m_document->GetNextView(pos));
  FullPassesHeld held;
  if (view && !view->Init()) {
    // No layout: the frame that placement showed is hidden, never left empty on screen.
    m_frame->ShowWindow(SW_HIDE);
    return false;
  }
  if (patient) m_document->SetTitle(patient->GetPatientName().c_str());
  Show();
  // The first pictures come first: the layout's windows are painted now, with their quick
  // passes, before the frame's bars and before any full-quality pass.
  if (view && Alive()) {
    view->UpdateWindow();
    held.Release(view->GetRootManager().get());
  }
  return true;
}

void Ext_Interface::SetCallerWindow(HWND caller) {
  if (Alive()) m_frame->SetCallerWindow(caller);
}

CWnd* Ext_Interface::getWnd() const { return Alive() ? m_frame : nullptr; }

void Ext_Interface::Show() {
  if (!Alive()) return;
  m_frame->ShowWindow(SW_SHOW);
  if (CView* view = m_frame->GetActiveView())
    view->SetFocus();
  else
    m_frame->SetFocus();
}

void Ext_Interface::Close() {
  if (!Alive()) return;
  Ext_OXU_Frame* frame = m_frame;
  m_frame = nullptr;
  m_document = nullptr;
  frame->ShowWindow(SW_MINIMIZE);
  frame->DestroyWindow();  // this object may be deleted by now (UM_WS_DESTROYED)
  // The workspace's views, rasters and tables are freed by now but would stay resident
  // (about 7 MiB more after each opening and closing on a 300-slice series): given back.
  HeapCompact(GetProcessHeap(), 0);
}
