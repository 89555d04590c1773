// The main view's hanging protocols and mammography view types: the protocol's sequence laid
// out through the frame (or by the view itself), the series' loaded images placed in the
// cells of the image boxes they match, mirrored by the boxes' flags, with the sequence's
// zoom; the mammography view type (CC, ML, MLO) as a layout of the configuration. The view
// keeps the cells; this object asks it and keeps the view type. User-interface thread only.
#pragma once

#include <memory>
#include <string>

class CVARNViewerView;
class CViewerImage;
namespace HP {
class CHP;
class CHPSequence;
class CHPImageBox;
}  // namespace HP

class HangingProtocols {
 public:
  explicit HangingProtocols(CVARNViewerView& view) : m_view(view) {}

  // The layout name of a view type in the configuration's definitions ("" for others).
  static std::string MammoViewTypeName(int type);
  int GetMammoViewType() const { return m_mammoViewType; }
  // The frame's protocol selection: the downloads pause, the protocol's current sequence
  // is applied, every view's series downloads again from its page.
  bool ApplyProtocol(const HP::CHP& protocol);
  // The sequence's grid through the frame, then every cell's image aligned; false as soon
  // as a cell has no image.
  bool ApplySequence(const HP::CHPSequence& sequence);
  // Places the loaded images of the series in the cells of the boxes they match.
  void ApplyImageBoxes(const HP::CHPSequence* sequence);
  bool ImageMatchesBox(CViewerImage* image, const HP::CHPImageBox& box) const;
  // The sequence the cells are placed by: the hanging-protocol series' current one, or the
  // layout of the mammography view type; empty for neither.
  std::shared_ptr<HP::CHPSequence> PlacementSequence() const;
  // Places the cells by the placement sequence when the series is a hanging-protocol one or
  // a mammography view type is set; fresh empties the cells first.
  void PlaceImages(bool fresh);
  // The view type toggles: the same type again leaves it.
  void ShowMammoView(int type);
  void ExitMammoView();

 private:
  CVARNViewerView& m_view;
  int m_mammoViewType = 0;  // 0 none, else the view's kMammoViewCC, kMammoViewML, kMammoViewMLO
};
