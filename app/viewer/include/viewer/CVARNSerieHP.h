// The hanging-protocol series: the MG images of one or more studies gathered into one list
// so that a hanging protocol can place them. The images stay owned by their own series;
// this series only lists them, remembers the positions they had there and gives those
// back when it releases them or is destroyed. It never downloads.
#pragma once

#include <viewer/CVARNSerie.h>

#include <memory>
#include <vector>

namespace HP {
class CHP;
}

class CVARNSerieHP : public CVARNSerie {
  DECLARE_DYNAMIC(CVARNSerieHP)

 public:
  explicit CVARNSerieHP(const HP::CHP& protocol);
  ~CVARNSerieHP() override;

  bool IsHPSerie() const override { return true; }
  // Its images come from their own series: nothing to download.
  void StartDownload(int firstImage, bool allWorkers, int format) override;
  // Releases the images instead of deleting them.
  void Clear() override;
  // Appends the image, saving the position it had in its own series; the image's
  // hanging-protocol series becomes this one and its position the new index.
  int AppendImage(CViewerImage* image) override;
  // Empties the list and the saved positions; every image gets its own position back.
  void ReleaseImages();

  // A shared copy of the protocol (its current sequence included).
  std::shared_ptr<HP::CHP> GetHangingProtocol() const;
  void SetHangingProtocol(const HP::CHP& protocol);
  // The position the image at that list index had in its own series, -1 beyond the list.
  int GetSavedPosition(int listIndex);

 private:
  std::vector<int> m_savedPositions;  // guarded by the critical section, with the list
  std::shared_ptr<HP::CHP> m_protocol;
};
