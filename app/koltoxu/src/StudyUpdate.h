// The main view's study update: the document re-reads the studies of its link file from
// the image server, merges new series and images, and the view shows again the image the
// user was looking at, wherever the merge put it. The object keeps what the last update
// left: whether the user stopped it, its summary, the image to follow while it arrives.
// User-interface thread only.
#pragma once

#include <string>

class CVARNViewerView;

class StudyUpdate {
 public:
  explicit StudyUpdate(CVARNViewerView& view) : m_view(view) {}

  // Runs the update (Escape stops its download) and shows the remembered image again.
  void Run();
  // Shows the first image of the view's series whose SOP instance UID is uid; false when
  // none matches.
  bool ShowImageByUID(const std::string& uid);
  // As the series lists the images the update announced, the remembered image is shown
  // again, until the series lists them all.
  void FollowImage();
  bool WasStopped() const { return m_stopped; }
  const std::string& GetSummary() const { return m_summary; }

 private:
  CVARNViewerView& m_view;
  std::string m_summary;
  std::string m_uid;  // the image to keep on screen while the update arrives
  bool m_stopped = false;
};
