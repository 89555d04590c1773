#include "StudyUpdate.h"

#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <intake/HttpGet.h>

#include <libintl.h>

#include <string>
#include <utility>
#include <vector>

namespace {
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// While the study update downloads on the user-interface thread, the user stops it with
// Escape. Between the transfer's progress calls the key presses that arrived are taken
// from the thread's queue: Escape cancels, the others are handed back to the queue once
// the update is over, in their order.
class EscapeStopsTheUpdate {
 public:
  EscapeStopsTheUpdate()
      : m_scope([this] {
          if (m_escape) return true;
          MSG msg{};
          while (::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
            if (msg.wParam == VK_ESCAPE) {
              m_escape = true;
              return true;
            }
            m_kept.push_back(msg);
          }
          return false;
        }) {}
  ~EscapeStopsTheUpdate() {
    for (const MSG& msg : m_kept) ::KxPostInputMessage(msg);
  }
  EscapeStopsTheUpdate(const EscapeStopsTheUpdate&) = delete;
  EscapeStopsTheUpdate& operator=(const EscapeStopsTheUpdate&) = delete;
  bool Stopped() const { return m_escape; }

 private:
  bool m_escape = false;
  std::vector<MSG> m_kept;
  intake::ScopedCancel m_scope;  // last: gone before what its test reads
};
}  // namespace

void StudyUpdate::Run() {
  CVARNViewerDoc* doc = m_view.GetDocument();
  if (m_view.IsCurrentSerieHP() || !doc || doc->GetExamenCount() == 0) return;
  std::string uid;
  if (CViewerImage* shown = m_view.GetActiveImage(true)) uid = shown->GetSOPInstanceUIDText();
  bool updated = false;
  {
    EscapeStopsTheUpdate escape;
    updated = doc->UpdateAllStudies();
    m_stopped = escape.Stopped();
  }
  if (!updated) {
    doc->TakeUpdateRecords();  // a failed, stopped or empty update leaves nothing behind
    return;
  }
  if (!uid.empty()) {
    ShowImageByUID(uid);
    m_uid = uid;
    FollowImage();
  }
  m_view.UpdateFrameImageSlider();
  m_view.RefreshFrameCounters();

  // What the update added, kept as a summary text; the list is the view's to free.
  const std::vector<std::pair<int, std::string>> records = doc->TakeUpdateRecords();
  std::string summary = Tr("Update completed\n\n");
  std::string series, images;
  for (const auto& record : records) (record.first == 0 ? series : images) += "o\t" + record.second + "\n";
  if (!series.empty()) summary += Tr("New Series:\n\n") + series;
  if (!images.empty()) summary += Tr("New Images:\n\n") + images;
  m_summary = summary;
}

bool StudyUpdate::ShowImageByUID(const std::string& uid) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie || uid.empty()) return false;
  // Display positions throughout: ShowImage takes one, also when the order is inverted.
  const int count = serie->GetImageCountExpected();
  for (int position = 0; position < count; ++position) {
    CViewerImage* image = serie->GetImage(position);
    if (!image || image->GetSOPInstanceUIDText() != uid) continue;
    m_view.ShowImage(position, true, false);
    return true;
  }
  return false;
}

void StudyUpdate::FollowImage() {
  if (m_uid.empty()) return;
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie) {
    m_uid.clear();
    return;
  }
  CViewerImage* shown = m_view.GetActiveImage(false);
  const bool complete = serie->GetImageCount() >= serie->GetImageCountExpected();
  const std::string uid = m_uid;
  if (complete) m_uid.clear();
  if (!shown || shown->GetSOPInstanceUIDText() != uid) ShowImageByUID(uid);
}
