// The modal progress dialog of long workspace computations: the computation runs on a
// worker thread that reports by posting message 1037 to the image window (0 to 100 move
// the bar, above 100 ends the dialog); Cancel raises the process-wide interrupt request
// that the computations poll, and the dialog stays until the worker ends it.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

class Dsp_ProgressDialog : public ZRMFC_Dialog {
  DECLARE_DYNAMIC(Dsp_ProgressDialog)

 public:
  using Worker = bool (*)(void* data);

  static constexpr UINT kTemplateId = 12005;
  static constexpr UINT kProgressBarId = 12001;
  // Progress to the image window: WM_USER + 13.
  static constexpr UINT kProgressMessage = 0x0400 + 13;
  // A progress value above this ends the dialog.
  static constexpr WPARAM kLastPosition = 100;

  explicit Dsp_ProgressDialog(CWnd* parent);

  // Starts worker(data) on a new thread (none when worker is null) and shows the dialog
  // modally over parent, recorded in *shown while it is on screen. When the dialog has
  // ended, waits for the worker to return. True (non-zero) when the computation was
  // cancelled: the process-wide interrupt request is set.
  static int Run(CWnd* parent, Worker worker, void* data, CWnd** shown);
  // Message 1037 on the image window: the bar takes wParam when it is at most 100, a
  // larger value ends the dialog. Nothing when no dialog is shown. Answers 0.
  static LRESULT Update(CWnd* shown, WPARAM position);

  // The keyboard's OK (Enter) does not end the dialog: only the worker's end message does,
  // so that the computation never outlives the dialog unseen.
  void OnOK() override;

 protected:
  // Cancel (2) and 99: requests the interrupt; the dialog stays open.
  afx_msg void OnCancelRequest();
  DECLARE_MESSAGE_MAP()
};
