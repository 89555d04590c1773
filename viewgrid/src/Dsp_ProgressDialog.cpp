#include <viewgrid/Dsp_ProgressDialog.h>

#include <rastercore/TI_Multithread.h>
#include <win32/diagnostics.h>
#include <win32/sync.h>

#include <mfc/ModuleState.h>

#include <mfcui/CWinApp.h>

namespace {
// Call-site number of the interrupt poll after the dialog.
constexpr int kSiteProgressResult = 5631;
constexpr UINT kCommand99 = 99;

// The worker and its data, handed to the thread.
struct WorkerCall {
  Dsp_ProgressDialog::Worker worker;
  void* data;
};

UINT RunWorker(LPVOID param) {
  auto* call = static_cast<WorkerCall*>(param);
  return call->worker(call->data) ? 1u : 0u;
}

// The library's module is the resource handle while the dialog is made and shown.
class LibraryResources {
 public:
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("viewgrid")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }

 private:
  HINSTANCE m_previous;
};
}  // namespace

IMPLEMENT_DYNAMIC(Dsp_ProgressDialog, ZRMFC_Dialog)

BEGIN_MESSAGE_MAP(Dsp_ProgressDialog, ZRMFC_Dialog)
ON_COMMAND(IDCANCEL, OnCancelRequest)
ON_COMMAND(kCommand99, OnCancelRequest)
END_MESSAGE_MAP()

Dsp_ProgressDialog::Dsp_ProgressDialog(CWnd* parent) : ZRMFC_Dialog(kTemplateId, parent) {}

void Dsp_ProgressDialog::OnOK() {}

void Dsp_ProgressDialog::OnCancelRequest() {
  // The one process-wide request: the background computations and the shortest-path
  // search both poll it.
  TI_Multithread().SetInterruptRequest(true);
}

int Dsp_ProgressDialog::Run(CWnd* parent, Worker worker, void* data, CWnd** shown) {
  TI_Multithread background;
  // Every input handler leaves the request raised after stopping a render: a request
  // from before this computation must not cancel it.
  background.StopBackgroundWait(0);
  background.SetInterruptRequest(false);

  INT_PTR result;
  WorkerCall call{worker, data};
  CWinThread* thread = nullptr;
  {
    LibraryResources resources;
    if (worker) {
      thread = AfxBeginThread(&RunWorker, &call, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
      if (thread) {
        // Kept after it ends: the dialog waits for it below.
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
      } else {
        KxDiagnosticAt(KxLevel::Error, "Dsp_ProgressDialog: the worker thread could not be started\n");
      }
    }
    Dsp_ProgressDialog dialog(parent);
    if (shown) *shown = &dialog;
    result = dialog.DoModal();
    // Progress that arrives from now on finds no dialog.
    if (shown) *shown = nullptr;
  }
  if (result == -1) KxDiagnosticAt(KxLevel::Error, "Dsp_ProgressDialog: the dialog template %u is missing\n", kTemplateId);
  if (thread) {
    // The worker posts its end message last; its data is the caller's again once it returned.
    ::WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
  }
  return background.InterruptRequest(kSiteProgressResult) ? 1 : 0;
}

LRESULT Dsp_ProgressDialog::Update(CWnd* shown, WPARAM position) {
  if (!shown || !shown->GetSafeHwnd()) return 0;
  if (position <= kLastPosition) {
    shown->SendDlgItemMessage(kProgressBarId, 0x0400 + 2 /* PBM_SETPOS */, position, 0);
  } else if (auto* dialog = dynamic_cast<CDialog*>(shown)) {
    dialog->EndDialog(IDOK);
  }
  return 0;
}
