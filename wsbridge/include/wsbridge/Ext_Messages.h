// The messages the workspace sends (synchronously) to the window of the main program
// that opened it, and the record that travels with a file handed to the film composer.
#pragma once

#include <memory>
#include <string>

class GE_Manager;

// wParam: an Ext_AddFileRequest*; lParam: the sending workspace object (the frame).
constexpr unsigned int UM_WS_ADD_FILE = 1324;
// The frame is destroyed: the receiver deletes its Ext_Interface and shows itself again.
constexpr unsigned int UM_WS_DESTROYED = 1327;
// lParam: the frame, which becomes the film composer's parent.
constexpr unsigned int UM_WS_SHOW_FILM_COMPOSER = 1330;
// The frame starts closing: the receiver hides what it showed over the workspace.
constexpr unsigned int UM_WS_CLOSING = 1382;
constexpr unsigned int UM_WS_SHOW_HELP = 1386;
constexpr unsigned int UM_WS_LAUNCH_DICTATION = 1387;

// A complete DICOM file for the film composer and the annotations to lay over it. The
// sender owns the record for the duration of the message; the element manager passes
// to the receiver, which takes it (m_pGEManager then null).
struct Ext_AddFileRequest {
  std::string m_strFilePath;
  GE_Manager* m_pGEManager = nullptr;

  Ext_AddFileRequest() = default;
  Ext_AddFileRequest(const Ext_AddFileRequest&) = delete;
  Ext_AddFileRequest& operator=(const Ext_AddFileRequest&) = delete;
  ~Ext_AddFileRequest();
};
