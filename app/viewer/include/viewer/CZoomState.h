// Zoom policies: what decides the zoom factor and pan of one image display state each time
// its output is laid out again (fit to the cell, pixel for pixel, true physical size, the
// cardiac analysis region, the user's zoom, the breast of a mammogram, or a large image
// walked section by section at full resolution). A display state holds exactly one policy;
// the policy keeps a plain pointer back to that state.
#pragma once

#include <rastercore/TI_Rect.h>

#include <memory>
#include <string>

class CParametresImage;
class TI_Raster;

// What the policies read of the viewer image they place; the viewer image implements it.
class IZoomPolicyImage {
 public:
  virtual ~IZoomPolicyImage() = default;
  // The bounding rectangle of the two vessel edges of the image's cardiac analysis.
  virtual bool GetEdgesBoundingRect(TI_Rect& rect) const = 0;
  // The frame the cardiac analysis was made on (-1: none), the frame count, the current frame.
  virtual int GetAnalysisFrame() const = 0;
  virtual int GetFrameCount() const = 0;
  virtual void SetCurrentFrame(int frame) = 0;
  // The breast's bounding rectangle in image pixels; false when the image has none.
  virtual bool GetBreastRect(TI_Rect& rect) const = 0;
  virtual int GetImageWidth() const = 0;
  // The images of its series (its presentation series when it has one) by index, null past
  // the last one.
  virtual IZoomPolicyImage* GetSeriesImage(int index) const = 0;
  // The display state of the image's current presentation.
  virtual CParametresImage* GetDisplayState() const = 0;
};

// The view a policy asks to fit its active image again.
class IZoomPolicyView {
 public:
  virtual ~IZoomPolicyView() = default;
  // Sets zoom type 0 on the view's active image and spreads the display change.
  virtual void RefitActiveImage() = 0;
};

class CZoomStatePartialView;

class CZoomState {
 public:
  explicit CZoomState(CParametresImage* owner) : m_owner(owner) {}
  CZoomState(const CZoomState&) = delete;
  CZoomState& operator=(const CZoomState&) = delete;
  virtual ~CZoomState();

  // A new policy of the same class for another display state.
  virtual std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const = 0;
  virtual int GetType() const = 0;
  virtual void Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster);
  virtual void ApplyZoomFactor();
  virtual std::string GetLabel() const;
  virtual bool AllowsPanConstraint() const;
  virtual void OnCommand(const char* name);
  // Switches the owner to fit to ROI and shows the frame the analysis was made on.
  virtual void ZoomToROI(IZoomPolicyImage* image);
  // " 1 : %4.2f " with the owner's magnification.
  virtual std::string GetZoomText() const;
  virtual void RefitInView(IZoomPolicyView* view);
  // The breast rectangle of the image, or with scope 1 (2) the union over its series (of
  // the images of the same view); negative corners become 0; empty when none.
  virtual void GetBreastRect(TI_Rect& out, int scope, IZoomPolicyImage* image);
  virtual bool IsMirrored(IZoomPolicyImage* image) const;

  CParametresImage* GetOwner() const { return m_owner; }

 protected:
  CParametresImage* m_owner;
};

class CZoomStateFitToOutput : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 0; }
  void Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster) override;
  void ApplyZoomFactor() override;
  void RefitInView(IZoomPolicyView* view) override;
};

class CZoomState100Percent : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 1; }
  // One image pixel per output pixel: 1.0001 / fit factor.
  void ApplyZoomFactor() override;
  std::string GetZoomText() const override;
};

class CZoomStateTrueSize : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 2; }
  // The image at its physical size on the output device.
  void ApplyZoomFactor() override;
  std::string GetZoomText() const override;
};

class CZoomStateFitToROI : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 3; }
  // Fits the cardiac analysis region (its vessel edges) to the output, at 70 %.
  void Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster) override;
  void ZoomToROI(IZoomPolicyImage* image) override;
};

class CZoomStateUser : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 4; }
};

class CZoomStateFitBreastToWindow : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 5; }
  void Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster) override;
  bool IsMirrored(IZoomPolicyImage* /*image*/) const override { return true; }
};

// A large image shown at full resolution one section at a time; the sections overlap by
// a tenth of the output.
class CZoomStatePartialView : public CZoomState {
 public:
  using CZoomState::CZoomState;
  int GetType() const override { return 6; }
  void Apply(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster) override;
  std::string GetLabel() const override { return GetSectionLabel(); }
  bool AllowsPanConstraint() const override { return false; }
  // "NextPartialView", "PreviousPartialView".
  void OnCommand(const char* name) override;
  virtual void CopyPosition(const CZoomStatePartialView& other);
  virtual std::string GetSectionLabel() const = 0;
  // The region to walk through, in image pixels.
  virtual void GetRegion(TI_Rect& out, IZoomPolicyImage* image, const TI_Raster& imageRaster) = 0;

  unsigned int GetColumns() const { return m_columns; }
  unsigned int GetRows() const { return m_rows; }
  unsigned int GetSection() const { return m_section; }
  void SetSection(unsigned int section) { m_section = section; }
  // Sections of a length through a window: ceil((length - overlap) / (window - overlap)),
  // overlap a tenth of the window; 1 when the length fits or the window is empty.
  static unsigned int Sections(int length, int window);

 protected:
  unsigned int m_columns = 1;
  unsigned int m_rows = 1;
  unsigned int m_section = 0;
};

class CZoomStatePartialViewForMammo : public CZoomStatePartialView {
 public:
  using CZoomStatePartialView::CZoomStatePartialView;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  bool IsMirrored(IZoomPolicyImage* /*image*/) const override { return true; }
  // Row and column names by the image's view ("Lateral - Posterior"...).
  std::string GetSectionLabel() const override;
  void GetRegion(TI_Rect& out, IZoomPolicyImage* image, const TI_Raster& imageRaster) override;
};

class CZoomStatePartialViewForROI : public CZoomStatePartialView {
 public:
  CZoomStatePartialViewForROI(CParametresImage* owner, const TI_Rect& region);
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  // "Section n/N".
  std::string GetSectionLabel() const override;
  void GetRegion(TI_Rect& out, IZoomPolicyImage* image, const TI_Raster& imageRaster) override;

 private:
  TI_Rect m_region;
};
