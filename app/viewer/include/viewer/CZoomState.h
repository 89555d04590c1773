// Zoom policies: what zoom and pan a display state takes whenever its output is laid out
// again. A display state holds one through a shared pointer; the policy keeps a plain
// pointer back to that state (its owner), which never changes (copies get a clone).
#pragma once

#include <rastercore/TI_Rect.h>

#include <memory>
#include <string>

class CParametresImage;
class CViewerImage;
class TI_Raster;

class CZoomState {
 public:
  explicit CZoomState(CParametresImage* owner) : m_owner(owner) {}
  virtual ~CZoomState() = default;
  CZoomState(const CZoomState&) = delete;
  CZoomState& operator=(const CZoomState&) = delete;

  virtual std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const = 0;
  virtual int GetType() const = 0;
  virtual void Apply(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output) {
    (void)image, (void)imageRaster, (void)output;
  }
  virtual void ApplyZoomFactor() {}
  virtual std::string GetLabel() const { return ""; }
  virtual bool AllowsPanConstraint() const { return true; }
  virtual void OnCommand(const char* name) { (void)name; }
  // " 1 : <magnification> ".
  virtual std::string GetZoomText() const;
  virtual bool IsMirrored(CViewerImage* image) const { (void)image; return false; }

  CParametresImage* GetOwner() const { return m_owner; }

 protected:
  CParametresImage* m_owner;
};

// 0: the whole image fits the output.
class CZoomStateFitToOutput : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 0; }
  void Apply(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output) override;
  void ApplyZoomFactor() override;
};

// 1: one image pixel per output pixel.
class CZoomState100Percent : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 1; }
  void ApplyZoomFactor() override;
  std::string GetZoomText() const override { return " 1 : 1 "; }
};

// 2: the image at its physical size on the output device.
class CZoomStateTrueSize : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 2; }
  void ApplyZoomFactor() override;
  std::string GetZoomText() const override;
};

// 4: the user's zoom and pan stay as they are.
class CZoomStateUser : public CZoomState {
 public:
  using CZoomState::CZoomState;
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  int GetType() const override { return 4; }
};

// 6: a large region walked through section by section at full resolution.
class CZoomStatePartialView : public CZoomState {
 public:
  using CZoomState::CZoomState;
  int GetType() const override { return 6; }
  void Apply(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output) override;
  std::string GetLabel() const override { return GetSectionLabel(); }
  bool AllowsPanConstraint() const override { return false; }
  // "NextPartialView" and "PreviousPartialView".
  void OnCommand(const char* name) override;
  virtual void CopyPosition(const CZoomStatePartialView& other);
  virtual std::string GetSectionLabel() const = 0;
  virtual TI_Rect GetRegion(CViewerImage* image, const TI_Raster& imageRaster) const = 0;

  unsigned GetColumns() const { return m_columns; }
  unsigned GetRows() const { return m_rows; }
  unsigned GetSection() const { return m_section; }
  // Sections of a window over a length, overlapping by 10 % of the window; at least 1.
  static unsigned Sections(int length, int window);

 protected:
  unsigned m_columns = 1, m_rows = 1, m_section = 0;
};

// 6 for a region given by the user.
class CZoomStatePartialViewForROI : public CZoomStatePartialView {
 public:
  CZoomStatePartialViewForROI(CParametresImage* owner, const TI_Rect& region);
  std::shared_ptr<CZoomState> Clone(CParametresImage* owner) const override;
  std::string GetSectionLabel() const override;
  TI_Rect GetRegion(CViewerImage* image, const TI_Raster& imageRaster) const override;

 private:
  TI_Rect m_region;
};
