// The one door through which the main program opens the post-processing workspace: it
// creates the workspace frame (document, frame and view of a template of its own) in the
// main program's thread, hands it a patient's data, shows it, and closes it. The
// workspace answers through messages sent to the caller window (Ext_Messages.h).
//
// The frame destroys itself (its Exit button, F7, Close) and then sends UM_WS_DESTROYED;
// an Ext_Interface whose frame is gone does nothing, so a late call is harmless.
#pragma once

#include <advworkspace/OXU_Frame.h>

#include <memory>
#include <string>

class CWnd;
class CDocTemplate;
class Dat_PatientData;
class Ext_OXU_Doc;
class Ext_OXU_Frame;

class Ext_Interface {
 public:
  Ext_Interface();
  Ext_Interface(const Ext_Interface& other);
  Ext_Interface& operator=(const Ext_Interface& other);
  virtual ~Ext_Interface();

  // Stores the start values, creates the template and opens an empty document in a new
  // frame without thick border, minimise and maximise boxes. True when a frame exists.
  bool CreateFrame(E_OXU_DISPLAY_MODE mode, const std::string& languageFile, bool mprExport);
  // Gives the patient's data to the workspace (the workspace takes the caller's
  // reference), selects the first layout and shows the frame; false (not shown) when
  // no layout could be selected.
  bool Show(Dat_PatientData* patient);
  void SetCallerWindow(HWND caller);
  // The frame window; null before CreateFrame and once the frame is destroyed.
  CWnd* getWnd() const;
  // Shows the frame and gives the focus to its active view (or itself).
  void Show();
  // Minimises and destroys the frame (which sends UM_WS_DESTROYED).
  void Close();

 private:
  bool Alive() const { return m_alive && *m_alive; }

  std::shared_ptr<CDocTemplate> m_template;
  Ext_OXU_Frame* m_frame = nullptr;
  Ext_OXU_Doc* m_document = nullptr;
  std::shared_ptr<const bool> m_alive;  // the frame's liveness
};
