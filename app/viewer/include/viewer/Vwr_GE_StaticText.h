// The viewer's corner text: drawn cut to its share of the view width (ended with "..."),
// and kept clear of the cell's side controls while the cell shows them.
#pragma once

#include <shapekit/GE_TextBox.h>

class IViewerImageCell;

class Vwr_GE_StaticText : public GE_StaticText {
 public:
  // Text extent 0.5: the text may use half the view width before it is cut.
  Vwr_GE_StaticText(GE_Container* container, GE_Dir anchor, bool turnsWithImage, IViewerImageCell* image);
  Vwr_GE_StaticText(const Vwr_GE_StaticText& other);
  Vwr_GE_StaticText& operator=(const Vwr_GE_StaticText& other);
  ~Vwr_GE_StaticText() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Draws the shortened text when the whole one is too wide; the stored text stays whole.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  IViewerImageCell* GetViewerImage() const { return m_viewerImage; }
  // A copy kept apart from the cell it was made for (the film's copies of a cell's texts) drops
  // its link to that cell, which may go first.
  void SetViewerImage(IViewerImageCell* image) { m_viewerImage = image; }
  // Highlights the text in the given colour while its state asks for it (an update under
  // way); the colour it had before is kept and given back once the highlight goes.
  void SetHighlighted(bool on, const GE_Color& highlight);
  bool IsHighlighted() const { return m_highlighted; }

 protected:
  void computeCoordinates(int* top, int* bottom, int* left, int* right) const override;

 private:
  IViewerImageCell* m_viewerImage;
  bool m_highlighted = false;
  GE_Color m_normalColor;
};
